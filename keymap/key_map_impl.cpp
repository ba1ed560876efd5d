// The parts of the key map template that do not depend on its parameters:
// the settings-store side of a table's storage and the firing of a command.
#include "keymap/key_map_impl.h"

#include "host/command_service.h"
#include "host/settings_store.h"
#include "host/utility_library.h"
#include "settings/settings_reader.h"

namespace keymap {

namespace {

constexpr const WCHAR* kLocation = nullptr;  // the store's alone

}  // namespace

WideString SectionName(const WCHAR* prefix, const WCHAR* keyMapName)
{
    return CopyText(prefix) + CopyText(keyMapName);
}

// A count of 0 is stored too, and LoadKeyMap takes it as the sign to fill that table from the
// factory section.
bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list)
{
    MapperUserProfileTouched();
    // List and count share one value name and differ only in kind; two "%08X:%08X;" entries give a
    // length of 36 characters, without the terminator.
    const bool listWritten =
        count != 0 ? CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                                SETTINGS_KIND_TEXT, list.c_str(), static_cast<DWORD>(list.size())) != 0
                   : CSiteManager::DeleteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                                 SETTINGS_KIND_TEXT) != 0;
    if (!listWritten) {
        wPrintf(10, 2, TEXT("Save Key Map [%s] %s: the list was not written, the table stays as it was stored\r\n"),
                section.c_str(), valueName);
        // False makes SaveTable return 0, at which SaveKeyMap stops, so the tables of later
        // modifier indexes keep what was stored.
        return false;
    }
    if (CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                   SETTINGS_KIND_NUMBER, &count, sizeof(count)) == 0) {
        wPrintf(10, 2, TEXT("Save Key Map [%s] %s: the count was not written\r\n"), section.c_str(), valueName);
        return false;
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
