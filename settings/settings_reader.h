// The settings reader: how the host and the key maps read stored values, and
// the switch and clear of its profile cache. While the cache is on, reads of
// scope 1 (all users) and 2 (current user) of kind 0 (number) and 1 (text)
// are answered from in-memory copies of the two settings files; every other
// read, and every read the cache cannot answer, goes to the settings store.
#pragma once

#include "host/host_record.h"
#include "keymapper_export.h"
#include "platform/win32.h"

// The host's main record, null until InitMapper sets it. The reader takes
// the all-users folder from it and stamps the settings tick into it.
extern tagKQMain* g_pMain;

extern "C" {

// Reads valueName of section in scope into buffer (bufferSize bytes): kind 0
// a DWORD, kind 1 a NUL-terminated wide text, cut to fit. Non-zero when the
// value was read. While the cache is on, every call stamps GetTickCount()
// into g_pMain->dwSettingsTick; a read answered from memory gives 1 or 0 (0
// also when the loaded file lacks the section or value, without asking the
// store), a read passed on gives the store's result. storeFlags and location
// are the store's alone.
KEYMAPPER_API LONG XReadSetting(DWORD scope, DWORD storeFlags, const WCHAR* location, const WCHAR* section,
                                const WCHAR* valueName, DWORD kind, void* buffer, DWORD bufferSize);

// Clears the cache, then switches it on (non-zero) or off (0).
KEYMAPPER_API void MapperCacheUserProfile(int enable);

// Drops the in-memory copies, tracing "ClearMapperCache" when any was held,
// and sets g_pMain->dwSettingsTick to 0. The switch keeps its value.
KEYMAPPER_API void MapperUserProfileTouched(void);

}  // extern "C"
