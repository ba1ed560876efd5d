// How kmplatform finds the system's default language in the environment.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// Listed from highest to lowest precedence. The position of a name is also its index in m_saved.
constexpr std::array<const char*, 3> kLocaleVariables{"LC_ALL", "LC_MESSAGES", "LANG"};

// Lets a test set the locale variables and gives them back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t index = 0; index < kLocaleVariables.size(); ++index) {
            const char* value = std::getenv(kLocaleVariables[index]);
            // The text is copied because later changes to the environment may invalidate the
            // pointer from getenv. An unset variable is stored as nullopt and an empty one as an
            // empty string, so each comes back as it was.
            m_saved[index] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
    }

    // Undoes the changes to the process environment, which would otherwise reach every later test
    // in the same run.
    void TearDown() override
    {
        for (std::size_t index = 0; index < kLocaleVariables.size(); ++index) {
            Set(kLocaleVariables[index], m_saved[index] ? m_saved[index]->c_str() : nullptr);
        }
    }

    // A null value removes the variable.
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr) {
            // The last argument asks for overwriting. With 0, a variable that already exists would
            // keep its old value.
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    // Sets or removes all three variables at once, so that nothing inherited from the caller's
    // environment or left by the previous row can decide the result.
    static void SetAll(const char* lcAll, const char* lcMessages, const char* lang)
    {
        Set("LC_ALL", lcAll);
        Set("LC_MESSAGES", lcMessages);
        Set("LANG", lang);
    }

private:
    std::array<std::optional<std::string>, kLocaleVariables.size()> m_saved;
};

// An empty variable is passed over just like an unset one. In the second row the empty LC_ALL
// gives way to LC_MESSAGES, so French, 0x040C, wins over the Japanese LANG. With nothing left to
// decide, the result is US English.
TEST_F(LocaleEnvironment, FirstSetAndNonEmptyVariableDecides)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LCID expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", 0x0407},
        {"", "fr_FR.UTF-8", "ja_JP.UTF-8", 0x040C},
        {nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8", 0x040C},
        {"", "", "ja_JP.UTF-8", 0x0411},
        {nullptr, nullptr, "ja_JP.UTF-8", 0x0411},
        {"", "", "", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LC_MESSAGES="
                                          << (c.lcMessages ? c.lcMessages : "(unset)")
                                          << " LANG=" << (c.lang ? c.lang : "(unset)"));
        SetAll(c.lcAll, c.lcMessages, c.lang);
        // The rows expect different languages within one process, so the environment has to be
        // read again on each call and not remembered from the first.
        EXPECT_EQ(c.expected, GetSystemDefaultLCID());
    }
}

// Codeset and modifier do not affect the result: fr_CA.ISO-8859-1@x gives the same 0x0C0C as
// fr_CA.UTF-8. An unknown territory falls back to its language, so de_LU gives 0x0407, and an
// unknown language to 0x0409. Case matters, as JA_jp is not taken for Japanese.
TEST_F(LocaleEnvironment, LocaleNamesGiveTheirWindowsLanguage)
{
    struct Case {
        const char* name;
        LCID expected;
        const WCHAR* text;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 0x0409, u"0409"}, {"en_GB.UTF-8", 0x0809, u"0809"}, {"de_DE.UTF-8", 0x0407, u"0407"},
        {"de_AT.UTF-8", 0x0C07, u"0c07"}, {"de_CH.UTF-8", 0x0807, u"0807"}, {"fr_FR.UTF-8", 0x040C, u"040c"},
        {"fr_CA.UTF-8", 0x0C0C, u"0c0c"}, {"es_ES.UTF-8", 0x0C0A, u"0c0a"}, {"it_IT.UTF-8", 0x0410, u"0410"},
        {"pt_BR.UTF-8", 0x0416, u"0416"}, {"pt_PT.UTF-8", 0x0816, u"0816"}, {"nl_NL.UTF-8", 0x0413, u"0413"},
        {"sv_SE.UTF-8", 0x041D, u"041d"}, {"da_DK.UTF-8", 0x0406, u"0406"}, {"nb_NO.UTF-8", 0x0414, u"0414"},
        {"fi_FI.UTF-8", 0x040B, u"040b"}, {"pl_PL.UTF-8", 0x0415, u"0415"}, {"cs_CZ.UTF-8", 0x0405, u"0405"},
        {"ru_RU.UTF-8", 0x0419, u"0419"}, {"tr_TR.UTF-8", 0x041F, u"041f"}, {"ja_JP.UTF-8", 0x0411, u"0411"},
        {"ko_KR.UTF-8", 0x0412, u"0412"}, {"zh_CN.UTF-8", 0x0804, u"0804"}, {"zh_TW.UTF-8", 0x0404, u"0404"},
        // Without codeset, with other codesets and modifiers.
        {"ja_JP", 0x0411, u"0411"}, {"ja_JP.eucJP", 0x0411, u"0411"}, {"de_DE@euro", 0x0407, u"0407"},
        {"fr_CA.ISO-8859-1@x", 0x0C0C, u"0c0c"},
        // A known language elsewhere, or alone: the language's first entry.
        {"de_LU.UTF-8", 0x0407, u"0407"}, {"pt_AO.UTF-8", 0x0416, u"0416"}, {"zh_HK.UTF-8", 0x0804, u"0804"},
        {"ja", 0x0411, u"0411"}, {"en_AU.UTF-8", 0x0409, u"0409"},
        // Everything else.
        {"C", 0x0409, u"0409"}, {"POSIX", 0x0409, u"0409"}, {"C.UTF-8", 0x0409, u"0409"},
        {"xx_YY.UTF-8", 0x0409, u"0409"}, {"_JP", 0x0409, u"0409"}, {"JA_jp", 0x0409, u"0409"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the two stronger variables removed, LANG alone supplies the name under test.
        SetAll(nullptr, nullptr, c.name);
        EXPECT_EQ(c.expected, GetSystemDefaultLCID());
        std::array<WCHAR, 8> text{};
        // The user default must follow the same environment as the system default above. The 5
        // counts four digits and the terminator, which also ends the string compared next.
        EXPECT_EQ(5, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, text.data(), 8));
        EXPECT_EQ(WideString(c.text), WideString(text.data()));
    }
}

}  // namespace
