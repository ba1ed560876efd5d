/*
 * Builds the store's state and its files on demand.
 */
#include "refhost/settings/store_state.h"

namespace refhost::settings {

SettingsFile& StoreState::FileIn(const WideString& folder)
{
    // Map nodes stay put, so the pointers in recent remain valid.
    return files.try_emplace(folder, folder).first->second;
}

StoreState& TheStoreState()
{
    static StoreState state;
    return state;
}

}  // namespace refhost::settings
