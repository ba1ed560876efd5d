#include "tools/common/library_loader.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/win32.h"

namespace kmtools {

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path)
{
    // By its full path, and the DLLs it imports from its own folder or the
    // system's, never from the current folder or PATH.
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(path, failed);
    if (failed) {
        m_error = "cannot make the path absolute: " + failed.message();
        return;
    }
    m_handle = LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (m_handle == nullptr) {
        m_error = "LoadLibraryExW failed with error " + std::to_string(GetLastError());
    }
}

LoadedLibrary::~LoadedLibrary()
{
    if (m_handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(m_handle));
    }
}

void* LoadedLibrary::Symbol(const char* name) const
{
    if (m_handle == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

const char* KeymapperFileName() { return "keymapper.dll"; }

// Windows installs a program's DLLs beside it.
std::filesystem::path KeymapperPath() { return ProgramFolder() / KeymapperFileName(); }

std::optional<std::string> LibraryFileVersion(const std::filesystem::path& library)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(library.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The root block, named by a single backslash, is the fixed version record. The pointer
    // returned for it points into data, so data must outlive its use.
    if (!GetFileVersionInfoW(library.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof *info) {
        return std::nullopt;
    }
    // Each half of a DWORD is one part of the version, and the fourth part is left out: 0x00010002
    // and 0x00030004 give 1.2.3.
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS));
}

std::filesystem::path ProgramFolder()
{
    // A path longer than the buffer comes back cut; grow until it fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A cut path reports a length equal to the buffer's size, so only a smaller length proves
        // that the whole path arrived.
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kmtools
