// The host's class library as far as its modules see it: the current resource
// module, through which XGetString finds a module's strings, and the string
// tables that modules register with it.
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

struct XStringTableEntry {
    DWORD nID;
    const WCHAR* pszText;
};

extern "C" {

// The module whose resources are current.
KMHOST_API HINSTANCE XGetResourceHandle(void);

// Makes hResource current and returns the module that was current before.
KMHOST_API HINSTANCE XSetResourceHandle(HINSTANCE hResource);

// Registers the string table of module hModule, so that XGetString(hModule, id)
// finds its strings where the system offers no resources of its own. The table
// must stay valid until it is unregistered. Non-zero on success.
KMHOST_API int XRegisterStringTable(HINSTANCE hModule, const XStringTableEntry* pEntries, UINT nCount);

// Forgets the string table of hModule.
KMHOST_API void XUnregisterStringTable(HINSTANCE hModule);

}  // extern "C"

// Makes a module current for the lifetime of the object and then restores the
// module that was current before.
class CResourceScope {
public:
    explicit CResourceScope(HINSTANCE hResource) : m_hPrevious(XSetResourceHandle(hResource)) {}
    ~CResourceScope() { XSetResourceHandle(m_hPrevious); }
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    HINSTANCE m_hPrevious;
};
