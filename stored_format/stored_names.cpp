#include "stored_format/stored_names.h"

#include <array>

namespace stored_format {

namespace {

// In modifier index order; each the modifier's name and the kinds' suffixes.
constexpr std::array<TableValueNames, kStoredModifierCount> kTableNames = {{
    {"NONE", "NONE_DW", "NONE_SZ"},
    {"SHIFT", "SHIFT_DW", "SHIFT_SZ"},
    {"CTRL", "CTRL_DW", "CTRL_SZ"},
    {"ALT", "ALT_DW", "ALT_SZ"},
    {"SHIFTCTRL", "SHIFTCTRL_DW", "SHIFTCTRL_SZ"},
    {"SHIFTALT", "SHIFTALT_DW", "SHIFTALT_SZ"},
    {"CTRLALT", "CTRLALT_DW", "CTRLALT_SZ"},
    {"SHIFTCTRLALT", "SHIFTCTRLALT_DW", "SHIFTCTRLALT_SZ"},
}};

}  // namespace

const TableValueNames* TableValueNamesOf(UINT modifier) noexcept
{
    return modifier < kStoredModifierCount ? &kTableNames[modifier] : nullptr;
}

std::basic_string_view<WCHAR> ModifierName(UINT index)
{
    return index < kStoredModifierCount ? kTableNames[index].modifier.Wide() : std::basic_string_view<WCHAR>();
}

std::string_view NarrowModifierName(UINT index)
{
    return index < kStoredModifierCount ? kTableNames[index].modifier.Narrow() : std::string_view();
}

std::string NarrowValueName(UINT modifier, const StoredName& kindSuffix)
{
    // An index out of range adds nothing here, so the result is the suffix alone.
    std::string name(NarrowModifierName(modifier));
    name.append(kindSuffix.Narrow());
    return name;
}

bool IsLayerSection(std::string_view section) noexcept
{
    // A module may end its own name in "_TopLayer": only the whole name after
    // a family's prefix makes a layer.
    for (const StoredName* prefix :
         {&kKeyboardSectionPrefix, &kKeyboardFactorySectionPrefix, &kJogSectionPrefix, &kJogFactorySectionPrefix}) {
        // A matching prefix does not settle the answer: "KEYBOARD_FACTORY_TopLayer" also begins
        // with "KEYBOARD_", which leaves "FACTORY_TopLayer", and only the next prefix leaves
        // "TopLayer".
        if (section.starts_with(prefix->Narrow())) {
            const std::string_view name = section.substr(prefix->Narrow().size());
            if (name == kTopLayerName.Narrow() || name == kBottomLayerName.Narrow()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace stored_format
