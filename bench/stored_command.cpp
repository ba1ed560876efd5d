/*
 * Scans the file line by line, tracks whether the wanted section is open, and searches its first
 * NONE list for the key.
 */
#include "bench/stored_command.h"

#include <cstdio>
#include <fstream>

namespace kmbench {

std::uint32_t CommandOnDisk(const std::filesystem::path& file, const std::string& section, std::uint32_t key)
{
    std::ifstream in(file, std::ios::binary);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // Binary reading keeps the carriage return, which would spoil the header comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
        } else if (inSection && line.rfind("NONE_SZ=", 0) == 0) {
            char entry[16];
            std::snprintf(entry, sizeof entry, "%08X:", static_cast<unsigned>(key));
            // Module entries are 18 characters each: key, ':', command, ';'.
            for (std::size_t at = 8; at + 18 <= line.size(); at += 18) {
                // Entries start at 8, after "NONE_SZ=". In "00000041:00001234;" the first nine
                // characters match key 0x41 and the next eight give 0x1234.
                if (line.compare(at, 9, entry) == 0) {
                    return static_cast<std::uint32_t>(std::stoul(line.substr(at + 9, 8), nullptr, 16));
                }
            }
            return 0;
        }
    }
    return 0;
}

}  // namespace kmbench
