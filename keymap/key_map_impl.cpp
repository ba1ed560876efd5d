// The parts of the key map template that do not depend on its parameters:
// the settings-store side of a table's storage and the firing of a command.
#include "keymap/key_map_impl.h"

#include <optional>

#include "host/command_service.h"
#include "host/settings_store.h"
#include "host/utility_library.h"
#include "settings/section_reader.h"
#include "settings/settings_reader.h"

namespace keymap {

namespace {

constexpr const WCHAR* kLocation = nullptr;  // the store's alone

}  // namespace

WideString SectionName(const WCHAR* prefix, const WCHAR* keyMapName)
{
    return CopyText(prefix) + CopyText(keyMapName);
}

namespace {

constexpr DWORD kReadFlags = 0xFC00;  // as every key map read passes them

// The last error of a store call that failed; a store that left it clear
// still failed.
DWORD StoreError()
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

// Traces a failed step of a table's save, keeping the store's last error for the host.
bool Failed(DWORD error, const WCHAR* format, const WideString& section, const WCHAR* valueName)
{
    wPrintf(10, 2, format, section.c_str(), valueName);
    SetLastError(error);
    return false;
}

// The count the user's section holds now: 0 when there is none, nothing
// (with the last error set) when the store could not read it.
std::optional<DWORD> StoredCount(const WideString& section, const WCHAR* valueName)
{
    DWORD count = 0;
    SetLastError(ERROR_SUCCESS);
    if (CSiteManager::ReadSetting(SETTINGS_SCOPE_CURRENT_USER, kReadFlags, kLocation, section.c_str(), valueName,
                                  SETTINGS_KIND_NUMBER, &count, sizeof(count), nullptr, 0) != 0) {
        return count;
    }
    return settings::ReadFailedRatherThanAbsent(GetLastError()) ? std::nullopt : std::optional<DWORD>(0);
}

bool WriteCount(const WideString& section, const WCHAR* valueName, DWORD count)
{
    return CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                      SETTINGS_KIND_NUMBER, &count, sizeof(count)) != 0;
}

bool WriteList(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list)
{
    return count != 0 ? CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(),
                                                   valueName, SETTINGS_KIND_TEXT, list.c_str(),
                                                   static_cast<DWORD>(list.size())) != 0
                      : CSiteManager::DeleteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(),
                                                    valueName, SETTINGS_KIND_TEXT) != 0;
}

// Whether a table saved with newCount entries over storedCount writes its
// count before its list (see WriteStoredTable).
bool CountGoesFirst(DWORD storedCount, DWORD newCount)
{
    return newCount == 0 || (storedCount != 0 && newCount > storedCount);
}

}  // namespace

bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list)
{
    MapperUserProfileTouched();
    const std::optional<DWORD> stored = StoredCount(section, valueName);
    if (!stored) {
        return Failed(StoreError(),
                      TEXT("Save Key Map [%s] %s: the stored count could not be read, nothing was written\r\n"),
                      section, valueName);
    }
    if (CountGoesFirst(*stored, count)) {
        if (!WriteCount(section, valueName, count)) {
            return Failed(StoreError(),
                          TEXT("Save Key Map [%s] %s: the count was not written, the table stays as it was ")
                              TEXT("stored\r\n"),
                          section, valueName);
        }
        if (!WriteList(section, valueName, count, list)) {
            if (count == 0) {
                // A count of 0 reads no list: the table reads as saved, and
                // the list left behind is never read.
                wPrintf(10, 2, TEXT("Save Key Map [%s] %s: saved; the old list could not be removed and is not read\r\n"),
                        section.c_str(), valueName);
                SetLastError(ERROR_SUCCESS);
                return true;
            }
            // The stored count now stands for more entries than the old list
            // holds, so the table still reads as it was.
            return Failed(StoreError(),
                          TEXT("Save Key Map [%s] %s: the list was not written, the table stays as it was ")
                              TEXT("stored\r\n"),
                          section, valueName);
        }
        return true;
    }
    if (!WriteList(section, valueName, count, list)) {
        return Failed(StoreError(),
                      TEXT("Save Key Map [%s] %s: the list was not written, the table stays as it was stored\r\n"),
                      section, valueName);
    }
    if (!WriteCount(section, valueName, count)) {
        // A list that shrank reads whole under the old, larger count; one
        // written over a count of 0 is not read at all, as before.
        return Failed(StoreError(),
                      TEXT("Save Key Map [%s] %s: the count was not written; the table reads as the list ")
                          TEXT("written where it shrank, else as it was stored\r\n"),
                      section, valueName);
    }
    return true;
}

UINT FireCommand(const WCHAR* module, UINT cmd, KeyDispatchInfo& info)
{
    if (cmd == 0) {
        return 0;
    }
    // Asked before firing, since the command may change its own checked state.
    const LONG toggle = PILOT_IsCommandChecked(module, cmd) != 0 ? 0 : 1;
    PILOT_FireCommand(module, cmd, toggle, 0, &info);
    // Nonzero tells the caller that a command was found and fired, not that it succeeded.
    return cmd;
}

}  // namespace keymap
