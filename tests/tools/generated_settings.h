// Settings folders at scale, laid out as 'keymap init' leaves them, with a
// factory file and a user file of many modules: every module has keyboard
// sections (factory, user or both) of eight combinations with 0 to 20
// assignments each, every fourth one jog sections too, and both families a
// top layer. The same module count and seed give the same bytes everywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kmtest {

struct GeneratedEntry {
    unsigned modifier;  // modifier index
    unsigned key;       // virtual key, or the plain jog key code
    unsigned cmd;
    std::string owner;  // a layer's owner module, else empty
    bool factory;       // from the factory's list, else from the user's
};

struct GeneratedKeyMap {
    std::string name;
    // What the key mapper loads: per combination the user's list when its
    // count is not 0, else the factory's. No list names a key twice.
    std::vector<GeneratedEntry> loaded;
};

struct GeneratedSettings {
    std::vector<GeneratedKeyMap> keyboard;  // modules by name, then "TopLayer"
    std::vector<GeneratedKeyMap> jog;       // likewise
    std::uintmax_t bytes = 0;               // of both files together
};

// Writes "All users/Settings/Settings.ini" and "Users/USER/Settings/Settings.ini"
// below base, replacing what is there, and gives what they hold.
GeneratedSettings WriteGeneratedSettings(const std::filesystem::path& base, const std::string& user, int modules,
                                         unsigned seed = 1);

}  // namespace kmtest
