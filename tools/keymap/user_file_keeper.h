// The user's settings file as an edit found it, so that an edit that fails
// leaves no trace: the file put back byte for byte, or, for a user who had
// no file, no file and none of the folders that the edit made for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

class UserFileKeeper {
public:
    // Notes which of the folders down to the user's file are missing and
    // whether the lock file is there, before the settings hold makes them.
    static UserFileKeeper BeforeHold(const SettingsFolder& folder);

    // Keeps the file's bytes; called under the settings hold, before the key
    // maps load, so that no locked writer changes them afterwards.
    void KeepBytes();

    // Puts the file back as KeepBytes found it, under the hold; a file that
    // holds those bytes already is not written. False, with the problem in
    // error, when it could not be put back.
    bool PutBack(std::string& error);

    // After the hold has ended, once PutBack ran: removes the lock file and
    // the folders that the hold made for a user who had no file, as long as
    // nothing else is in them.
    void RemoveWhatTheHoldMade() const;

private:
    explicit UserFileKeeper(const SettingsFolder& folder);

    std::filesystem::path m_file;
    std::vector<std::filesystem::path> m_missingFolders;  // deepest first
    bool m_lockFileExisted = false;
    std::optional<std::string> m_bytes;  // nothing: no file, or one that could not be read
    bool m_existed = false;
    bool m_kept = false;
    bool m_putBack = false;
};

}  // namespace keymap_tool
