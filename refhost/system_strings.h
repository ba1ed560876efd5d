// String resources that the system itself keeps in a module's file.
#pragma once

#include "platform/win32.h"

namespace refhost {

// The terminated text of string resource nID of the module, or null when the
// module has no such resource (or the handle is no module). The text stays
// valid for the life of the process.
const WCHAR* LoadSystemString(HINSTANCE module, DWORD nID);

}  // namespace refhost
