/*
 * Holds a dynamic library loaded with dlopen for as long as its object lives, and finds the key
 * mapper library from the running program's own place. A failed load does not throw: the handle
 * stays null, m_error keeps the reason, and Symbol then answers null.
 */
#include "tools/common/library_loader.h"

#include <dlfcn.h>

namespace kmtools {

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path)
{
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        // dlerror clears its message once read, so it is asked a single time and may itself answer
        // null.
        const char* reason = dlerror();
        m_error = reason != nullptr ? reason : "dlopen failed";
    }
}

LoadedLibrary::~LoadedLibrary()
{
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

void* LoadedLibrary::Symbol(const char* name) const
{
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

const char* KeymapperFileName() { return "libkeymapper.so"; }

std::filesystem::path KeymapperPath()
{
    const std::filesystem::path beside = ProgramFolder() / KeymapperFileName();
    std::error_code error;
    if (std::filesystem::exists(beside, error)) {
        return beside;
    }
    // An installed tree holds the library under its interface number.
    return ProgramFolder().parent_path() / KM_INSTALL_LIBDIR / "libkeymapper.so.0";
}

std::optional<std::string> LibraryFileVersion(const std::filesystem::path& library)
{
    std::error_code error;
    // Links are resolved first, because the real file's name carries the version: a link
    // libkeymapper.so to libkeymapper.so.1.2.3 gives 1.2.3.
    const std::string name = std::filesystem::canonical(library, error).filename().string();
    const std::size_t suffix = name.find(".so.");
    if (error || suffix == std::string::npos) {
        return std::nullopt;
    }
    const std::string version = name.substr(suffix + 4);
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    return version;
}

std::filesystem::path ProgramFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

}  // namespace kmtools
