/*
 * Builds a key map's section name and saves its table as two settings, a text list and a numeric
 * count, which share one section and value name and differ only in kind.
 */
#include "keymap/table_store.h"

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

bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list)
{
    MapperUserProfileTouched();
    // The size passed counts characters, without the terminator. For a count of 0 a delete that
    // returns 0 is a failure like any other, and the old count stays.
    const bool listWritten =
        count != 0 ? CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                                SETTINGS_KIND_TEXT, list.c_str(), static_cast<DWORD>(list.size())) != 0
                   : CSiteManager::DeleteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                                 SETTINGS_KIND_TEXT) != 0;
    if (!listWritten) {
        wPrintf(10, 2, TEXT("Save Key Map [%s] %s: the list was not written, the table stays as it was stored\r\n"),
                section.c_str(), valueName);
        return false;
    }
    // The count is passed as its raw bytes. If this write fails, the new list already stands in
    // the store beside the previous count.
    if (CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                   SETTINGS_KIND_NUMBER, &count, sizeof(count)) == 0) {
        wPrintf(10, 2, TEXT("Save Key Map [%s] %s: the count was not written\r\n"), section.c_str(), valueName);
        return false;
    }
    return true;
}

}  // namespace keymap
