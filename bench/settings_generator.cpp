#include "bench/settings_generator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "stored_format/hex_numbers.h"

namespace kmbench {

namespace {

const char* const kModifierNames[8] = {"NONE",      "SHIFT",     "CTRL",    "ALT",
                                       "SHIFTCTRL", "SHIFTALT",  "CTRLALT", "SHIFTCTRLALT"};

// SplitMix64: the same sequence from the same seed with every compiler and
// standard library, which the standard's distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // A number from low to high, both included.
    std::uint32_t Between(std::uint32_t low, std::uint32_t high)
    {
        // Widening to 64 bits before adding 1 keeps the full 32-bit range from wrapping to a
        // modulus of 0. low must not exceed high. Between(1, 0xFFFF) takes the remainder by 65535,
        // 0 to 65534, and adds 1.
        return low + static_cast<std::uint32_t>(Next() % (static_cast<std::uint64_t>(high - low) + 1));
    }

private:
    std::uint64_t m_state;
};

std::vector<std::uint32_t> MakeKeyPool()
{
    // Plain keys only: no modifier keys, no input-method keys, and not the
    // key that a Japanese system keeps free (0xC0, scan code 0x29 on US layouts).
    std::vector<std::uint32_t> pool = {0x08, 0x09, 0x0D, 0x1B, 0x20, 0x21, 0x22, 0x23,
                                       0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E};
    for (std::uint32_t key = 0x30; key <= 0x39; ++key) pool.push_back(key);
    for (std::uint32_t key = 0x41; key <= 0x5A; ++key) pool.push_back(key);
    for (std::uint32_t key = 0x60; key <= 0x6F; ++key) pool.push_back(key);
    for (std::uint32_t key = 0x70; key <= 0x87; ++key) pool.push_back(key);
    for (std::uint32_t key : {0xBAu, 0xBBu, 0xBCu, 0xBDu, 0xBEu, 0xBFu, 0xDBu, 0xDCu, 0xDDu, 0xDEu}) {
        pool.push_back(key);
    }
    return pool;
}

// count distinct keys from the pool with random commands.
std::vector<Assignment> RandomTable(Random& random, unsigned count, const std::vector<std::string>* owners)
{
    // A copy, since the shuffle below reorders it and the shared pool must stay as it is.
    std::vector<std::uint32_t> keys = KeyPool();
    std::vector<Assignment> table;
    for (unsigned i = 0; i < count; ++i) {
        // A partial shuffle: position i swaps with a random one from i to the end, so the keys
        // before i are used up and none repeats. With 101 keys and i = 2, pick lies between 2 and
        // 100. count must not exceed the pool size, or the modulus reaches 0.
        const std::size_t pick = i + random.Next() % (keys.size() - i);
        std::swap(keys[i], keys[pick]);
        // Commands start at 1, which leaves 0 free to mean that no assignment was found.
        Assignment entry{keys[i], random.Between(1, 0xFFFF), {}};
        if (owners) {
            entry.owner = (*owners)[random.Next() % owners->size()];
        }
        table.push_back(std::move(entry));
    }
    return table;
}

void AppendTable(std::string& text, unsigned modifier, const std::vector<Assignment>& table)
{
    char line[64];
    // Counts are stored numbers, hexadecimal like every other.
    text += kModifierNames[modifier];
    text += "_DW=";
    text += stored_format::FormatStoredNumber(static_cast<DWORD>(table.size()));
    text += "\r\n";
    if (table.empty()) {
        return;
    }
    text += kModifierNames[modifier];
    text += "_SZ=";
    for (const Assignment& entry : table) {
        if (!entry.owner.empty()) {
            text += entry.owner;
            text += ' ';
        }
        std::snprintf(line, sizeof line, "%08X:%08X;", static_cast<unsigned>(entry.key),
                      static_cast<unsigned>(entry.cmd));
        text += line;
    }
    text += "\r\n";
}

// Writes one key map's user and factory sections and gives what loading
// them yields.
ExpectedKeyMap AddKeyMap(Random& random, const std::string& name, const std::vector<std::string>* owners,
                         std::string& userText, std::string& factoryText, std::size_t& stored)
{
    ExpectedKeyMap expected{name, {}};
    userText += "[KEYBOARD_" + name + "]\r\n";
    factoryText += "[KEYBOARD_FACTORY_" + name + "]\r\n";
    for (unsigned modifier = 0; modifier < 8; ++modifier) {
        // Only the factory's NONE table has a minimum of one entry. That is enough for the loaded
        // table to be filled, because an empty user table falls back to it.
        const std::vector<Assignment> factory =
            RandomTable(random, random.Between(modifier == 0 ? 1 : 0, kMaxAssignments), owners);
        const std::vector<Assignment> user = RandomTable(random, random.Between(0, kMaxAssignments), owners);
        AppendTable(factoryText, modifier, factory);
        AppendTable(userText, modifier, user);
        // Counts both tables though only one takes effect: 5 factory and 3 user entries add 8
        // here, while 3 are loaded.
        stored += factory.size() + user.size();
        expected.tables[modifier] = user.empty() ? factory : user;
    }
    userText += "\r\n";
    factoryText += "\r\n";
    return expected;
}

void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream keeps its error state, so this one check also catches a failed open or write.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

const Assignment* ExpectedKeyMap::Find(unsigned modifier, std::uint32_t key) const
{
    // at() throws for a modifier index of 8 or more. The pointer returned leads into this table
    // and holds only while the table is unchanged.
    const std::vector<Assignment>& table = tables.at(modifier);
    const auto found = std::find_if(table.begin(), table.end(), [&](const Assignment& a) { return a.key == key; });
    return found == table.end() ? nullptr : &*found;
}

const std::vector<std::uint32_t>& KeyPool()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    static const std::vector<std::uint32_t> pool = MakeKeyPool();
    return pool;
}

std::string ModuleName(std::size_t index)
{
    char name[32];
    // Pads to five digits: index 7 gives "Module00007". From 100000 on the names grow longer.
    std::snprintf(name, sizeof name, "Module%05zu", index);
    return name;
}

GeneratedSettings GenerateSettings(const BenchFolder& folder, std::size_t moduleCount, std::uint64_t seed)
{
    // Mixing in the count gives each size its own sequence, while the same seed and count repeat
    // the same files.
    Random random(seed ^ moduleCount);
    GeneratedSettings generated;
    std::string userText = "; benchmark settings, generated\r\n";
    std::string factoryText = userText;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < moduleCount; ++i) {
        names.push_back(ModuleName(i));
    }
    for (const std::string& name : names) {
        generated.modules.push_back(
            AddKeyMap(random, name, nullptr, userText, factoryText, generated.storedAssignments));
    }
    // Comes after the modules because its entries draw their owners from the full list of names.
    generated.topLayer = AddKeyMap(random, "TopLayer", &names, userText, factoryText, generated.storedAssignments);
    WriteText(folder.UserFile(), userText);
    WriteText(folder.FactoryFile(), factoryText);
    generated.bytes = userText.size() + factoryText.size();
    return generated;
}

std::size_t CountLoadedAssignments(const GeneratedSettings& settings)
{
    // Sums the tables already chosen between user and factory, so the result can be lower than
    // storedAssignments.
    std::size_t count = 0;
    for (const ExpectedKeyMap& map : settings.modules) {
        for (const auto& table : map.tables) count += table.size();
    }
    for (const auto& table : settings.topLayer.tables) count += table.size();
    return count;
}

}  // namespace kmbench
