#include "settings/section_reader.h"

#include <algorithm>
#include <string>

#include "host/settings_store.h"
#include "settings/profile_cache.h"
#include "settings/settings_reader.h"
#include "settings/settings_text.h"
#include "stored_format/hex_numbers.h"
#include "stored_format/stored_text.h"

namespace settings {

namespace {

// Store flags and location of every key map read; both are the store's alone.
constexpr DWORD kReadFlags = 0xFC00;

}  // namespace

bool ReadFailedRatherThanAbsent(DWORD error) noexcept
{
    return error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
           error != ERROR_INVALID_PARAMETER;
}

bool SectionReader::ReadStored(const WCHAR* valueName, DWORD kind, void* buffer, DWORD size) noexcept
{
    SetLastError(ERROR_SUCCESS);
    if (XReadSetting(m_scope, kReadFlags, nullptr, m_section, valueName, kind, buffer, size) != 0) {
        return true;
    }
    if (ReadFailedRatherThanAbsent(GetLastError())) {
        ++m_failures;
    }
    return false;
}

SectionReader::SectionReader(DWORD scope, const WCHAR* section) noexcept : m_scope(scope), m_section(section)
{
    try {
        const ProfileCache::Section found = TheProfileCache().FindSection(scope, section, g_pMain);
        m_answering = found.answers;
        if (found.body) {
            m_body.emplace(*found.body);
        }
    } catch (...) {
        m_answering = false;  // the file could not be loaded: every read asks XReadSetting, which tries again
    }
}

SectionReader::Cached SectionReader::FromCache(std::string_view lookupName) noexcept
{
    if (!m_answering) {
        return {};
    }
    if (!m_stamped) {
        StampSettingsTick();
        m_stamped = true;
    }
    if (!m_body) {
        return {true, std::nullopt};
    }
    return {true, m_body->Find(lookupName)};
}

std::optional<DWORD> SectionReader::Number(const ValueName& valueName) noexcept
{
    const Cached cached = FromCache(valueName.numberName);
    if (cached.answered) {
        return cached.value ? std::optional<DWORD>(stored_format::ReadStoredNumber(*cached.value)) : std::nullopt;
    }
    DWORD number = 0;
    if (!ReadStored(valueName.name, SETTINGS_KIND_NUMBER, &number, sizeof(number))) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::basic_string_view<WCHAR>> SectionReader::StoredText(const WCHAR* valueName,
                                                                       std::size_t capacity) noexcept
{
    // Kept between reads so that loading a key map does not allocate per
    // list; a buffer grown for a huge (damaged) list is given back by the next
    // read that needs less.
    constexpr std::size_t kKeptCapacity = 64 * 1024;
    thread_local std::basic_string<WCHAR> buffer;
    try {
        if (buffer.size() < capacity || (buffer.size() > kKeptCapacity && capacity <= kKeptCapacity)) {
            std::basic_string<WCHAR>(std::max(capacity, std::min(buffer.size(), kKeptCapacity)), WCHAR(0))
                .swap(buffer);
        }
    } catch (...) {
        ++m_failures;  // the list is there or not; either way it was not read
        return std::nullopt;
    }
    buffer[0] = 0;
    const auto bytes = static_cast<DWORD>(capacity * sizeof(WCHAR));
    if (!ReadStored(valueName, SETTINGS_KIND_TEXT, buffer.data(), bytes)) {
        return std::nullopt;
    }
    // Whatever the reader delivered, the text ends within the capacity.
    const WCHAR* const begin = buffer.data();
    return std::basic_string_view<WCHAR>(
        begin, static_cast<std::size_t>(std::find(begin, begin + capacity, WCHAR(0)) - begin));
}

}  // namespace settings
