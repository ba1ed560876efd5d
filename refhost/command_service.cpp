// The host's command service and the reference host's controls for it, over
// the process's command registry, and the reset of every control.
#include "host/command_service.h"

#include "refhost/boundary.h"
#include "refhost/command_registry.h"
#include "refhost/reference_host.h"

using refhost::CallGuarded;
using refhost::CommandRegistry;

extern "C" {

int PILOT_IsCommandChecked(const WCHAR* pszModule, UINT nCmd)
{
    if (!pszModule) {
        return 0;
    }
    return CallGuarded(0, [&] { return CommandRegistry::Instance().IsChecked(pszModule, nCmd) ? 1 : 0; });
}

int PILOT_FireCommand(const WCHAR* pszModule, UINT nCmd, LONG lToggle, int nReserved, MSG* pMsg)
{
    if (!pszModule) {
        return 0;
    }
    return CallGuarded(0, [&] {
        return CommandRegistry::Instance().Fire(pszModule, nCmd, lToggle, nReserved, pMsg);
    });
}

// Success only when a name was delivered: an empty one tells the caller that
// no module has the focus, also when the buffer holds nothing but the terminator.
int PILOT_GetFocusModuleName(WCHAR* pszBuffer, UINT nCapacity)
{
    if (!pszBuffer || nCapacity == 0) {
        return 0;
    }
    pszBuffer[0] = 0;
    return CallGuarded(0, [&] {
        return CommandRegistry::Instance().CopyFocus(pszBuffer, nCapacity) > 0 ? 1 : 0;
    });
}

void RefHost_SetCommandHandler(RefHostCommandHandler pfnHandler, void* pContext)
{
    CallGuarded([&] { CommandRegistry::Instance().SetHandler(pfnHandler, pContext); });
}

void RefHost_SetCommandChecked(const WCHAR* pszModule, UINT nCmd, BOOL bChecked)
{
    if (!pszModule) {
        return;
    }
    CallGuarded([&] { CommandRegistry::Instance().SetChecked(pszModule, nCmd, bChecked != FALSE); });
}

void RefHost_SetFocusModule(const WCHAR* pszModule)
{
    CallGuarded([&] {
        CommandRegistry::Instance().SetFocus(pszModule ? CommandRegistry::WideView(pszModule) : CommandRegistry::WideView());
    });
}

void RefHost_Reset(void)
{
    CallGuarded([] { CommandRegistry::Instance().Reset(); });
    RefHost_SetTraceSink(nullptr, nullptr);
}

}  // extern "C"
