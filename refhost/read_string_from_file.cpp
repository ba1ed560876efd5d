// ReadStringFromFileA: a whole settings file as one text on the process heap.
#include <algorithm>

#include "host/utility_library.h"
#include "refhost/boundary.h"
#include "refhost/file_system.h"

extern "C" {

// The code page is the caller's knowledge of the bytes; they are delivered
// unchanged, so nothing is converted.
char* ReadStringFromFileA(const WCHAR* pszPath, UINT /*nCodePage*/)
{
    if (!pszPath) {
        return nullptr;
    }
    return refhost::CallGuarded<char*>(nullptr, [&]() -> char* {
        const std::optional<std::string> bytes = refhost::ReadWholeFile(pszPath);
        if (!bytes) {
            return nullptr;
        }
        auto* const text = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, bytes->size() + 1));
        if (text) {
            std::copy(bytes->begin(), bytes->end(), text);
            text[bytes->size()] = 0;
        }
        return text;
    });
}

}  // extern "C"
