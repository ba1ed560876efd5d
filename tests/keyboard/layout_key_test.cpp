// The special key under a real default language: with Japanese (LANG=ja_JP,
// the Japanese* suites), key maps filled at registration or from the factory
// lose the key at scan code 0x29 and keep it after edits, saves and reloads;
// with English they keep every assignment.
#include <gtest/gtest.h>

#include "tests/keyboard/layout_key_fixture.h"

namespace {

using kmtest::kCtrl;
using kmtest::kNone;
using kmtest::kShift;

class JapaneseSpecialKey : public kmtest::SpecialKeyFixture {
protected:
    void SetUp() override
    {
        SpecialKeyFixture::SetUp();
        ASSERT_EQ(0x0411u, GetSystemDefaultLCID()) << "these tests run with LANG=ja_JP.UTF-8";
    }
};

class EnglishSpecialKey : public kmtest::SpecialKeyFixture {};

TEST_F(JapaneseSpecialKey, RegistrationDropsItFromModulesAndTheTopLayer)
{
    ASSERT_EQ(1, Register("Editor"));
    ExpectAssignments({{TEXT("Editor"), kNone, true, 0, 0},
                       {TEXT("Editor"), kShift, true, 0, 0},
                       {TEXT("Editor"), kCtrl, true, 0, 0},
                       {TEXT("TopLayer"), kNone, true, 0, 0},
                       // Other keys stay.
                       {TEXT("Editor"), kNone, false, 'A', 2},
                       {TEXT("Editor"), kCtrl, false, 'B', 5}});
}

TEST_F(JapaneseSpecialKey, RestoringTheFactoryDropsItFromOneOrEveryKeyMap)
{
    ASSERT_EQ(1, Register("Editor"));
    ASSERT_EQ(1, Host().SetKeyCode(TEXT("Editor"), kCtrl, nullptr, m_special, 44));

    Host().RestoreFactorySettings(TEXT("Editor"));
    ExpectAssignments({{TEXT("Editor"), kNone, true, 0, 0},
                       {TEXT("Editor"), kCtrl, true, 0, 0},
                       {TEXT("Editor"), kCtrl, false, 'B', 5},
                       {TEXT("Editor"), kNone, false, 'A', 0}});

    ASSERT_EQ(1, Host().SetKeyCode(TEXT("TopLayer"), kShift, TEXT("Editor"), m_special, 10));
    Host().RestoreFactorySettings(nullptr);
    ExpectAssignments({{TEXT("TopLayer"), kShift, true, 0, 0}, {TEXT("Editor"), kCtrl, false, 'B', 5}});
}

TEST_F(JapaneseSpecialKey, AnAssignedSpecialKeySurvivesSaveAndReloadUntilTheNextFill)
{
    ASSERT_EQ(1, Register("Editor"));
    ASSERT_EQ(1, Host().SetKeyCode(TEXT("Editor"), kNone, nullptr, m_special, 11));
    Host().SaveKeyMaps(TEXT("Editor"));
    Host().ReloadKeyMaps(TEXT("Editor"));
    EXPECT_EQ(11u, Command(TEXT("Editor"), kNone, m_special));
    Host().ReloadKeyMaps(nullptr);
    EXPECT_EQ(11u, Command(TEXT("Editor"), kNone, m_special));

    // A new registration loads the saved assignment and drops it again.
    ASSERT_EQ(1, Host().UnregisterModule(TEXT("Editor")));
    ASSERT_EQ(1, Register("Editor"));
    EXPECT_EQ(0u, Command(TEXT("Editor"), kNone, m_special));
    EXPECT_EQ(2u, Command(TEXT("Editor"), kNone, 'A'));
}

TEST_F(EnglishSpecialKey, RegistrationAndRestoreKeepEveryAssignment)
{
    ASSERT_EQ(1, Register("Editor"));
    ExpectLoadedWithSpecialKey();

    Host().RestoreFactorySettings(nullptr);
    ExpectAssignments({{TEXT("Editor"), kNone, true, 0, 6},
                       {TEXT("Editor"), kCtrl, true, 0, 4},
                       {TEXT("TopLayer"), kShift, true, 0, 10}});
}

}  // namespace
