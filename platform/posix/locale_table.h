// The POSIX locale names that kmplatform turns into Windows locale numbers.
#pragma once

#include <string_view>

#include "platform/win32.h"

namespace kmplatform {

constexpr LCID kEnglishUnitedStates = 0x0409;

// The LCID of a locale name such as "de_AT.UTF-8" or "fr_FR@euro": its language
// and country from the table, else the language's first entry, else English
// (United States).
LCID LcidFromLocaleName(std::string_view name) noexcept;

// Whether the table has an entry for this LCID.
bool IsKnownLcid(LCID lcid) noexcept;

}  // namespace kmplatform
