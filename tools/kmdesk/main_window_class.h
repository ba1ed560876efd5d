// The class of the desktop host's main window, by which kmjog finds the
// window to post the jog keys to.
#pragma once

namespace kmdesk {

constexpr const wchar_t* kMainWindowClass = L"KmDeskMain";

}  // namespace kmdesk
