/*
 * Works out the default locale from the environment and answers the one supported locale query,
 * the language number as text. GetLocaleInfoW checks its arguments, turns a default locale into a
 * real one through GetSystemDefaultLCID, and only then formats and copies the digits. No result is
 * cached, so a changed environment variable takes effect at the next call.
 */
#include "platform/posix/locale_table.h"
#include "platform/posix/failure.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The variable that decides the language of messages, as the C library picks it.
std::string_view LocaleVariable() noexcept
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is passed over like an unset one.
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

bool IsDefaultLocale(LCID locale) noexcept
{
    return locale == 0 || locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT;
}

// The language number as Windows writes it: four lower-case hexadecimal digits.
std::array<WCHAR, 5> LanguageText(LCID lcid) noexcept
{
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    // Only the low 16 bits take part: 0x040C gives "040c".
    const DWORD language = lcid & 0xFFFF;
    return {kDigits[language >> 12 & 0xF], kDigits[language >> 8 & 0xF], kDigits[language >> 4 & 0xF],
            kDigits[language & 0xF], 0};
}

}  // namespace

extern "C" {

LCID WINAPI GetSystemDefaultLCID(void)
{
    return kmplatform::LcidFromLocaleName(LocaleVariable());
}

int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
        return kmplatform::FailWith(ERROR_INVALID_PARAMETER);
    }
    if (LCType != LOCALE_ILANGUAGE) {
        return kmplatform::FailWith(ERROR_INVALID_FLAGS);
    }
    const LCID lcid = IsDefaultLocale(Locale) ? GetSystemDefaultLCID() : Locale;
    // Only a locale that the caller named can fail here, as the default always comes from the
    // table.
    if (!kmplatform::IsKnownLcid(lcid)) {
        return kmplatform::FailWith(ERROR_INVALID_PARAMETER);
    }
    const std::array<WCHAR, 5> text = LanguageText(lcid);
    // Four digits and the terminator, so 5.
    const int needed = static_cast<int>(text.size());
    if (cchData == 0) {
        return needed;
    }
    if (cchData < needed) {
        return kmplatform::FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::char_traits<WCHAR>::copy(lpLCData, text.data(), text.size());
    return needed;
}

}  // extern "C"
