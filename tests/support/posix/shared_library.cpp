/*
 * Wraps dlopen, dlsym and dlclose; the handle from the constructor serves Symbol until the
 * destructor closes it.
 */
#include "tests/support/shared_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace kmtest {

namespace {

std::filesystem::path ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& fileName)
{
    const std::string path = (ProgramFolder() / fileName).string();
    // RTLD_NOW makes an unresolved function fail the load here rather than at its first call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* reason = dlerror();
        m_error = reason != nullptr ? reason : "dlopen failed";
    }
}

SharedLibrary::~SharedLibrary()
{
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

void* SharedLibrary::Symbol(const char* name) const
{
    // dlsym on a null handle could search the program's own symbols instead.
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

const char* KeymapperFileName() { return "libkeymapper.so"; }

}  // namespace kmtest
