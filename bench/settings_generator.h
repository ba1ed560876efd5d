// Settings folders for the benchmark: a deterministic set of N module key
// maps and a top layer in the user's file, with factory assignments for all
// of them in the all-users file, laid out as the reference host reads them.
// The generator also says what the key mapper must load from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kmbench {

// <base>/All users/Settings/Settings.ini and <user>/Settings/Settings.ini,
// with the user folder below the base as the command-line tool keeps it.
struct BenchFolder {
    std::filesystem::path base;

    std::filesystem::path UserFolder() const { return base / "Users" / "bench"; }
    std::filesystem::path UserFile() const { return UserFolder() / "Settings" / "Settings.ini"; }
    std::filesystem::path FactoryFile() const { return base / "All users" / "Settings" / "Settings.ini"; }
};

struct Assignment {
    std::uint32_t key = 0;
    std::uint32_t cmd = 0;
    std::string owner;  // global layer only: the module that owns the command
};

// One key map as it stands after loading: per modifier index, the user's
// table where the user's count is not 0, else the factory table.
struct ExpectedKeyMap {
    std::string name;
    std::array<std::vector<Assignment>, 8> tables;

    // The assignment of the key in that table, null when the key has none.
    const Assignment* Find(unsigned modifier, std::uint32_t key) const;
};

struct GeneratedSettings {
    std::vector<ExpectedKeyMap> modules;  // in the order a host registers them
    ExpectedKeyMap topLayer;
    std::size_t storedAssignments = 0;  // in both files, counted once per entry
    std::uintmax_t bytes = 0;           // both files together
};

constexpr std::uint64_t kDefaultSeed = 0x6b6d62656e6368ULL;
constexpr unsigned kMaxAssignments = 20;

// The name of module i: fixed width, so that every N has names of one length.
std::string ModuleName(std::size_t index);

// Writes both files of the folder (replacing what is there) for moduleCount
// modules from the seed. Every module's and the top layer's NONE table holds
// at least one assignment after loading, so that an unmodified key can hit.
GeneratedSettings GenerateSettings(const BenchFolder& folder, std::size_t moduleCount, std::uint64_t seed);

// The assignments that a host loads for the modules and the top layer, every
// table of every modifier combination together.
std::size_t CountLoadedAssignments(const GeneratedSettings& settings);

// The keys that the generator assigns from; a key outside this pool is never assigned.
const std::vector<std::uint32_t>& KeyPool();

}  // namespace kmbench
