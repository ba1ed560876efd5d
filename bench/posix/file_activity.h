// What the process did to files: bytes handed to write calls and their
// number (the kernel's own counts, /proc/self/io), and the flushes and
// renames that the settings store asked for. The benchmark program defines
// fsync, fdatasync and rename itself, ahead of the C library that the
// shared libraries would otherwise reach, counts each call and passes it on.
#pragma once

#include <cstdint>

namespace kmbench {

struct FileActivity {
    std::uint64_t bytesWritten = 0;
    std::uint64_t writeCalls = 0;
    std::uint64_t flushes = 0;  // fsync and fdatasync
    std::uint64_t renames = 0;
};

FileActivity CurrentFileActivity();

// later minus earlier, field by field.
FileActivity operator-(const FileActivity& later, const FileActivity& earlier);

}  // namespace kmbench
