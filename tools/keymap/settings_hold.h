// The hold over the user's settings file that makes one edit of the tool (its
// load, change, save and confirming load) a single step that no other
// program's locked writes come between; two edits of the tool never lose
// each other's changes. Taken before the key mapper loads anything, given up
// when the hold ends.
#pragma once

#include <optional>
#include <string>

#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

class SettingsHold {
public:
    // Holds the lock of the current user's settings file, which the reference
    // host's session must already name; waits as long as the store waits for
    // another program's lock. Nothing, with the problem and its fix in error,
    // when the lock cannot be had.
    static std::optional<SettingsHold> Take(const SettingsFolder& folder, std::string& error);

    SettingsHold(SettingsHold&& other) noexcept;
    SettingsHold& operator=(SettingsHold&&) = delete;
    SettingsHold(const SettingsHold&) = delete;
    SettingsHold& operator=(const SettingsHold&) = delete;
    ~SettingsHold();

private:
    SettingsHold() = default;
    bool m_held = true;
};

}  // namespace keymap_tool
