#include "keymap/table_store.h"

#include <algorithm>

#include "host/settings_store.h"
#include "host/utility_library.h"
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

std::optional<WideView> ReadStoredList(DWORD scope, const WideString& section, const WCHAR* valueName,
                                       std::size_t capacity)
{
    // Kept between reads so that loading a key map does not allocate per
    // list; a buffer grown for a huge (damaged) list is given back by the next
    // read that needs less.
    constexpr std::size_t kKeptCapacity = 64 * 1024;
    thread_local WideString buffer;
    if (buffer.size() < capacity || (buffer.size() > kKeptCapacity && capacity <= kKeptCapacity)) {
        WideString(std::max(capacity, std::min(buffer.size(), kKeptCapacity)), WCHAR(0)).swap(buffer);
    }
    buffer[0] = 0;
    const auto bytes = static_cast<DWORD>(capacity * sizeof(WCHAR));
    if (XReadSetting(scope, kReadFlags, kLocation, section.c_str(), valueName, SETTINGS_KIND_TEXT, buffer.data(),
                     bytes) == 0) {
        return std::nullopt;
    }
    // Whatever the reader delivered, the text ends within the capacity.
    const WCHAR* const begin = buffer.data();
    return WideView(begin, static_cast<std::size_t>(std::find(begin, begin + capacity, WCHAR(0)) - begin));
}

bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list)
{
    MapperUserProfileTouched();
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
    if (CSiteManager::WriteSetting(SETTINGS_SCOPE_CURRENT_USER, kLocation, section.c_str(), valueName,
                                   SETTINGS_KIND_NUMBER, &count, sizeof(count)) == 0) {
        wPrintf(10, 2, TEXT("Save Key Map [%s] %s: the count was not written\r\n"), section.c_str(), valueName);
        return false;
    }
    return true;
}

}  // namespace keymap
