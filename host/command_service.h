// The host's command service: fires commands of its modules and knows which
// module has the focus. All module names are wide-character texts.
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

extern "C" {

// Non-zero while command nCmd of the named module is in its checked state.
// pszModule stays valid until the call returns.
KMHOST_API int PILOT_IsCommandChecked(const WCHAR* pszModule, UINT nCmd);

// Carries out command nCmd of the named module. lToggle is 0 when the command
// was checked and 1 otherwise; pMsg is the key message that caused it.
// The result is informational only. pszModule and pMsg stay valid until this
// call returns, whatever the command does meanwhile (unregister the module,
// save, reload); a host that keeps either for later copies it.
KMHOST_API int PILOT_FireCommand(const WCHAR* pszModule, UINT nCmd, LONG lToggle, int nReserved,
                                 MSG* pMsg);

// Writes the terminated name of the focused module into pszBuffer (nCapacity
// characters). Non-zero on success; an empty name means that no module has the focus.
KMHOST_API int PILOT_GetFocusModuleName(WCHAR* pszBuffer, UINT nCapacity);

}  // extern "C"
