#include "refhost/string_tables.h"

#include <mutex>
#include <set>
#include <string>

namespace refhost {
namespace {

// The resource's text is not terminated, so every text handed out is a
// terminated copy. The copies are kept for the life of the process (one per
// distinct text), so a caller on any thread may read its pointer at leisure.
const WCHAR* KeepText(const WCHAR* text, int length)
{
    static std::mutex mutex;
    static std::set<std::basic_string<WCHAR>> texts;
    const std::lock_guard lock(mutex);
    return texts.emplace(text, static_cast<std::size_t>(length)).first->c_str();
}

// LoadStringW would read a stray handle as a module's headers; only a handle
// that is the base of a loaded module is looked at.
bool IsLoadedModule(HINSTANCE module)
{
    HMODULE found = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    return GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(module), &found) && found == module;
}

}  // namespace

const WCHAR* LoadSystemString(HINSTANCE module, DWORD nID)
{
    if (!module || nID > 0xFFFF || !IsLoadedModule(module)) {
        return nullptr;
    }
    // With a capacity of 0, LoadStringW gives a read-only pointer into the
    // resource and the text's length.
    const WCHAR* text = nullptr;
    const int length = LoadStringW(module, static_cast<UINT>(nID), reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? KeepText(text, length) : nullptr;
}

}  // namespace refhost
