// The single-pass floor of a load: each settings file read with one read
// into one buffer, then one pass over it that parses the sections and their
// assignment lists into flat tables, with no allocation per entry (the
// tables grow as vectors do). The key maps then take, per modifier index,
// the user's table where the user's count is not 0, else the factory's, as
// the key mapper loads them. A module entry's two codes are decoded through
// a table of digit values; a global layer's entries by the stored format's
// own entry reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/settings_generator.h"

namespace kmbench {

struct FlatEntry {
    std::uint32_t key = 0;
    std::uint32_t cmd = 0;
    std::uint32_t ownerOffset = 0;  // a global layer's owner: its bytes in the file, else length 0
    std::uint32_t ownerLength = 0;
};

struct FlatTable {
    std::uint32_t first = 0;  // index of the first entry in FlatFile::entries
    std::uint32_t length = 0;
    std::uint32_t count = 0;  // the stored count, 0 when there is none
};

struct FlatSection {
    std::string_view name;  // into the file's bytes, without the brackets
    std::array<FlatTable, 8> tables;
};

// One settings file as the floor holds it: the bytes it read and the tables
// that point into them.
struct FlatFile {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::vector<FlatSection> sections;
    std::vector<FlatEntry> entries;
    std::vector<std::uint32_t> index;  // open addressing over section names; kNoSection marks a free slot

    static constexpr std::uint32_t kNoSection = 0xFFFFFFFFu;

    // The section of that name, null when there is none.
    const FlatSection* Find(std::string_view name) const noexcept;
    std::string_view Owner(const FlatEntry& entry) const noexcept
    {
        return {bytes.get() + entry.ownerOffset, entry.ownerLength};
    }
};

// Reads and parses one file; false when it cannot be read.
bool ReadFlatFile(const std::filesystem::path& file, FlatFile& into);

// The tables that a key map takes, user's or factory's per modifier index.
struct FlatKeyMap {
    std::array<const FlatEntry*, 8> tables{};
    std::array<std::uint32_t, 8> lengths{};
    std::array<bool, 8> fromUser{};  // the table is the user's, else the factory's
};

struct FlatLoad {
    FlatFile user;
    FlatFile factory;
    std::vector<FlatKeyMap> keyMaps;  // in the order of the names asked for
    std::size_t assignments = 0;      // in every loaded table together
    bool read = false;                // both files read

    // The owner of an entry of a key map's table, from the file that holds it.
    std::string_view Owner(const FlatKeyMap& map, unsigned modifier, const FlatEntry& entry) const noexcept
    {
        return (map.fromUser[modifier] ? user : factory).Owner(entry);
    }
};

// Both files of the folder read and parsed, and the key maps of the names
// (KEYBOARD_ and KEYBOARD_FACTORY_ sections) resolved.
FlatLoad LoadFlat(const BenchFolder& folder, const std::vector<std::string>& keyMaps);

// The whole file with one read; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace kmbench
