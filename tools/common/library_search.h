// Where a program of ours takes its libraries from. On Windows the loader
// would otherwise also search the current folder and PATH, where anyone may
// leave a DLL of the same name; our programs take theirs from their own
// folder and the system's only. Elsewhere the loader searches no such folder
// and this changes nothing.
#pragma once

#include <string>

namespace kmtools {

// The project's libraries that a program imports when it starts (delay-loaded
// on Windows, so that the program, not the loader, finds them).
enum class ImportedLibraries {
    None,          // a program that calls nothing of the host's services
    HostServices,  // kmhost: the programs that play the host
};

// Call first in main, before anything of the imported libraries. From then
// on the process loads libraries from its own folder and the system's only,
// and the imported ones are loaded from beside the program. False, with a
// message naming the library and the folder, when one is not there.
bool LoadLibrariesFromProgramFolder(ImportedLibraries imports, std::string& error);

}  // namespace kmtools
