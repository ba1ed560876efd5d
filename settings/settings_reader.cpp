/*
 * Tries each setting read on the in-memory profile cache first and passes it to the settings store
 * when the cache is off or declines. The exported functions share one cache and the host record
 * g_pMain, which may still be null.
 */
#include "settings/settings_reader.h"

#include "host/settings_store.h"
#include "host/utility_library.h"
#include "settings/profile_cache.h"

tagKQMain* g_pMain = nullptr;

namespace {

// Constant-initialised, so that it is ready before any other library's start-up code runs.
constinit settings::ProfileCache s_profileCache;

void TraceCacheCleared() noexcept
{
    try {
        wPrintf(10, 5, TEXT("ClearMapperCache\r\n"));
    } catch (...) {
        // A trace sink's failure must not keep the copies alive.
    }
}

void ClearProfileCache() noexcept
{
    // Asked before Clear, which leaves nothing to tell whether copies were held.
    if (s_profileCache.HoldsText()) {
        TraceCacheCleared();
    }
    s_profileCache.Clear();
    if (g_pMain != nullptr) {
        g_pMain->dwSettingsTick = 0;
    }
}

}  // namespace

namespace settings {

ProfileCache& TheProfileCache() noexcept
{
    return s_profileCache;
}

void StampSettingsTick() noexcept
{
    if (g_pMain != nullptr) {
        g_pMain->dwSettingsTick = GetTickCount();
    }
}

}  // namespace settings

extern "C" {

LONG XReadSetting(DWORD scope, DWORD storeFlags, const WCHAR* location, const WCHAR* section,
                  const WCHAR* valueName, DWORD kind, void* buffer, DWORD bufferSize)
{
    try {
        if (s_profileCache.IsOn()) {
            settings::StampSettingsTick();
            const settings::SettingsRead read{scope, section, valueName, kind, buffer, bufferSize};
            // An answer of 0 is final and returns here; only an empty optional falls through to
            // the store.
            if (const auto answer = s_profileCache.Answer(read, g_pMain)) {
                return *answer;
            }
        }
        return CSiteManager::ReadSetting(scope, storeFlags, location, section, valueName, kind, buffer,
                                         bufferSize, nullptr, 0);
    } catch (...) {
        // No exception may cross the C interface, so a failure reads as 0, like a missing value.
        return 0;
    }
}

void MapperCacheUserProfile(int enable)
{
    // Enabling a cache that is already on also drops its copies, so later reads load the files
    // afresh.
    ClearProfileCache();
    s_profileCache.SetSwitch(enable);
}

void MapperUserProfileTouched(void)
{
    ClearProfileCache();
}

}  // extern "C"
