// The host's session: the current user's folder as the host set it.
#include "host/session.h"

#include <mutex>
#include <optional>

#include "refhost/boundary.h"
#include "refhost/wide_string.h"

namespace {

std::mutex g_sessionMutex;
std::optional<refhost::WideString> g_currentUserPath;

}  // namespace

const WCHAR* CSessionManager::GetCurrentUserPath()
{
    return refhost::CallGuarded<const WCHAR*>(nullptr, []() -> const WCHAR* {
        const std::lock_guard lock(g_sessionMutex);
        return g_currentUserPath ? g_currentUserPath->c_str() : nullptr;
    });
}

void CSessionManager::SetCurrentUserPath(const WCHAR* pszFolder)
{
    refhost::CallGuarded([&] {
        std::optional<refhost::WideString> folder;
        if (pszFolder) {
            folder.emplace(pszFolder);
        }
        const std::lock_guard lock(g_sessionMutex);
        g_currentUserPath = std::move(folder);
    });
}
