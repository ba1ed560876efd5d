/*
 * Turns POSIX locale names into Windows locale numbers by searching one fixed table, which also
 * decides which numbers count as known. A name is cut down to language and country before the
 * search, and both are compared with case.
 */
#include "platform/posix/locale_table.h"

#include <array>

namespace kmplatform {
namespace {

struct LocaleEntry {
    std::string_view language;
    std::string_view country;
    LCID lcid;
};

// The first entry of a language is the one that stands for the language alone.
constexpr std::array<LocaleEntry, 24> kLocales{{
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"de", "DE", 0x0407}, {"de", "AT", 0x0C07},
    {"de", "CH", 0x0807}, {"fr", "FR", 0x040C}, {"fr", "CA", 0x0C0C}, {"es", "ES", 0x0C0A},
    {"it", "IT", 0x0410}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"nl", "NL", 0x0413},
    {"sv", "SE", 0x041D}, {"da", "DK", 0x0406}, {"nb", "NO", 0x0414}, {"fi", "FI", 0x040B},
    {"pl", "PL", 0x0415}, {"cs", "CZ", 0x0405}, {"ru", "RU", 0x0419}, {"tr", "TR", 0x041F},
    {"ja", "JP", 0x0411}, {"ko", "KR", 0x0412}, {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404},
}};

// "language_COUNTRY.codeset@modifier": everything from the codeset on is left out.
std::string_view WithoutCodesetAndModifier(std::string_view name) noexcept
{
    return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

LCID LcidFromLocaleName(std::string_view name) noexcept
{
    const std::string_view base = WithoutCodesetAndModifier(name);
    const std::size_t separator = base.find('_');
    // Without a separator the position is npos, so the language is the whole base and the country
    // stays empty.
    const std::string_view language = base.substr(0, separator);
    const std::string_view country =
        separator == std::string_view::npos ? std::string_view{} : base.substr(separator + 1);
    const LocaleEntry* languageOnly = nullptr;
    for (const LocaleEntry& entry : kLocales) {
        if (entry.language != language) {
            continue;
        }
        // An exact match wins even after a fallback was noted: "de_CH" passes the entry for "DE"
        // and goes on to 0x0807, while "de_LU" finds no country and ends with 0x0407.
        if (entry.country == country) {
            return entry.lcid;
        }
        if (languageOnly == nullptr) {
            languageOnly = &entry;
        }
    }
    // "C", "POSIX" and an empty name match no language and end here with English.
    return languageOnly != nullptr ? languageOnly->lcid : kEnglishUnitedStates;
}

bool IsKnownLcid(LCID lcid) noexcept
{
    for (const LocaleEntry& entry : kLocales) {
        if (entry.lcid == lcid) {
            return true;
        }
    }
    return false;
}

}  // namespace kmplatform
