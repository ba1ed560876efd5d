/*
 * Ties the settings store's lock on the current user's file to the life of an object. Take gives
 * out a hold only after the lock succeeded, and the destructor of the last object it was moved to
 * unlocks.
 */
#include "tools/keymap/settings_hold.h"

#include "host/settings_store.h"
#include "tools/common/utf8_text.h"

namespace keymap_tool {

std::optional<SettingsHold> SettingsHold::Take(const SettingsFolder& folder, std::string& error)
{
    if (CSiteManager::LockSettings(SETTINGS_SCOPE_CURRENT_USER) != 0) {
        return SettingsHold();
    }
    const std::string lockFile = kmtools::Utf8Path(folder.UserFile()) + ".lock";
    if (GetLastError() == ERROR_TIMEOUT) {
        error = "the settings are locked by another program, which holds " + lockFile +
                "; try again once it has saved, or close it";
    } else {
        error = "cannot lock the user's settings with " + lockFile +
                "; make sure the user's settings folder can be written";
    }
    return std::nullopt;
}

// The source gives up its claim, so the lock is released once, not also when a moved-from
// temporary dies.
SettingsHold::SettingsHold(SettingsHold&& other) noexcept : m_held(other.m_held) { other.m_held = false; }

SettingsHold::~SettingsHold()
{
    if (m_held) {
        CSiteManager::UnlockSettings(SETTINGS_SCOPE_CURRENT_USER);
    }
}

}  // namespace keymap_tool
