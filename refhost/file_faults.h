// The file layer's seam for failure tests: a hook that the host program (a
// test) installs decides, call by call, whether a read or a replacement of a
// file goes ahead or fails as a failure on disk would.
#pragma once

#include "refhost/wide_string.h"

namespace refhost {

enum class FileCall {
    Read = 1,     // ReadWholeFile
    Replace = 2,  // ReplaceFileAtomically
};

// True when no hook is installed or the hook lets the call go ahead; false
// (with the last error ERROR_READ_FAULT or ERROR_WRITE_FAULT set) when the
// call is to fail before it touches the disk.
bool FileCallGoesAhead(FileCall call, const WideString& path);

}  // namespace refhost
