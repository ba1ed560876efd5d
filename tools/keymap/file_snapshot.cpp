#include "tools/keymap/file_snapshot.h"

#include <fstream>
#include <utility>

namespace keymap_tool {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

FileSnapshot::FileSnapshot(std::filesystem::path file, std::optional<std::string> bytes)
    : m_file(std::move(file)), m_bytes(std::move(bytes))
{
}

FileSnapshot FileSnapshot::Take(const std::filesystem::path& file) { return FileSnapshot(file, ReadFileBytes(file)); }

bool FileSnapshot::Changed() const { return ReadFileBytes(m_file) != m_bytes; }

}  // namespace keymap_tool
