#include "refhost/settings/settings_name_rules.h"

#include <algorithm>

namespace refhost::settings {

namespace {

bool HoldsNoneOf(std::basic_string_view<WCHAR> text, std::basic_string_view<WCHAR> forbidden)
{
    return std::none_of(text.begin(), text.end(),
                        [forbidden](WCHAR ch) { return forbidden.find(ch) != forbidden.npos; });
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
    constexpr WCHAR forbidden[] = {WCHAR('\r'), WCHAR('\n'), WCHAR('\0')};
    if (!HoldsNoneOf(text, std::basic_string_view<WCHAR>(forbidden, 3))) {
        return false;
    }
    // The key mapper's reader also takes "NAME=" after a blank or a tab inside
    // a line for a value of that name: such a tail would answer for another value.
    const std::size_t blank = text.find_first_of(TEXT(" \t"));
    return blank == text.npos || text.find(WCHAR('='), blank) == text.npos;
}

}  // namespace refhost::settings
