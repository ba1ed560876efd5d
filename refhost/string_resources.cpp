// XGetString: a module's string from the system's resources, else from the
// table the module registered.
#include "host/utility_library.h"
#include "refhost/boundary.h"
#include "refhost/string_tables.h"

extern "C" {

const WCHAR* XGetString(HINSTANCE hResource, DWORD nID)
{
    if (!hResource) {
        return nullptr;
    }
    return refhost::CallGuarded<const WCHAR*>(nullptr, [&] {
        const WCHAR* const text = refhost::LoadSystemString(hResource, nID);
        return text ? text : refhost::StringTables::Instance().Find(hResource, nID);
    });
}

}  // extern "C"
