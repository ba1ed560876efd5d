/*
 * Flattens a key map's identity into a fixed-size record holding its own copies of both texts, so
 * they stay readable after the key map is deleted.
 */
#include "keyboard/map_info_record.h"

#include "keymap/wide_text.h"

namespace keyboard {

tagKBMapInfo DescribeKeyMap(const CBaseKeyMap& keyMap) noexcept
{
    tagKBMapInfo info{};
    info.dwFlags = keyMap.GetFlags();
    info.nID = keyMap.GetID();
    info.hInstance = keyMap.GetInstance();
    keymap::CopyNameToBuffer(keyMap.GetTitle(), info.szTitle, KM_MODULE_NAME_CAPACITY);
    keymap::CopyNameToBuffer(keyMap.GetName(), info.szName, KM_MODULE_NAME_CAPACITY);
    return info;
}

}  // namespace keyboard
