// The host's session: who is working, and where that user's files live.
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

class KMHOST_API CSessionManager {
public:
    // The current user's folder, or null while no user is set.
    static const WCHAR* GetCurrentUserPath();

    // Sets the current user's folder (null: no current user). The text is copied.
    static void SetCurrentUserPath(const WCHAR* pszFolder);
};
