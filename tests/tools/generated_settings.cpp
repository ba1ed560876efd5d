#include "tests/tools/generated_settings.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <utility>

namespace kmtest {

namespace {

constexpr const char* kStoredNames[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                        "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};
const std::vector<unsigned> kKeyboardModifiers = {0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<unsigned> kJogModifiers = {0, 1, 2, 4};  // jog codes carry only Shift and Ctrl
constexpr unsigned kMostPerList = 20;

std::string Hex(unsigned value, const char* format)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Both files as they grow, written out module by module.
struct Files {
    std::ofstream factory;
    std::ofstream user;
};

class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    // A number below n; mt19937's sequence is the same on every system,
    // which the standard's distributions do not promise.
    unsigned Below(unsigned n) { return static_cast<unsigned>(m_random() % n); }

    // count entries of one list, no key twice, keys drawn from the pool.
    std::vector<GeneratedEntry> List(unsigned modifier, unsigned count, std::vector<unsigned>& pool,
                                     const std::vector<std::string>& owners, bool factory)
    {
        std::vector<GeneratedEntry> entries;
        for (unsigned i = 0; i < count && i < pool.size(); ++i) {
            std::swap(pool[i], pool[i + Below(static_cast<unsigned>(pool.size()) - i)]);
            const std::string owner =
                owners.empty() ? std::string() : owners[Below(static_cast<unsigned>(owners.size()))];
            entries.push_back({modifier, pool[i], 1 + Below(0xFFFF), owner, factory});
        }
        return entries;
    }

private:
    std::mt19937 m_random;
};

void AppendList(std::string& text, unsigned modifier, const std::vector<GeneratedEntry>& entries)
{
    const std::string name = kStoredNames[modifier];
    text += name + "_DW=" + Hex(static_cast<unsigned>(entries.size()), "%X") + "\r\n";
    text += name + "_SZ=";
    for (const GeneratedEntry& entry : entries) {
        text += (entry.owner.empty() ? "" : entry.owner + " ") + Hex(entry.key, "%08X") + ":" +
                Hex(entry.cmd, "%08X") + ";";
    }
    text += "\r\n";
}

// How a module's sections come out: most have both, a few only one.
struct Presence {
    bool factory;
    bool user;
};

// One key map's sections in both files; what the key mapper loads from them.
GeneratedKeyMap WriteKeyMap(Generator& generator, Files& files, const std::string& family, const std::string& name,
                            Presence presence, const std::vector<unsigned>& modifiers, std::vector<unsigned>& pool,
                            const std::vector<std::string>& owners)
{
    std::string factory = "[" + family + "_FACTORY_" + name + "]\r\n";
    std::string user = "[" + family + "_" + name + "]\r\n";
    GeneratedKeyMap keyMap{name, {}};
    for (const unsigned modifier : modifiers) {
        std::vector<GeneratedEntry> loaded;
        if (presence.factory) {
            loaded = generator.List(modifier, generator.Below(kMostPerList + 1), pool, owners, true);
            AppendList(factory, modifier, loaded);
        }
        // The user's own list, a count of 0 or nothing: only the first
        // replaces the factory's list.
        const unsigned choice = presence.user ? generator.Below(3) : 2;
        if (choice == 0) {
            loaded = generator.List(modifier, 1 + generator.Below(kMostPerList), pool, owners, false);
            AppendList(user, modifier, loaded);
        } else if (choice == 1) {
            user += std::string(kStoredNames[modifier]) + "_DW=0\r\n";
        }
        keyMap.loaded.insert(keyMap.loaded.end(), loaded.begin(), loaded.end());
    }
    if (presence.factory) {
        files.factory << factory << "\r\n";
    }
    if (presence.user) {
        files.user << user << "\r\n";
    }
    return keyMap;
}

std::vector<unsigned> KeyboardKeys()
{
    std::vector<unsigned> keys;
    for (unsigned key = 0x08; key < 0xFF; ++key) {
        keys.push_back(key);
    }
    return keys;
}

// The wheel, the buttons and the ring's positions, and a few codes beyond
// the range of virtual keys.
std::vector<unsigned> JogKeys()
{
    std::vector<unsigned> keys;
    for (unsigned key = 0x01; key < 0x40; ++key) {
        keys.push_back(key);
    }
    for (unsigned key = 0x1200; key < 0x1208; ++key) {
        keys.push_back(key);
    }
    return keys;
}

std::string ModuleName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "Module%06d", index);
    return name;
}

}  // namespace

GeneratedSettings WriteGeneratedSettings(const std::filesystem::path& base, const std::string& user, int modules,
                                         unsigned seed)
{
    const std::filesystem::path factoryFile = base / "All users" / "Settings" / "Settings.ini";
    const std::filesystem::path userFile = base / "Users" / user / "Settings" / "Settings.ini";
    std::filesystem::create_directories(factoryFile.parent_path());
    std::filesystem::create_directories(userFile.parent_path());
    Files files{std::ofstream(factoryFile, std::ios::binary | std::ios::trunc),
                std::ofstream(userFile, std::ios::binary | std::ios::trunc)};
    files.factory << "; Factory assignments of " << modules << " generated modules.\r\n\r\n";

    Generator generator(seed);
    std::vector<unsigned> keyboardKeys = KeyboardKeys();
    std::vector<unsigned> jogKeys = JogKeys();
    std::vector<std::string> names;
    for (int index = 0; index < modules; ++index) {
        names.push_back(ModuleName(index));
    }
    GeneratedSettings settings;
    for (int index = 0; index < modules; ++index) {
        // Every 50th module is the user's alone, every 3rd other one the factory's.
        const bool factory = index % 50 != 49;
        const Presence presence{factory, !factory || index % 3 != 2};
        settings.keyboard.push_back(WriteKeyMap(generator, files, "KEYBOARD", names[static_cast<std::size_t>(index)],
                                                presence, kKeyboardModifiers, keyboardKeys, {}));
        if (index % 4 == 0) {
            settings.jog.push_back(WriteKeyMap(generator, files, "JOG", names[static_cast<std::size_t>(index)],
                                               presence, kJogModifiers, jogKeys, {}));
        }
    }
    if (modules > 0) {
        settings.keyboard.push_back(WriteKeyMap(generator, files, "KEYBOARD", "TopLayer", {true, true},
                                                kKeyboardModifiers, keyboardKeys, names));
        settings.jog.push_back(
            WriteKeyMap(generator, files, "JOG", "TopLayer", {true, false}, kJogModifiers, jogKeys, names));
    }
    files.factory.close();
    files.user.close();
    settings.bytes = std::filesystem::file_size(factoryFile) + std::filesystem::file_size(userFile);
    return settings;
}

}  // namespace kmtest
