// The system's default language as the key mapper reads it: LOCALE_ILANGUAGE of
// GetSystemDefaultLCID(). ctest runs the Japanese suites with LANG=ja_JP.UTF-8
// and everything else with LANG=C.UTF-8.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/win32.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// Returns the language digits without their terminator, or an empty string when the query fails,
// so a failure shows up as a text mismatch in the caller.
WideString LanguageText(LCID locale)
{
    std::array<WCHAR, 260> buffer{};
    const int length = GetLocaleInfoW(locale, LOCALE_ILANGUAGE, buffer.data(), static_cast<int>(buffer.size()));
    // The returned length counts the terminator: "0409" gives 5, and 4 characters are kept. The
    // test for a positive length also keeps a failed call's 0 from becoming a huge size after the
    // subtraction.
    return length > 0 ? WideString(buffer.data(), static_cast<std::size_t>(length - 1)) : WideString();
}

TEST(DefaultLocale, IsEnglishUnitedStatesInAPlainEnvironment)
{
    EXPECT_EQ(0x0409U, GetSystemDefaultLCID());
    EXPECT_EQ(WideString(TEXT("0409")), LanguageText(GetSystemDefaultLCID()));
}

// Needs a Japanese LANG in the environment, hence a suite name of its own that can be run apart
// from the others.
TEST(JapaneseDefaultLocale, IsJapanUnderAJapaneseLanguage)
{
    EXPECT_EQ(0x0411U, GetSystemDefaultLCID());
    EXPECT_EQ(WideString(TEXT("0411")), LanguageText(GetSystemDefaultLCID()));
    EXPECT_EQ(WideString(TEXT("0411")), LanguageText(LOCALE_SYSTEM_DEFAULT));
}

TEST(LocaleLanguageText, IsFourLowerCaseHexDigitsForEveryWayOfNamingALocale)
{
    struct Case {
        LCID locale;
        const WCHAR* expected;
    };
    // The first four rows name a locale outright. The two default rows expect 0409 and so hold
    // only in a plain environment.
    const Case cases[] = {
        {0x0409, TEXT("0409")},
        {0x040C, TEXT("040c")},
        {0x0C0A, TEXT("0c0a")},
        {0x0411, TEXT("0411")},
        {LOCALE_SYSTEM_DEFAULT, TEXT("0409")},
        {LOCALE_USER_DEFAULT, TEXT("0409")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "locale 0x" << c.locale);
        EXPECT_EQ(WideString(c.expected), LanguageText(c.locale));
    }
}

TEST(LocaleLanguageText, CountsTheTerminatorAndNeverWritesPastTheBuffer)
{
    // A size of 0 asks for the room needed: four digits and the terminator make 5.
    EXPECT_EQ(5, GetLocaleInfoW(0x0411, LOCALE_ILANGUAGE, nullptr, 0));

    // A capacity of 4 is the edge case, since it holds the digits but not the terminator and must
    // still fail.
    for (const int capacity : {1, 4}) {
        SCOPED_TRACE(capacity);
        std::array<WCHAR, 8> buffer{};
        // The filler makes a stray write visible: with a capacity of 4, elements 4 to 7 must still
        // be 'x' after the call. What happens to the elements within the capacity is left open.
        buffer.fill(TEXT('x'));
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(0, GetLocaleInfoW(0x0411, LOCALE_ILANGUAGE, buffer.data(), capacity));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
        for (std::size_t index = static_cast<std::size_t>(capacity); index < buffer.size(); ++index) {
            EXPECT_EQ(TEXT('x'), buffer[index]) << "at " << index;
        }
    }

    std::array<WCHAR, 5> exact{};
    EXPECT_EQ(5, GetLocaleInfoW(0x0411, LOCALE_ILANGUAGE, exact.data(), 5));
    EXPECT_EQ(WideString(TEXT("0411")), WideString(exact.data()));
}

TEST(LocaleLanguageText, ReportsUnsupportedRequests)
{
    struct Case {
        LCID locale;
        LCTYPE type;
        DWORD error;
    };
    // The first row pairs a known locale with an unsupported type, the second an unsupported
    // locale with a supported type, so each error code has a single cause.
    const Case cases[] = {
        {0x0409, 0x7777, ERROR_INVALID_FLAGS},
        {0x1234, LOCALE_ILANGUAGE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "locale 0x" << c.locale << ", type 0x" << c.type);
        std::array<WCHAR, 16> buffer{};
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(0, GetLocaleInfoW(c.locale, c.type, buffer.data(), static_cast<int>(buffer.size())));
        EXPECT_EQ(c.error, GetLastError());
    }
}

}  // namespace
