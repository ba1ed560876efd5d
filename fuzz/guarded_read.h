// One settings read into a caller's buffer that lies between guard bytes, as
// a host hands buffers of any size: the run fails when a reader writes outside
// the buffer or reports a value that the buffer does not hold.
#pragma once

#include <cstddef>
#include <string>

#include "fuzz/memory_files.h"
#include "platform/win32.h"

namespace kmfuzz {

// The names are the caller's and outlive the query.
struct SettingsQuery {
    DWORD scope = 0;
    const WCHAR* section = nullptr;
    const WCHAR* name = nullptr;
    DWORD kind = 0;
    DWORD bufferSize = 0;
    // Bytes by which the buffer misses the alignment of a DWORD (numbers only:
    // a text buffer holds WCHARs).
    std::size_t misalignment = 0;
};

// What a read delivered: result 1 or 0, and the number or the text up to its
// terminator when the result is 1.
struct ReadOutcome {
    LONG result = 0;
    DWORD number = 0;
    WidePath text;

    bool operator==(const ReadOutcome&) const = default;
};

enum class ReadPath { ThroughReader, StraightFromStore };

ReadOutcome GuardedRead(const SettingsQuery& query, ReadPath path);

// Readable forms for failure messages.
std::string Describe(const SettingsQuery& query);
std::string Describe(const ReadOutcome& outcome);
std::string Printable(const WidePath& text);

// Code page 1252 bytes as wide text, byte by byte; the settings files' names
// as a harness finds them in a file.
WidePath WidenCp1252(std::string_view bytes);

}  // namespace kmfuzz
