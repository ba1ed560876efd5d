#include "keymap/owner_name.h"

#include <algorithm>
#include <array>

#include "keymap/entry_syntax.h"

namespace keymap {

namespace {

constexpr UINT kSettingsCodePage = 1252;

// Length of a terminated text, looking no further than limit characters.
std::size_t BoundedLength(const WCHAR* text, std::size_t limit) noexcept
{
    std::size_t length = 0;
    while (length < limit && text[length] != WCHAR(0)) {
        ++length;
    }
    return length;
}

// Whether name survives the settings files' encoding and its way back unchanged.
bool SurvivesSettingsCodePage(WideView name) noexcept
{
    std::array<char, 2 * kMaxOwnerNameLength> narrow{};
    std::array<WCHAR, kMaxOwnerNameLength> back{};
    const int nameLength = static_cast<int>(name.size());
    BOOL usedDefault = FALSE;
    const int narrowLength = WideCharToMultiByte(kSettingsCodePage, WC_NO_BEST_FIT_CHARS, name.data(), nameLength,
                                                 narrow.data(), static_cast<int>(narrow.size()), nullptr, &usedDefault);
    if (narrowLength <= 0 || usedDefault) {
        return false;
    }
    const int backLength = MultiByteToWideChar(kSettingsCodePage, 0, narrow.data(), narrowLength, back.data(),
                                               static_cast<int>(back.size()));
    return backLength == nameLength && std::equal(name.begin(), name.end(), back.begin());
}

}  // namespace

bool IsStorableOwnerName(const WCHAR* name) noexcept
{
    if (name == nullptr) {
        return false;
    }
    const WideView owner(name, BoundedLength(name, kMaxOwnerNameLength + 1));
    if (owner.empty() || owner.size() > kMaxOwnerNameLength ||
        std::any_of(owner.begin(), owner.end(), IsEntryWhiteSpace)) {
        return false;
    }
    return SurvivesSettingsCodePage(owner);
}

}  // namespace keymap
