#include "bench/file_scan.h"

#include <cstring>
#include <fstream>
#include <string>

namespace kmbench {

namespace {

std::size_t ScanFile(const std::filesystem::path& file, std::string& buffer)
{
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    std::ifstream in;
    // Unbuffered, so that the whole file arrives with one read call.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(file, std::ios::binary);
    if (failure || !in) {
        return 0;
    }
    buffer.resize(static_cast<std::size_t>(size));
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    std::size_t lines = 0;
    const char* at = buffer.data();
    const char* const end = at + got;
    while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        ++lines;
        at = static_cast<const char*>(found) + 1;
    }
    return lines;
}

}  // namespace

std::size_t ScanLines(const std::vector<std::filesystem::path>& files)
{
    std::string buffer;
    std::size_t lines = 0;
    for (const std::filesystem::path& file : files) {
        lines += ScanFile(file, buffer);
    }
    return lines;
}

}  // namespace kmbench
