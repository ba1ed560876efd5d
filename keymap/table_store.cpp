#include "keymap/table_store.h"

#include "host/settings_store.h"
#include "settings/settings_reader.h"

namespace keymap {

namespace {

// Store flags and location of every key map read; both are the store's alone.
constexpr DWORD kReadFlags = 0xFC00;
constexpr const WCHAR* kLocation = nullptr;

}  // namespace

WideString SectionName(const WCHAR* prefix, const WCHAR* keyMapName)
{
    return CopyText(prefix) + CopyText(keyMapName);
}

std::optional<DWORD> ReadStoredCount(DWORD scope, const WideString& section, const WCHAR* valueName)
{
    DWORD count = 0;
    if (XReadSetting(scope, kReadFlags, kLocation, section.c_str(), valueName, SETTINGS_KIND_NUMBER, &count,
                     sizeof(count)) == 0) {
        return std::nullopt;
    }
    return count;
}

std::optional<WideString> ReadStoredList(DWORD scope, const WideString& section, const WCHAR* valueName,
                                         std::size_t capacity)
{
    WideString list(capacity, WCHAR(0));
    const auto bytes = static_cast<DWORD>(capacity * sizeof(WCHAR));
    if (XReadSetting(scope, kReadFlags, kLocation, section.c_str(), valueName, SETTINGS_KIND_TEXT, list.data(),
                     bytes) == 0) {
        return std::nullopt;
    }
    // Whatever the reader delivered, the text ends within the buffer.
    list.resize(std::char_traits<WCHAR>::length(list.c_str()));
    return list;
}

void WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list)
{
    MapperUserProfileTouched();
    CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                               SETTINGS_KIND_NUMBER, &count, sizeof(count));
    if (count != 0) {
        CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                   SETTINGS_KIND_TEXT, list.c_str(), static_cast<DWORD>(list.size()));
    } else {
        CSiteManager::DeleteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                    SETTINGS_KIND_TEXT);
    }
}

}  // namespace keymap
