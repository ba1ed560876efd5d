// The key mapper's exports as this host calls them: the six plain names, and
// the two managers' static enumerations under their decorated names.
#pragma once

#include <string>
#include <vector>

#include "host/host_record.h"
#include "manager/base_key_map_manager.h"
#include "platform/win32.h"
#include "tools/common/library_loader.h"

namespace kmtools {

struct MapperApi {
    int (*InitMapper)(tagKQMain*) = nullptr;
    int (*RemoveMapper)(tagKQMain*) = nullptr;
    int (*UnregisterMapper)(tagKQMain*) = nullptr;
    LONG (*XReadSetting)(DWORD, DWORD, const WCHAR*, const WCHAR*, const WCHAR*, DWORD, void*, DWORD) = nullptr;
    void (*MapperCacheUserProfile)(int) = nullptr;
    void (*MapperUserProfileTouched)() = nullptr;
    void (*EnumKeyboardMaps)(KeyMapEnumCallback, DWORD) = nullptr;
    void (*EnumJogMaps)(KeyMapEnumCallback, DWORD) = nullptr;

    // Binds every export; gives the names that the library does not have.
    std::vector<std::string> Bind(const LoadedLibrary& library);
};

}  // namespace kmtools
