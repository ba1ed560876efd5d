/*
 * Keeps the modifier names in one table, builds value names from it and recognizes the sections of
 * the global layers. The modifier index is the table's position, so reordering the table would
 * change which stored values an index names.
 */
#include "stored_format/stored_names.h"

#include <array>

namespace stored_format {

namespace {

// In modifier index order.
constexpr std::array<StoredName, kStoredModifierCount> kModifierNames = {
    StoredName("NONE"),      StoredName("SHIFT"),    StoredName("CTRL"),    StoredName("ALT"),
    StoredName("SHIFTCTRL"), StoredName("SHIFTALT"), StoredName("CTRLALT"), StoredName("SHIFTCTRLALT"),
};

}  // namespace

std::basic_string_view<WCHAR> ModifierName(UINT index)
{
    return index < kStoredModifierCount ? kModifierNames[index].Wide() : std::basic_string_view<WCHAR>();
}

std::string_view NarrowModifierName(UINT index)
{
    return index < kStoredModifierCount ? kModifierNames[index].Narrow() : std::string_view();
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
