// The owner names that a global-layer assignment accepts.
#pragma once

#include "platform/win32.h"

namespace keymap {

// Whether name can be saved as a global entry's owner in a form that reads
// back as the same name: 1 to 99 characters, no blank, tab, CR or LF (they
// end the name on reading), and text that the settings store takes into a
// value (settings/storable_text.h: every character held exactly by code page
// 1252, the encoding of the settings files). Null is not storable. A name the
// key map accepts is therefore never refused when its list is saved.
bool IsStorableOwnerName(const WCHAR* name) noexcept;

}  // namespace keymap
