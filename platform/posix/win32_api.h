// The Windows subset that the key mapper and the reference host use, declared
// for POSIX systems. kmplatform implements it with Windows' results; include it
// only through "platform/win32.h".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/export.h"

#if defined(KMPLATFORM_BUILD)
#  define KMPLATFORM_API KM_SYMBOL_EXPORT
#else
#  define KMPLATFORM_API KM_SYMBOL_IMPORT
#endif

#define WINAPI

// ---- Types, with Windows' widths -------------------------------------------

typedef char16_t WCHAR;
typedef int BOOL;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef short SHORT;
typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef DWORD LCID;
typedef DWORD LCTYPE;
typedef void* LPVOID;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
typedef const char* LPCSTR;
typedef char* LPSTR;

// Handles are distinct pointer types, as in Windows' strict mode.
struct HWND__;
struct HINSTANCE__;
struct HKL__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HKL__* HKL;
typedef void* HANDLE;

#define TRUE 1
#define FALSE 0

// Wide literals: WCHAR is char16_t here.
#define KM_WIDE_LITERAL(quote) u##quote
#define TEXT(quote) KM_WIDE_LITERAL(quote)

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

// Present so that INPUT has Windows' size; the stand-in ignores mouse input.
struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct HARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};

struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};

// ---- Constants ---------------------------------------------------------------

#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2

#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_UNICODE 0x0004
#define KEYEVENTF_SCANCODE 0x0008

// The key messages a host hands to the managers.
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2
#define VK_PROCESSKEY 0xE5

#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3

#define KLF_ACTIVATE 0x00000001
#define HKL_PREV 0
#define HKL_NEXT 1

// A keyboard layout of our own for tests, known to kmplatform only: the US
// layout without the key at scan code 0x29 (the one left of "1"), so that its
// virtual key VK_OEM_3 is on no key. No real layout uses this KLID. Its handle
// is 0xF0290409; the US layout "00000409" has the handle 0x04090409.
#define KM_TEST_LAYOUT_WITHOUT_OEM3_KLID TEXT("0001F029")

#define LOCALE_ILANGUAGE 0x00000001
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

#define CP_ACP 0
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008

#define HEAP_ZERO_MEMORY 0x00000008

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_TIMEOUT 1460

// ---- Functions ---------------------------------------------------------------
//
// Each function gives Windows' result for the cases described; where the
// stand-in supports less than Windows, the note says what it answers instead.

extern "C" {

// ---- User services: keyboard state and layout.

// State of virtual key vKey (0-255, else 0): bit 15 set while the key is down,
// bit 0 set when it went down since the previous query of that key, which the
// query clears. The state is process-wide and changes only through SendInput.
// VK_SHIFT, VK_CONTROL and VK_MENU are down while either side is down.
KMPLATFORM_API SHORT WINAPI GetAsyncKeyState(int vKey);

// State of virtual key vKey as of the last input message the calling thread
// read: bit 15 set while down. The stand-in has no message queues, so every
// thread is one with no input waiting, for which Windows gives the keys as
// they are held: bit 15 as GetAsyncKeyState's, which this query leaves
// unchanged. Bit 0, Windows' toggle state, is always 0.
KMPLATFORM_API SHORT WINAPI GetKeyState(int nVirtKey);

// Feeds cInputs inputs into the key state and returns how many were taken
// (all of them). cbSize must be sizeof(INPUT), else 0 with ERROR_INVALID_PARAMETER
// (likewise a null pInputs). A keyboard input names its key by wVk, or with
// KEYEVENTF_SCANCODE by wScan in the current layout (KEYEVENTF_EXTENDEDKEY for
// an 0xE0-prefixed code); a generic modifier counts as its left key.
// KEYEVENTF_UNICODE, mouse and hardware inputs are taken but change no key.
KMPLATFORM_API UINT WINAPI SendInput(UINT cInputs, INPUT* pInputs, int cbSize);

// The current layout; one for the whole process, so idThread is not used.
// The US layout (0x04090409) at start.
KMPLATFORM_API HKL WINAPI GetKeyboardLayout(DWORD idThread);

// Translates uCode by map type: MAPVK_VK_TO_VSC (scan code, without prefix),
// MAPVK_VSC_TO_VK (generic modifier codes), MAPVK_VK_TO_CHAR (unshifted
// character, letters in upper case) or MAPVK_VSC_TO_VK_EX (left and right
// modifiers apart). Scan codes are PC set 1; 0xE0 in the high byte marks an
// extended key. Unknown codes and map types give 0; an unknown dwhkl means
// the current layout.
KMPLATFORM_API UINT WINAPI MapVirtualKeyExW(UINT uCode, UINT uMapType, HKL dwhkl);

// Loads the layout named by its eight-digit hexadecimal KLID: "00000409" (US)
// or KM_TEST_LAYOUT_WITHOUT_OEM3_KLID; with KLF_ACTIVATE it becomes current.
// An unknown KLID gives the current layout, as Windows' fallback does; a null
// KLID gives null with ERROR_INVALID_PARAMETER.
KMPLATFORM_API HKL WINAPI LoadKeyboardLayoutW(LPCWSTR pwszKLID, UINT Flags);

// Makes a loaded layout current (HKL_NEXT and HKL_PREV step through the loaded
// ones) and returns the layout that was current; null for a handle that names
// no loaded layout.
KMPLATFORM_API HKL WINAPI ActivateKeyboardLayout(HKL hkl, UINT Flags);

// ---- Kernel services: locale, time, code pages, heap, errors.

// The language of the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, read on every call: a table of common locales ("ja_JP.UTF-8" gives
// 0x0411); a known language with another country gives that language's first
// entry; anything else, "C" and "POSIX" included, gives 0x0409.
KMPLATFORM_API LCID WINAPI GetSystemDefaultLCID(void);

// Supports LOCALE_ILANGUAGE only (else 0 with ERROR_INVALID_FLAGS): the language
// as four lower-case hexadecimal digits, e.g. "040c". The result counts the
// terminator; cchData 0 asks for the size. LOCALE_SYSTEM_DEFAULT,
// LOCALE_USER_DEFAULT and 0 mean GetSystemDefaultLCID(); other locales must be
// in the table (else ERROR_INVALID_PARAMETER).
KMPLATFORM_API int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);

// Milliseconds of a monotonic clock, in 32 bits, so it wraps after 49.7 days.
KMPLATFORM_API DWORD WINAPI GetTickCount(void);

// Code pages 1252 (CP_ACP is 1252 here) and CP_UTF8; others fail with
// ERROR_INVALID_PARAMETER. A negative length means a NUL-terminated source whose
// terminator is converted and counted; an output size of 0 asks for the size;
// too small an output gives 0 with ERROR_INSUFFICIENT_BUFFER.
//
// Code page 1252: a character without an exact byte becomes lpDefaultChar[0]
// (or '?') and sets *lpUsedDefaultChar. Windows replaces some characters by a
// similar one ("best fit") unless WC_NO_BEST_FIT_CHARS is passed; the stand-in
// never does, which equals Windows' result with WC_NO_BEST_FIT_CHARS, so pass
// that flag wherever the result must be exact on both systems. Supported flags:
// WC_NO_BEST_FIT_CHARS; others fail with ERROR_INVALID_FLAGS.
//
// CP_UTF8: lpDefaultChar and lpUsedDefaultChar must be null (else
// ERROR_INVALID_PARAMETER) and dwFlags 0 or WC_ERR_INVALID_CHARS (else
// ERROR_INVALID_FLAGS). An unpaired surrogate becomes U+FFFD, or with
// WC_ERR_INVALID_CHARS fails with ERROR_NO_UNICODE_TRANSLATION.
KMPLATFORM_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                              int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                              LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);

// The reverse, with the same code pages, lengths and results. Every byte of code
// page 1252 has a character (flags: MB_PRECOMPOSED, MB_ERR_INVALID_CHARS).
// CP_UTF8 (flags 0 or MB_ERR_INVALID_CHARS) turns each malformed sequence into
// U+FFFD, or with MB_ERR_INVALID_CHARS fails with ERROR_NO_UNICODE_TRANSLATION.
KMPLATFORM_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                              int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);

// The process heap: HeapAlloc gives null when out of memory and supports
// HEAP_ZERO_MEMORY; HeapFree of null succeeds.
KMPLATFORM_API HANDLE WINAPI GetProcessHeap(void);
KMPLATFORM_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
KMPLATFORM_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

// The calling thread's last error.
KMPLATFORM_API DWORD WINAPI GetLastError(void);
KMPLATFORM_API void WINAPI SetLastError(DWORD dwErrCode);

}  // extern "C"
