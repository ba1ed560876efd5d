#include "refhost/settings/settings_name_rules.h"

#include <algorithm>
#include <cstdint>

#include "settings/storable_text.h"

namespace refhost::settings {

namespace {

// Every forbidden character is ASCII: a mask of the 128 answers for each
// character of the text at once.
bool HoldsNoneOf(std::basic_string_view<WCHAR> text, std::basic_string_view<WCHAR> forbidden)
{
    std::uint64_t mask[2] = {0, 0};
    for (const WCHAR ch : forbidden) {
        mask[ch / 64u] |= std::uint64_t{1} << (ch % 64u);
    }
    return std::none_of(text.begin(), text.end(),
                        [&mask](WCHAR ch) { return ch < 128u && ((mask[ch / 64u] >> (ch % 64u)) & 1u) != 0; });
}

}  // namespace

bool IsSafeSectionName(std::basic_string_view<WCHAR> name)
{
    return !name.empty() && HoldsNoneOf(name, TEXT("[]\r\n"));
}

bool IsSafeValueName(std::basic_string_view<WCHAR> name)
{
    return !name.empty() && HoldsNoneOf(name, TEXT("[]= \t\r\n"));
}

bool IsSafeText(std::basic_string_view<WCHAR> text)
{
    return kmsettings::HoldsOnlyStorableTextChars(text);
}

}  // namespace refhost::settings
