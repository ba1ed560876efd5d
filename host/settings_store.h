// The host's settings store: named values in sections, per scope, kept in the
// INI files "Settings.ini" of the current user (scope 2, below the user's folder
// in "Settings") and of all users (scope 1, below the base folder in
// "All users\Settings").
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

constexpr DWORD SETTINGS_SCOPE_ALL_USERS = 1;
constexpr DWORD SETTINGS_SCOPE_CURRENT_USER = 2;
constexpr DWORD SETTINGS_KIND_NUMBER = 0;
constexpr DWORD SETTINGS_KIND_TEXT = 1;

class KMHOST_API CSiteManager {
public:
    // Reads one value. Kind 0 delivers a DWORD (nSize at least 4); kind 1 a
    // NUL-terminated text of at most nSize / 2 characters, cut to fit. Non-zero
    // when the value was delivered. On 0, GetLastError() tells an absent value
    // (ERROR_FILE_NOT_FOUND: no file, section or value) from a settings file
    // that is there but could not be read (another error, ERROR_READ_FAULT),
    // whose values are unknown rather than absent. dwFlags, pszLocation and the last two
    // arguments are accepted for the host's own callers and not interpreted.
    static LONG ReadSetting(DWORD dwScope, DWORD dwFlags, const WCHAR* pszLocation,
                            const WCHAR* pszSection, const WCHAR* pszName, DWORD dwKind,
                            void* pBuffer, DWORD nSize, DWORD* pReserved, DWORD nReserved);

    // Writes one value: kind 0 takes the address of a DWORD and size 4, kind 1 a
    // text and its length in characters without terminator. Non-zero when the
    // file holds the value afterwards. Unsafe names, and texts with CR, LF or
    // NUL, are refused with GetLastError() ERROR_INVALID_PARAMETER. A write takes
    // the exclusive lock of the scope's settings file for its change, unless
    // this process holds it (LockSettings), and waits at most 10 seconds for
    // another program's lock: then it fails with GetLastError() ERROR_TIMEOUT.
    static LONG WriteSetting(DWORD dwScope, const WCHAR* pszLocation, const WCHAR* pszSection,
                             const WCHAR* pszName, DWORD dwKind, const void* pData, DWORD nSize);

    // Removes one value. Non-zero when the file no longer holds it. Locks and
    // fails as WriteSetting does.
    static LONG DeleteSetting(DWORD dwScope, const WCHAR* pszLocation, const WCHAR* pszSection,
                              const WCHAR* pszName, DWORD dwKind);

    // Holds the exclusive lock of the scope's settings file for this process
    // until the matching UnlockSettings, so that a load, a change and the
    // writes of a save make one edit that no other program's writes come
    // between. Holds nest; the store's own writes inside a hold use it and do
    // not wait. Waits at most 10 seconds for another program's lock. Non-zero
    // when held; 0 when not, with GetLastError() ERROR_TIMEOUT when another
    // program kept the lock for the whole wait (a trace line names the lock
    // file). The hold belongs to the file the scope named when it was taken,
    // and to the whole process: every thread's writes use it. Reads never
    // take the lock.
    static LONG LockSettings(DWORD dwScope);

    // Ends the scope's latest LockSettings hold; the lock of a file goes with
    // its last hold. Nothing when the scope holds none.
    static void UnlockSettings(DWORD dwScope);

    // The installation's base folder, below which "All users\Settings" lies.
    // The host sets it to the same folder as its record's szBasePath.
    static void SetBasePath(const WCHAR* pszFolder);
};
