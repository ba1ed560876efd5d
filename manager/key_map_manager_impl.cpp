// The parts of the shared manager code that do not depend on the family.
#include "host/utility_library.h"
#include "keymap/wide_text.h"
#include "manager/key_map_manager_impl_definition.h"

namespace manager::detail {

namespace {

// Shared by the trace helpers below; the table store's save messages pass the same two numbers.
constexpr UINT kTraceChannel = 10;
constexpr UINT kTraceLevel = 2;

}  // namespace

void TraceRegisterModule(const WCHAR* pszName) noexcept
{
    wPrintf(kTraceChannel, kTraceLevel, TEXT("Register Module %s\r\n"), pszName);
}

void TraceUnregisterModule(const WCHAR* pszName) noexcept
{
    wPrintf(kTraceChannel, kTraceLevel, TEXT("Unregister Module %s\r\n"), pszName);
}

void TraceUnregisterAll() noexcept
{
    wPrintf(kTraceChannel, kTraceLevel, TEXT("Unregister All Modules!!\r\n"));
}

// Both texts are copied into the record, so they stay readable even if the key map is removed
// while a callback still holds the record.
tagKBMapInfo DescribeKeyMap(const CBaseKeyMap& keyMap) noexcept
{
    tagKBMapInfo info{};
    info.dwFlags = keyMap.GetFlags();
    info.nID = keyMap.GetID();
    info.hInstance = keyMap.GetInstance();
    // The capacity is the array's length in characters, not bytes, which is what CopyNameToBuffer
    // counts in.
    keymap::CopyNameToBuffer(keyMap.GetTitle(), info.szTitle, KM_MODULE_NAME_CAPACITY);
    keymap::CopyNameToBuffer(keyMap.GetName(), info.szName, KM_MODULE_NAME_CAPACITY);
    return info;
}

}  // namespace manager::detail
