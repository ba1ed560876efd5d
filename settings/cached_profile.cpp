#include "settings/cached_profile.h"

#include <string_view>

#include "host/utility_library.h"
#include "settings/settings_code_page.h"

namespace kmsettings {

std::unique_ptr<CachedProfile> CachedProfile::Load(const WCHAR* path)
{
    HeapText bytes(ReadStringFromFileA(path, kSettingsCodePage));
    if (!bytes) {
        return nullptr;
    }
    return std::unique_ptr<CachedProfile>(new CachedProfile(std::move(bytes)));
}

CachedProfile::CachedProfile(HeapText bytes)
    : m_bytes(std::move(bytes)), m_text(std::string_view(m_bytes.get()))
{
}

}  // namespace kmsettings
