// Controls of the reference host that a host program (or a test) uses to play
// the parts of a real host: carrying out commands, keeping their checked state,
// naming the focused module and receiving trace lines.
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

#include <stddef.h>

// Called for every fired command with all five arguments of PILOT_FireCommand.
typedef int (*RefHostCommandHandler)(void* pContext, const WCHAR* pszModule, UINT nCmd,
                                     LONG lToggle, int nReserved, MSG* pMsg);

// Receives every formatted trace line with the channel and level given to wPrintf.
typedef void (*RefHostTraceSink)(void* pContext, UINT nChannel, UINT nLevel, const WCHAR* pszLine);

// The file calls of the reference host's settings store that a failure test
// can make fail.
typedef enum RefHostFileCall {
    REFHOST_FILE_READ = 1,     // reading a whole settings file
    REFHOST_FILE_REPLACE = 2,  // replacing a settings file with its new text
} RefHostFileCall;

// Asked before each such call with the file's path: FALSE makes the call fail
// as a failure on disk would, before it touches the disk.
typedef BOOL (*RefHostFileFaultHook)(void* pContext, RefHostFileCall call, const WCHAR* pszPath);

extern "C" {

// Installs the command handler (null: fired commands go nowhere, result 0).
KMHOST_API void RefHost_SetCommandHandler(RefHostCommandHandler pfnHandler, void* pContext);

// Sets or clears the checked state of a command of a module.
KMHOST_API void RefHost_SetCommandChecked(const WCHAR* pszModule, UINT nCmd, BOOL bChecked);

// Names the module that has the focus (null or empty: none).
KMHOST_API void RefHost_SetFocusModule(const WCHAR* pszModule);

// Installs the trace sink (null: trace lines go nowhere).
KMHOST_API void RefHost_SetTraceSink(RefHostTraceSink pfnSink, void* pContext);

// The number of settings reads since the process started that failed because
// a settings file was there but could not be read (ReadSetting then gives 0
// with GetLastError() ERROR_READ_FAULT; an absent value gives
// ERROR_FILE_NOT_FOUND). A program that compares it before and after loading
// key maps knows whether they hold what the files hold: when it changed, a
// save could write over assignments the load never saw.
KMHOST_API DWORD RefHost_SettingsReadFailures(void);

// Installs the hook for failure tests (null: every file call goes ahead).
KMHOST_API void RefHost_SetFileFaultHook(RefHostFileFaultHook pfnHook, void* pContext);

// Replaces the file at pszPath with nBytes bytes as the settings store saves
// its files (refhost/file_system.h, ReplaceFileAtomically): whole old or whole
// new at every moment, through a temporary file that no other user can plant
// or guess, keeping the replaced file's permissions, or those of
// pszPermissionsOf when that is not null and names a file; a symbolic link
// at pszPath stays and its target is replaced. The fault hook sees it as a
// replacement. With REFHOST_REPLACE_UNFLUSHED in dwFlags it returns without
// waiting for the disk (for files made again at will). FALSE when the file
// could not be written; it is then as it was.
#define REFHOST_REPLACE_UNFLUSHED 0x1u
KMHOST_API BOOL RefHost_ReplaceFile(const WCHAR* pszPath, const char* pBytes, size_t nBytes,
                                    const WCHAR* pszPermissionsOf, DWORD dwFlags);

// Forgets commands' checked states, the focus, the handler and the sink.
KMHOST_API void RefHost_Reset(void);

}  // extern "C"
