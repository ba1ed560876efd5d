/*
 * Formats the managers' trace lines, each call writing one complete line ended by a carriage
 * return and line feed.
 */
#include "keyboard/manager_trace.h"

#include "host/utility_library.h"

namespace keyboard {

namespace {

constexpr UINT kTraceChannel = 10;
constexpr UINT kTraceLevel = 2;

}  // namespace

void TraceRegisterModule(const WCHAR* pszName) noexcept
{
    // The name is an argument, never the format, so a percent sign in it starts no directive.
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

}  // namespace keyboard
