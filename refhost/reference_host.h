// Controls of the reference host that a host program (or a test) uses to play
// the parts of a real host: carrying out commands, keeping their checked state,
// naming the focused module and receiving trace lines.
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

// Called for every fired command with all five arguments of PILOT_FireCommand.
typedef int (*RefHostCommandHandler)(void* pContext, const WCHAR* pszModule, UINT nCmd,
                                     LONG lToggle, int nReserved, MSG* pMsg);

// Receives every formatted trace line with the channel and level given to wPrintf.
typedef void (*RefHostTraceSink)(void* pContext, UINT nChannel, UINT nLevel, const WCHAR* pszLine);

extern "C" {

// Installs the command handler (null: fired commands go nowhere, result 0).
KMHOST_API void RefHost_SetCommandHandler(RefHostCommandHandler pfnHandler, void* pContext);

// Sets or clears the checked state of a command of a module.
KMHOST_API void RefHost_SetCommandChecked(const WCHAR* pszModule, UINT nCmd, BOOL bChecked);

// Names the module that has the focus (null or empty: none).
KMHOST_API void RefHost_SetFocusModule(const WCHAR* pszModule);

// Installs the trace sink (null: trace lines go nowhere).
KMHOST_API void RefHost_SetTraceSink(RefHostTraceSink pfnSink, void* pContext);

// Forgets commands' checked states, the focus, the handler and the sink.
KMHOST_API void RefHost_Reset(void);

}  // extern "C"
