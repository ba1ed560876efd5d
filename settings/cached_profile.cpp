/*
 * Reads a settings file whole and, if that succeeds, indexes its sections over the same bytes.
 */
#include "settings/cached_profile.h"

#include <string_view>

#include "host/utility_library.h"
#include "stored_format/stored_text.h"

namespace settings {

std::unique_ptr<CachedProfile> CachedProfile::Load(const WCHAR* path)
{
    HeapText bytes(ReadStringFromFileA(path, stored_format::kStoredCodePage));
    if (!bytes) {
        return nullptr;
    }
    return std::unique_ptr<CachedProfile>(new CachedProfile(std::move(bytes)));
}

// The view stops at the first NUL, so bytes must be non-null, as Load ensures.
CachedProfile::CachedProfile(HeapText bytes)
    : m_bytes(std::move(bytes)), m_text(std::string_view(m_bytes.get()))
{
}

}  // namespace settings
