// The user's settings file as it was before each of the last few imports,
// kept beside it: number 1, the newest, is "Settings.ini.backup" (the name a
// single backup always had), older ones "Settings.ini.backup.2" to ".5". A
// backup's date is the time its file was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

constexpr int kKeptBackups = 5;

struct SettingsBackup {
    int number;  // 1 the newest
    std::filesystem::path file;
    std::string date;  // UTC, "2027-01-03T11:49:50Z"
    std::uintmax_t size;
};

std::filesystem::path BackupFile(const SettingsFolder& folder, int number);

// The backups there are, newest first.
std::vector<SettingsBackup> ListBackups(const SettingsFolder& folder);

// Keeps bytes as backup 1; the others move one number on, the oldest to
// number kKeptBackups + 1, which the list leaves out and which goes only with
// ForgetOldestBackup (or the next KeepBackup), so that a failed import can
// take its backup out again and leave the list as it was. False when a file
// could not be written or moved.
bool KeepBackup(const SettingsFolder& folder, const std::string& bytes);

// Removes the backup that KeepBackup moved past the last number.
void ForgetOldestBackup(const SettingsFolder& folder);

// Takes backup number out of the list: the older ones move one number down.
// False when a file could not be moved.
bool DropBackup(const SettingsFolder& folder, int number);

}  // namespace keymap_tool
