// The record a manager hands to a key map's DispatchKey: the key message as
// the host's command service receives it, so it is the system's message
// record itself. The manager fills message, wParam (the key code) and lParam
// (the key data, scan code in bits 16 to 23) and zeroes the rest; a keyboard
// key map may rewrite wParam.
#pragma once

#include <cstddef>

#include "platform/win32.h"

using KeyDispatchInfo = MSG;

// The command service reads the record as the host's message record: these
// are the field widths both sides rely on.
static_assert(sizeof(KeyDispatchInfo::message) == 4, "message is a 32-bit number");
static_assert(sizeof(KeyDispatchInfo::wParam) == sizeof(void*), "wParam is pointer-sized");
static_assert(sizeof(KeyDispatchInfo::lParam) == sizeof(void*), "lParam is pointer-sized");
static_assert(static_cast<LPARAM>(-1) < 0, "lParam is signed");
static_assert(sizeof(KeyDispatchInfo::time) == 4, "time is a 32-bit number");
static_assert(sizeof(KeyDispatchInfo::pt) == 8, "pt holds two 32-bit coordinates");
static_assert(offsetof(KeyDispatchInfo, hwnd) == 0 && offsetof(KeyDispatchInfo, message) == sizeof(void*) &&
                  offsetof(KeyDispatchInfo, wParam) == 2 * sizeof(void*) &&
                  offsetof(KeyDispatchInfo, lParam) == 3 * sizeof(void*) &&
                  offsetof(KeyDispatchInfo, time) == 4 * sizeof(void*),
              "fields in the order of the host's message record");
