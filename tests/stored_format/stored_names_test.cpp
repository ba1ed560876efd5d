// The names of the stored format: one spelling in both encodings, and the
// names made of them.
#include <gtest/gtest.h>

#include <string>

#include "stored_format/stored_names.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(StoredNamesTest, SpellsEveryModifierNameAlikeInBothEncodings)
{
    // The order is part of the format: the index is a position in this list, not a mask of
    // modifiers. Index 3 is ALT, not SHIFT with CTRL, which is 4.
    const char* const expected[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                    "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};
    for (UINT index = 0; index < stored_format::kStoredModifierCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(stored_format::NarrowModifierName(index), expected[index]);
        EXPECT_EQ(kmtest::WideString(stored_format::ModifierName(index)), kmtest::Widen(expected[index]));
    }
    // One past the last index must give an empty name in both encodings, not a read beyond the
    // table.
    EXPECT_TRUE(stored_format::ModifierName(stored_format::kStoredModifierCount).empty());
    EXPECT_TRUE(stored_format::NarrowModifierName(stored_format::kStoredModifierCount).empty());
    EXPECT_EQ(stored_format::kTopLayerName.WideText(), kmtest::Widen("TopLayer"));
    EXPECT_EQ(std::string(stored_format::kKeyboardFactorySectionPrefix.NarrowText()), "KEYBOARD_FACTORY_");
}

TEST(StoredNamesTest, NamesATablesValuesAndTellsTheGlobalLayersSections)
{
    EXPECT_EQ(stored_format::NarrowValueName(1, stored_format::kNumberSuffix), "SHIFT_DW");
    EXPECT_EQ(stored_format::NarrowValueName(7, stored_format::kTextSuffix), "SHIFTCTRLALT_SZ");
    for (UINT index = 0; index < stored_format::kStoredModifierCount; ++index) {
        SCOPED_TRACE(index);
        const stored_format::TableValueNames* names = stored_format::TableValueNamesOf(index);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->modifier.Narrow(), stored_format::NarrowModifierName(index));
        EXPECT_EQ(names->count.Narrow(), stored_format::NarrowValueName(index, stored_format::kNumberSuffix));
        EXPECT_EQ(names->list.Narrow(), stored_format::NarrowValueName(index, stored_format::kTextSuffix));
        EXPECT_EQ(kmtest::WideString(names->modifier.WideText()), kmtest::WideString(stored_format::ModifierName(index)));
    }
    EXPECT_EQ(stored_format::TableValueNamesOf(stored_format::kStoredModifierCount), nullptr);

    const struct {
        const char* section;
        bool layer;
    } cases[] = {
        {"KEYBOARD_TopLayer", true},          {"KEYBOARD_FACTORY_BottomLayer", true},
        {"JOG_FACTORY_TopLayer", true},       {"KEYBOARD_Editor", false},
        {"TopLayer", false},                  {"KEYBOARD_MyTopLayer", false},
        {"KEYBOARD_TopLayer_Editor", false},  {"", false},
        {"KEYBOARD_Edit_TopLayer", false},    {"JOG_FACTORY_Mix_BottomLayer", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(stored_format::IsLayerSection(c.section), c.layer);
    }
}

}  // namespace
