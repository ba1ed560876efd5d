#include "keymap/owner_name.h"

#include <algorithm>

#include "keymap/entry_syntax.h"
#include "settings/narrow_name.h"

namespace keymap {

bool IsStorableOwnerName(const WCHAR* name) noexcept
{
    // The name must survive the settings files' encoding exactly, within a
    // module name's length.
    kmsettings::NarrowName narrow;
    if (!narrow.Assign(name, kMaxOwnerNameLength)) {
        return false;
    }
    const std::string_view owner = narrow.View();
    return !owner.empty() && std::none_of(owner.begin(), owner.end(), [](char ch) {
        return IsEntryWhiteSpace(static_cast<WCHAR>(static_cast<unsigned char>(ch)));
    });
}

}  // namespace keymap
