// The host's session: the current user's folder as the host set it.
#include "host/session.h"

#include <mutex>
#include <set>

#include "refhost/boundary.h"
#include "refhost/wide_string.h"

namespace {

std::mutex g_sessionMutex;
// Callers keep the pointer that GetCurrentUserPath hands out while another
// thread may switch the user, so no folder ever set is freed: the set holds
// each one once, for the life of the process.
std::set<refhost::WideString> g_userPaths;
const WCHAR* g_currentUserPath = nullptr;

}  // namespace

const WCHAR* CSessionManager::GetCurrentUserPath()
{
    return refhost::CallGuarded<const WCHAR*>(nullptr, []() -> const WCHAR* {
        const std::lock_guard lock(g_sessionMutex);
        return g_currentUserPath;
    });
}

void CSessionManager::SetCurrentUserPath(const WCHAR* pszFolder)
{
    refhost::CallGuarded([&] {
        const std::lock_guard lock(g_sessionMutex);
        g_currentUserPath = pszFolder != nullptr ? g_userPaths.emplace(pszFolder).first->c_str() : nullptr;
    });
}
