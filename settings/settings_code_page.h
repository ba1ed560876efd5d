// The settings files hold single-byte text of this code page; names are
// converted to it for the lookup, and values back from it.
#pragma once

#include "platform/win32.h"

namespace kmsettings {

constexpr UINT kSettingsCodePage = 1252;

}  // namespace kmsettings
