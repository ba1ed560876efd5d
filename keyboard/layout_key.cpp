#include "keyboard/layout_key.h"

#include <array>

#include "keymap/input_families.h"
#include "keymap/modifier_combination.h"
#include "stored_format/hex_numbers.h"

namespace keyboard {

namespace {

constexpr UINT kSpecialKeyScanCode = 0x29;
constexpr DWORD kJapaneseLanguage = 0x0411;

// Only a language that can be read and is not Japanese spares the key: a
// locale that cannot be read counts as Japanese.
bool DefaultLanguageSparesSpecialKey() noexcept
{
    std::array<WCHAR, 260> text{};
    const int length =
        GetLocaleInfoW(GetSystemDefaultLCID(), LOCALE_ILANGUAGE, text.data(), static_cast<int>(text.size()));
    if (length <= 0) {
        return false;
    }
    text.back() = WCHAR(0);
    const std::optional<DWORD> language = stored_format::ScanHexNumber(text.data());
    return language && *language != kJapaneseLanguage;
}

}  // namespace

void RemoveSpecialKey(CBaseKeyMap* keyMap) noexcept
{
    if (keyMap == nullptr || DefaultLanguageSparesSpecialKey()) {
        return;
    }
    const UINT key = MapVirtualKeyExW(kSpecialKeyScanCode, MAPVK_VSC_TO_VK, GetKeyboardLayout(0));
    if (key == 0) {
        return;
    }
    for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
        keyMap->RemoveCmdAtVKey(modifier, key);
    }
}

}  // namespace keyboard

// The keyboard keeps its layout key for itself, in every key map.
void keymap::KeyboardFamily::ClearReservedKeys(CBaseKeyMap& keyMap) noexcept
{
    keyboard::RemoveSpecialKey(&keyMap);
}
