#include "tools/common/library_search.h"

#include <filesystem>
#include <system_error>

#include "platform/win32.h"
#include "tools/common/library_loader.h"
#include "tools/common/utf8_text.h"

namespace kmtools {

namespace {

constexpr DWORD kProgramAndSystemFolders = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

// Loads one of our DLLs from beside the program and keeps it for the life of
// the process: the delay-load helper then finds it loaded by its name.
bool LoadBesideProgram(const wchar_t* fileName, std::string& error)
{
    const std::filesystem::path folder = ProgramFolder();
    const std::filesystem::path library = folder / fileName;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(library, ignored)) {
        error = ToUtf8(fileName) + " is not beside the program in " + Utf8Path(folder) +
                "; the program loads its libraries from its own folder only";
        return false;
    }
    if (LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32) ==
        nullptr) {
        error = "cannot load " + Utf8Path(library) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool LoadLibrariesFromProgramFolder(ImportedLibraries imports, std::string& error)
{
    if (!SetDefaultDllDirectories(kProgramAndSystemFolders)) {
        error = "cannot keep the library search to the program's folder (error " + std::to_string(GetLastError()) +
                ")";
        return false;
    }
    return imports == ImportedLibraries::None || LoadBesideProgram(L"kmhost.dll", error);
}

}  // namespace kmtools
