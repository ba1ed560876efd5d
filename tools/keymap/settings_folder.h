// One installation's settings folder: the base folder with the factory
// assignments in "All users/Settings/Settings.ini", and each user's own
// assignments in "Users/NAME/Settings/Settings.ini" below it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/utf8_text.h"
#include "tools/keymap/ini_file.h"

namespace keymap_tool {

struct SettingsFolder {
    std::filesystem::path base;
    std::string user;  // UTF-8

    std::filesystem::path FactoryFile() const { return base / "All users" / "Settings" / "Settings.ini"; }
    std::filesystem::path UserFolder() const { return base / "Users" / kmtools::PathFromUtf8(user); }
    std::filesystem::path UserFile() const { return UserFolder() / "Settings" / "Settings.ini"; }
};

// Both settings files of a folder as one command finds them.
struct StoredFiles {
    IniFile factory;
    IniFile user;
};

// Lays out a new folder from the sample factory settings; false, with the
// problem and its fix in error, when the folder already holds settings or
// cannot be written.
bool InitFolder(const SettingsFolder& folder, const std::filesystem::path& sample, std::string& error);

// The modules that the sections of both files name for a family ("KEYBOARD"
// or "JOG"), sorted, without the global layers.
std::vector<std::string> DiscoverModules(const StoredFiles& files, const std::string& family);
// The same from the texts of both files.
std::vector<std::string> DiscoverModules(std::string_view factoryText, std::string_view userText,
                                         const std::string& family);

}  // namespace keymap_tool
