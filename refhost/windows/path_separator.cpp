/*
 * Supplies the Windows path separator, a single backslash, as a WCHAR.
 */
#include "refhost/path_separator.h"

namespace refhost {

WCHAR PathSeparator()
{
    return '\\';
}

}  // namespace refhost
