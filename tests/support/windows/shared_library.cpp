/*
 * Wraps LoadLibraryW, GetProcAddress and FreeLibrary; a failed load leaves a null handle, which
 * Symbol and the destructor check, and the error number in m_error.
 */
#include "tests/support/shared_library.h"

#include "platform/win32.h"

namespace kmtest {

namespace {

// Each char becomes one wchar_t, which gives the right name only for ASCII.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

// A bare file name makes Windows look in the program's own folder first.
SharedLibrary::SharedLibrary(const std::string& fileName)
{
    m_handle = LoadLibraryW(Widen(fileName).c_str());
    if (m_handle == nullptr) {
        m_error = "LoadLibraryW failed with error " + std::to_string(GetLastError());
    }
}

SharedLibrary::~SharedLibrary()
{
    if (m_handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(m_handle));
    }
}

void* SharedLibrary::Symbol(const char* name) const
{
    if (m_handle == nullptr) {
        return nullptr;
    }
    // GetProcAddress returns a function pointer, so the cast is needed for void*.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

const char* KeymapperFileName() { return "keymapper.dll"; }

}  // namespace kmtest
