// The store's file writer for the programs that play a host: keymap writes
// its exports, pages and backups with the same replacement as the settings.
#include "refhost/file_system.h"
#include "refhost/reference_host.h"

extern "C" BOOL RefHost_ReplaceFile(const WCHAR* pszPath, const char* pBytes, size_t nBytes,
                                    const WCHAR* pszPermissionsOf, DWORD dwFlags)
{
    if (pszPath == nullptr || (pBytes == nullptr && nBytes != 0)) {
        return FALSE;
    }
    try {
        const refhost::WideString permissionsOf = pszPermissionsOf != nullptr ? pszPermissionsOf : TEXT("");
        const refhost::Durability durability = (dwFlags & REFHOST_REPLACE_UNFLUSHED) != 0
                                                   ? refhost::Durability::Unflushed
                                                   : refhost::Durability::Flushed;
        return refhost::ReplaceFileAtomically(pszPath, std::string_view(pBytes, nBytes), permissionsOf, durability)
                   ? TRUE
                   : FALSE;
    } catch (...) {
        return FALSE;  // out of memory for the paths: nothing was written
    }
}
