// The window message under which the host passes a jog key: its wParam is a
// jog key code (jog/jog_key_code.h), its lParam the key data, passed on as it is.
#pragma once

#include "platform/win32.h"

constexpr UINT WM_JOGKEY = 0x66D;  // WM_USER + 0x26D
