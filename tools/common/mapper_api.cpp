/*
 * Fills a table of function pointers by looking up each export's name in a loaded library,
 * carrying on past absent names so that one call reports them all.
 */
#include "tools/common/mapper_api.h"

#include <type_traits>

namespace kmtools {

namespace {

// DWORD is unsigned long on Windows and unsigned int elsewhere; the
// decorated name spells which.
std::string EnumMappingListName(const std::string& decoratedClass)
{
    const std::string dword = std::is_same_v<DWORD, unsigned long> ? "m" : "j";
    // The class name comes with its length in front: "14CKeyMapManager" with "j" gives
    // _ZN14CKeyMapManager15EnumMappingListEPFiP12tagKBMapInfojEj.
    return "_ZN" + decoratedClass + "15EnumMappingListEPFiP12tagKBMapInfo" + dword + "E" + dword;
}

template <typename Function>
void BindOne(const LoadedLibrary& library, const std::string& name, Function& function,
             std::vector<std::string>& missing)
{
    // The pointer type is deduced from the member and the address is simply cast to it, so the
    // member's declaration must match the export. An absent name leaves the member null.
    function = library.Bind<Function>(name.c_str());
    if (function == nullptr) {
        missing.push_back(name);
    }
}

}  // namespace

std::vector<std::string> MapperApi::Bind(const LoadedLibrary& library)
{
    std::vector<std::string> missing;
    BindOne(library, "InitMapper", InitMapper, missing);
    BindOne(library, "RemoveMapper", RemoveMapper, missing);
    BindOne(library, "UnregisterMapper", UnregisterMapper, missing);
    BindOne(library, "XReadSetting", XReadSetting, missing);
    BindOne(library, "MapperCacheUserProfile", MapperCacheUserProfile, missing);
    BindOne(library, "MapperUserProfileTouched", MapperUserProfileTouched, missing);
    BindOne(library, EnumMappingListName("14CKeyMapManager"), EnumKeyboardMaps, missing);
    BindOne(library, EnumMappingListName("17CJogKeyMapManager"), EnumJogMaps, missing);
    return missing;
}

}  // namespace kmtools
