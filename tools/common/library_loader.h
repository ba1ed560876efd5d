// Loads a shared library at run time by file name, from the running
// program's own folder, and finds its exports by name: the way a host binds
// the key mapper without linking anything of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kmtools {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::filesystem::path& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }

    // The address of an exported name, or null.
    void* Symbol(const char* name) const;

    template <typename Function>
    Function Bind(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The key mapper's file name on this system.
const char* KeymapperFileName();

// The key mapper that this program loads: the one beside it (the build tree,
// an installation on Windows), else the one installed in the library folder
// beside the program's folder.
std::filesystem::path KeymapperPath();

// The version ("0.1.0") that a library file carries: the version resource of
// a DLL, the name of the file a shared object's link leads to
// (libkeymapper.so.0.1.0); nothing when it carries none.
std::optional<std::string> LibraryFileVersion(const std::filesystem::path& library);

// The folder that holds the running program.
std::filesystem::path ProgramFolder();

}  // namespace kmtools
