// The key mapper's string table as the class library registers it, for hosts
// on systems without string-table resources.
#pragma once

#include "host/class_library.h"

namespace resources {

const XStringTableEntry* LibraryStringTable() noexcept;
UINT LibraryStringTableSize() noexcept;

}  // namespace resources
