// The process-wide key state behind GetAsyncKeyState and GetKeyState, fed by SendInput.
#pragma once

#include "platform/win32.h"

namespace kmplatform {

// Records that virtual key vk (1-255, others name no key) went down or up.
// A generic modifier (VK_SHIFT, VK_CONTROL, VK_MENU) counts as its left key.
void RecordKeyEvent(UINT vk, bool down) noexcept;

}  // namespace kmplatform
