#include "keymap/owner_name.h"

#include <algorithm>

#include "keymap/entry_syntax.h"
#include "settings/narrow_name.h"
#include "settings/storable_text.h"

namespace keymap {

bool IsStorableOwnerName(const WCHAR* name) noexcept
{
    // The name must survive the settings files' encoding exactly, within a
    // module name's length.
    kmsettings::NarrowName narrow;
    if (!narrow.Assign(name, kMaxOwnerNameLength)) {
        return false;
    }
    // The entry's syntax ends the name at white space; what remains must be
    // text that the settings store takes into a value.
    const WideView owner(name);
    return !owner.empty() && kmsettings::HoldsOnlyStorableTextChars(owner) &&
           std::none_of(owner.begin(), owner.end(), IsEntryWhiteSpace<WCHAR>);
}

}  // namespace keymap
