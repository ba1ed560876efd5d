// Settings files as bytes on disk, read and written the way an editor does,
// CR LF and all.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kmtest {

// The file's bytes (empty when it cannot be read).
inline std::string ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

// The file's bytes, and the file removed: the output a program left for a test.
inline std::string TakeFileBytes(const std::filesystem::path& file)
{
    std::string bytes = ReadFileBytes(file);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return bytes;
}

// Writes the file in place, creating its folders.
inline void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kmtest
