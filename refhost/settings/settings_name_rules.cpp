#include "refhost/settings/settings_name_rules.h"

#include <algorithm>

#include "settings/storable_text.h"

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
    return kmsettings::HoldsOnlyStorableTextChars(text);
}

}  // namespace refhost::settings
