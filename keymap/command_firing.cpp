/*
 * Reads the checked state just before firing, so the toggle requests the opposite state; the
 * return value is cmd whatever the service does with it.
 */
#include "keymap/command_firing.h"

#include "host/command_service.h"

namespace keymap {

UINT FireCommand(const WCHAR* module, UINT cmd, KeyDispatchInfo& info)
{
    if (cmd == 0) {
        return 0;
    }
    const LONG toggle = PILOT_IsCommandChecked(module, cmd) != 0 ? 0 : 1;
    PILOT_FireCommand(module, cmd, toggle, 0, &info);
    return cmd;
}

}  // namespace keymap
