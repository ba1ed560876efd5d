#include "settings/narrow_name.h"

#include <algorithm>

#include "settings/settings_code_page.h"

namespace kmsettings {

bool NarrowName::Assign(const WCHAR* name, std::size_t maxBytes)
{
    m_size = 0;
    if (name == nullptr) {
        return false;
    }
    const std::size_t limit = std::min(maxBytes, kCapacity);
    // Code page 1252 gives one byte per character, so the wide length bounds
    // the converted one, and looking one past the limit is enough to refuse.
    const WCHAR* const end = std::find(name, name + limit + 1, WCHAR(0));
    if (end == name + limit + 1) {
        return false;
    }
    const auto length = static_cast<std::size_t>(end - name);
    if (length == 0) {
        return true;
    }
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(kSettingsCodePage, WC_NO_BEST_FIT_CHARS, name,
                                            static_cast<int>(length), m_bytes.data(),
                                            static_cast<int>(limit), nullptr, &usedDefault);
    if (written <= 0 || usedDefault) {
        return false;
    }
    m_size = static_cast<std::size_t>(written);
    return true;
}

bool NarrowName::Append(std::string_view suffix)
{
    if (suffix.size() > kCapacity - m_size) {
        return false;
    }
    std::copy(suffix.begin(), suffix.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_size));
    m_size += suffix.size();
    return true;
}

}  // namespace kmsettings
