// The value of a global-layer table: a command and the module that owns it.
#pragma once

#include "platform/win32.h"

// Capacity of every module-name field: at most 99 characters and the terminator.
constexpr UINT KM_MODULE_NAME_CAPACITY = 100;

struct KeyCommandEntry {
    DWORD dwCmd;                                // command number within the module
    WCHAR szModule[KM_MODULE_NAME_CAPACITY];    // owning module's name, zero-terminated and zero-filled
};
