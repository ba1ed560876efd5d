#include "tools/keymap/file_snapshot.h"

#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "refhost/reference_host.h"
#include "tools/common/utf8_text.h"

namespace keymap_tool {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Settings files grow to 100 MB and more: the bytes go straight into
    // place, and whatever the file gained since its size was taken follows.
    std::string bytes;
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    if (!failure) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Cuts the buffer to what was really read, in case the file shrank after its size was
        // taken.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    std::vector<char> chunk(std::size_t{1} << 16);
    // A short last read sets the fail state but still delivers bytes, hence the gcount test. A
    // remainder of 70,000 bytes arrives as 65,536 and then 4,464; the next read yields none and
    // ends the loop.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileBytes(const std::filesystem::path& file, const std::string& bytes,
                    const std::filesystem::path& permissionsOf, DWORD flags)
{
    const kmtools::WideString wideFile = kmtools::ToWide(file);
    const kmtools::WideString widePermissionsOf = kmtools::ToWide(permissionsOf);
    return RefHost_ReplaceFile(wideFile.c_str(), bytes.data(), bytes.size(),
                               permissionsOf.empty() ? nullptr : widePermissionsOf.c_str(), flags) != FALSE;
}

FileSnapshot::FileSnapshot(std::filesystem::path file, std::optional<std::string> bytes)
    : m_file(std::move(file)), m_bytes(std::move(bytes))
{
}

FileSnapshot FileSnapshot::Take(const std::filesystem::path& file) { return FileSnapshot(file, ReadFileBytes(file)); }

// Two absent results compare equal, while an empty file differs from an absent one.
bool FileSnapshot::Changed() const { return ReadFileBytes(m_file) != m_bytes; }

}  // namespace keymap_tool
