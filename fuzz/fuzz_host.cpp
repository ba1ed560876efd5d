#include "fuzz/fuzz_host.h"

#include <algorithm>

#include "host/session.h"
#include "host/settings_store.h"
#include "refhost/reference_host.h"
#include "settings/settings_reader.h"

namespace kmfuzz {

namespace {

constexpr const WCHAR* kUserFolder = TEXT("/fuzz/user");
constexpr const WCHAR* kBaseFolder = TEXT("/fuzz/base");

struct FuzzHost {
    FuzzHost()
    {
        CSessionManager::SetCurrentUserPath(kUserFolder);
        CSiteManager::SetBasePath(kBaseFolder);
        record.cbSize = sizeof record;
        record.dwVersion = KQMAIN_VERSION;
        const std::basic_string_view<WCHAR> base(kBaseFolder);
        std::copy(base.begin(), base.end(), record.szBasePath);
        g_pMain = &record;
    }

    tagKQMain record{};
    CKeyMapManager manager{&record};
};

FuzzHost& Host()
{
    static FuzzHost host;
    return host;
}

}  // namespace

WidePath SettingsFileOf(DWORD scope)
{
    const WidePath folder = scope == kAllUsersScope ? WidePath(kBaseFolder) + TEXT("/All users") : kUserFolder;
    return folder + TEXT("/Settings/Settings.ini");
}

void SetSettingsFile(DWORD scope, std::optional<std::string_view> bytes)
{
    if (bytes) {
        PutMemoryFile(SettingsFileOf(scope), *bytes);
    } else {
        RemoveMemoryFile(SettingsFileOf(scope));
    }
}

std::optional<std::string> SettingsFileBytes(DWORD scope)
{
    return GetMemoryFile(SettingsFileOf(scope));
}

void StartInput()
{
    FuzzHost& host = Host();
    host.manager.UnregisterAll();
    MapperCacheUserProfile(0);
    RefHost_Reset();
    ClearMemoryFiles();
    g_pMain = &host.record;
    host.record.dwSettingsTick = 0;
}

void FinishInput()
{
    Host().manager.UnregisterAll();
    MapperCacheUserProfile(0);
    ClearMemoryFiles();
    // The store keeps a parsed copy of each file it read; one more read of
    // each scope, now that there are no files, leaves it holding nothing.
    // Each input then frees what it allocated, and libFuzzer's leak check
    // (which runs whenever an input's allocations and frees differ) stays idle.
    for (const DWORD scope : {kUserScope, kAllUsersScope}) {
        DWORD number = 0;
        CSiteManager::ReadSetting(scope, 0, nullptr, TEXT("S"), TEXT("N"), SETTINGS_KIND_NUMBER, &number, sizeof number,
                                  nullptr, 0);
    }
}

tagKQMain& HostRecord()
{
    return Host().record;
}

CKeyMapManager& KeyboardManager()
{
    return Host().manager;
}

}  // namespace kmfuzz
