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
    std::string name(NarrowModifierName(modifier));
    name.append(kindSuffix.Narrow());
    return name;
}

bool IsLayerSection(std::string_view section) noexcept
{
    const auto endsWithLayer = [section](std::string_view layer) {
        return section.size() > layer.size() && section.ends_with(layer) &&
               section[section.size() - layer.size() - 1] == '_';
    };
    return endsWithLayer(kTopLayerName.Narrow()) || endsWithLayer(kBottomLayerName.Narrow());
}

}  // namespace stored_format
