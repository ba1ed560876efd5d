// The last step of every key map's dispatch: firing a found command through
// the host's command service.
#pragma once

#include "keymap/key_dispatch_info.h"
#include "platform/win32.h"

namespace keymap {

// For a command other than 0: asks whether it is checked, fires it in module
// with the toggle value 0 when checked and 1 when not, and the record. Returns
// cmd; 0 fires nothing. Never allocates.
UINT FireCommand(const WCHAR* module, UINT cmd, KeyDispatchInfo& info);

}  // namespace keymap
