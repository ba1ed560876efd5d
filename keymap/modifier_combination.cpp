#include "keymap/modifier_combination.h"

#include <array>

namespace keymap {

namespace {

// In modifier index order; the names are part of the stored format.
constexpr std::array<const WCHAR*, kModifierCount> kModifierNames = {
    TEXT("NONE"),      TEXT("SHIFT"),    TEXT("CTRL"),    TEXT("ALT"),
    TEXT("SHIFTCTRL"), TEXT("SHIFTALT"), TEXT("CTRLALT"), TEXT("SHIFTCTRLALT"),
};

}  // namespace

WideView ModifierName(UINT index)
{
    return index < kModifierCount ? WideView(kModifierNames[index]) : WideView();
}

}  // namespace keymap
