// The host's class library: the current resource module and the modules'
// string tables.
#include "host/class_library.h"

#include <atomic>

#include "refhost/boundary.h"
#include "refhost/string_tables.h"

namespace {

std::atomic<HINSTANCE> g_currentResource{nullptr};

}  // namespace

extern "C" {

HINSTANCE XGetResourceHandle(void)
{
    return g_currentResource.load();
}

HINSTANCE XSetResourceHandle(HINSTANCE hResource)
{
    // The swap is one atomic step, so each caller gets exactly the handle that its own replaced
    // and can put it back later.
    return g_currentResource.exchange(hResource);
}

int XRegisterStringTable(HINSTANCE hModule, const XStringTableEntry* pEntries, UINT nCount)
{
    if (!hModule || !pEntries) {
        return 0;
    }
    // An exception from Register becomes 0, the same result as for a null module or table; nCount
    // is passed on as given, zero included.
    return refhost::CallGuarded(0, [&] {
        refhost::StringTables::Instance().Register(hModule, pEntries, nCount);
        return 1;
    });
}

void XUnregisterStringTable(HINSTANCE hModule)
{
    refhost::CallGuarded([&] { refhost::StringTables::Instance().Unregister(hModule); });
}

}  // extern "C"
