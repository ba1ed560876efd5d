#include "refhost/string_tables.h"

namespace refhost {

// Shared objects carry no string resources here; modules register tables.
const WCHAR* LoadSystemString(HINSTANCE /*module*/, DWORD /*nID*/)
{
    return nullptr;
}

}  // namespace refhost
