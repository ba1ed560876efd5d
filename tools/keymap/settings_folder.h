// One installation's settings folder: the base folder with the factory
// assignments in "All users/Settings/Settings.ini", and each user's own
// assignments in "Users/NAME/Settings/Settings.ini" below it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/common/wide_text.h"

namespace keymap_tool {

struct SettingsFolder {
    std::filesystem::path base;
    std::string user;  // UTF-8

    std::filesystem::path FactoryFile() const { return base / "All users" / "Settings" / "Settings.ini"; }
    std::filesystem::path UserFolder() const { return base / "Users" / kmtools::PathFromUtf8(user); }
    std::filesystem::path UserFile() const { return UserFolder() / "Settings" / "Settings.ini"; }
};

// The lines of an INI file by section; each value as "NAME=VALUE" text.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
IniSections ReadIni(const std::filesystem::path& file);

// Both settings files of a folder as one command finds them.
struct StoredFiles {
    IniSections factory;
    IniSections user;
};
StoredFiles ReadStoredFiles(const SettingsFolder& folder);

// Lays out a new folder from the sample factory settings; false, with the
// problem and its fix in error, when the folder already holds settings or
// cannot be written.
bool InitFolder(const SettingsFolder& folder, const std::filesystem::path& sample, std::string& error);

// The modules that the sections of both files name for a family ("KEYBOARD"
// or "JOG"), sorted, without the global layers.
std::vector<std::string> DiscoverModules(const StoredFiles& files, const std::string& family);

}  // namespace keymap_tool
