// The special key with what only our platform layer can change within a
// process: a layout without a key at scan code 0x29, and the default
// language switched between calls, which the removal reads every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/keyboard/layout_key_fixture.h"

namespace {

using kmtest::kCtrl;
using kmtest::kNone;

HKL UsLayout()
{
    return reinterpret_cast<HKL>(UINT_PTR{0x04090409});
}

// Sets LC_ALL for the lifetime of the object, then puts back what was there.
class LanguageOverride {
public:
    explicit LanguageOverride(const char* locale)
    {
        if (const char* previous = std::getenv("LC_ALL")) {
            m_previous = previous;
        }
        setenv("LC_ALL", locale, 1);
    }
    ~LanguageOverride()
    {
        if (m_previous) {
            setenv("LC_ALL", m_previous->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    LanguageOverride(const LanguageOverride&) = delete;
    LanguageOverride& operator=(const LanguageOverride&) = delete;

private:
    std::optional<std::string> m_previous;
};

// The US layout's special key is VK_OEM_3; the test layout has no key there.
class SpecialKeyLayout : public kmtest::SpecialKeyFixture {
protected:
    void TearDown() override
    {
        SpecialKeyFixture::TearDown();
        ActivateKeyboardLayout(UsLayout(), 0);
    }

    static void UseLayoutWithoutTheKey()
    {
        ASSERT_NE(nullptr, LoadKeyboardLayoutW(KM_TEST_LAYOUT_WITHOUT_OEM3_KLID, KLF_ACTIVATE));
        ASSERT_EQ(0u, kmtest::SpecialKey());
    }
};

TEST_F(SpecialKeyLayout, AJapaneseSystemWhoseLayoutLacksTheKeyRemovesNothing)
{
    const LanguageOverride japanese("ja_JP.UTF-8");
    ASSERT_NO_FATAL_FAILURE(UseLayoutWithoutTheKey());
    ASSERT_EQ(1, Register("Editor"));
    ExpectLoadedWithSpecialKey();
    Host().RestoreFactorySettings(nullptr);
    ExpectAssignments({{TEXT("Editor"), kNone, true, 0, 6}, {TEXT("Editor"), kCtrl, true, 0, 4}});
}

TEST_F(SpecialKeyLayout, LanguageAndLayoutAreReadAfreshOnEveryCall)
{
    ASSERT_EQ(1, Register("Editor"));
    ExpectLoadedWithSpecialKey();

    {
        const LanguageOverride japanese("ja_JP.UTF-8");
        ASSERT_NO_FATAL_FAILURE(UseLayoutWithoutTheKey());
        Host().RestoreFactorySettings(TEXT("Editor"));
        EXPECT_EQ(6u, Command(TEXT("Editor"), kNone, m_special)) << "no such key in this layout";

        ActivateKeyboardLayout(UsLayout(), 0);
        Host().RestoreFactorySettings(TEXT("Editor"));
        EXPECT_EQ(0u, Command(TEXT("Editor"), kNone, m_special)) << "the US layout has the key again";
    }
    Host().RestoreFactorySettings(TEXT("Editor"));
    EXPECT_EQ(6u, Command(TEXT("Editor"), kNone, m_special)) << "the language is English again";
}

}  // namespace
