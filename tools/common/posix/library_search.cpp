#include "tools/common/library_search.h"

namespace kmtools {

// The dynamic loader searches neither the current folder nor PATH; the
// programs find the key mapper and the host's services by their run path.
bool LoadLibrariesFromProgramFolder(ImportedLibraries, std::string&) { return true; }

}  // namespace kmtools
