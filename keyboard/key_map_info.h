// What EnumMappingList tells the host about each key map, one record per
// callback, shared by both managers.
#pragma once

#include "keymap/key_command_entry.h"
#include "platform/win32.h"

struct tagKBMapInfo {
    DWORD dwFlags;       // the registration flags; KMF_TOPLAYER or KMF_BOTTOMLAYER for a layer
    UINT nID;            // the registration identifier; 0 for a layer
    HINSTANCE hInstance; // the registration instance handle; null for a layer
    // Both texts are always terminated and zero-filled: a longer one is cut to 99 characters.
    WCHAR szTitle[KM_MODULE_NAME_CAPACITY];
    WCHAR szName[KM_MODULE_NAME_CAPACITY];
};

// Called once per key map with the record (valid during the call only) and
// the host's user value; the result is ignored.
typedef int (*KeyMapEnumCallback)(tagKBMapInfo* pInfo, DWORD dwUser);
