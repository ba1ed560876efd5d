// The declarations have Windows' sizes and values: on the Windows build these
// checks hold the same numbers against the system's own declarations.
#include <cstddef>

#include "platform/win32.h"

// WCHAR is a UTF-16 unit, so it can't be a plain wchar_t where that type has four bytes, as on
// Linux.
static_assert(sizeof(WCHAR) == 2 && sizeof(BYTE) == 1 && sizeof(WORD) == 2);
// LONG stays at four bytes even where the language's own long has eight.
static_assert(sizeof(BOOL) == 4 && sizeof(UINT) == 4 && sizeof(DWORD) == 4 && sizeof(LONG) == 4);
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8 && sizeof(LCID) == 4);
// Handles are as wide as pointers, so these checks hold for 64-bit builds only.
static_assert(sizeof(HWND) == 8 && sizeof(HINSTANCE) == 8 && sizeof(HKL) == 8 && sizeof(HANDLE) == 8);

static_assert(sizeof(POINT) == 8);
// The two 8-byte parameters end at 32, time and pt fill 32 to 44, and alignment to 8 rounds the
// size up to 48.
static_assert(sizeof(MSG) == 48 && offsetof(MSG, wParam) == 16 && offsetof(MSG, time) == 32 &&
              offsetof(MSG, pt) == 36);
// Four bytes of padding before dwExtraInfo bring it to the 8-byte boundary at 16.
static_assert(sizeof(KEYBDINPUT) == 24 && offsetof(KEYBDINPUT, dwFlags) == 4 &&
              offsetof(KEYBDINPUT, dwExtraInfo) == 16);
// The keyboard member would end at 8 + 24 = 32; the union reserves 8 bytes more for a larger
// member.
static_assert(sizeof(INPUT) == 40 && offsetof(INPUT, ki) == 8);

// Two letters and the terminator make three units.
static_assert(sizeof(TEXT("ab")) == 3 * sizeof(WCHAR));

static_assert(VK_SHIFT == 0x10 && VK_CONTROL == 0x11 && VK_MENU == 0x12);
static_assert(VK_LSHIFT == 0xA0 && VK_RSHIFT == 0xA1 && VK_LCONTROL == 0xA2 && VK_RCONTROL == 0xA3 &&
              VK_LMENU == 0xA4 && VK_RMENU == 0xA5);
static_assert(VK_OEM_3 == 0xC0 && VK_PROCESSKEY == 0xE5 && VK_F1 == 0x70 && VK_F12 == 0x7B);
static_assert(MAPVK_VK_TO_VSC == 0 && MAPVK_VSC_TO_VK == 1 && MAPVK_VK_TO_CHAR == 2 &&
              MAPVK_VSC_TO_VK_EX == 3);
static_assert(INPUT_KEYBOARD == 1 && KEYEVENTF_EXTENDEDKEY == 1 && KEYEVENTF_KEYUP == 2 &&
              KEYEVENTF_UNICODE == 4 && KEYEVENTF_SCANCODE == 8);
static_assert(KLF_ACTIVATE == 1 && HKL_PREV == 0 && HKL_NEXT == 1);
static_assert(LOCALE_ILANGUAGE == 1 && LOCALE_SYSTEM_DEFAULT == 0x0800 && LOCALE_USER_DEFAULT == 0x0400);
static_assert(CP_ACP == 0 && CP_UTF8 == 65001 && WC_NO_BEST_FIT_CHARS == 0x400 && WC_ERR_INVALID_CHARS == 0x80 &&
              MB_PRECOMPOSED == 1 && MB_ERR_INVALID_CHARS == 8 && HEAP_ZERO_MEMORY == 8);
static_assert(ERROR_INVALID_PARAMETER == 87 && ERROR_INSUFFICIENT_BUFFER == 122 && ERROR_INVALID_FLAGS == 1004 &&
              ERROR_NO_UNICODE_TRANSLATION == 1113);
