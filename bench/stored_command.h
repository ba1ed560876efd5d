// What a save must have put on disk by the time it returns, read from the
// file's text without the host's store, whatever that keeps in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kmbench {

// The command that the NONE list of the section gives the key in the file;
// 0 when the file, the section, the list or the entry is missing.
std::uint32_t CommandOnDisk(const std::filesystem::path& file, const std::string& section, std::uint32_t key);

}  // namespace kmbench
