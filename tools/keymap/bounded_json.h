// A JSON file read as an import takes it: at most a fixed number of bytes,
// read once, and parsed strictly, so that a hostile or broken file is refused
// with a reason instead of growing memory or being taken in part.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/keymap/reports.h"

namespace keymap_tool {

// The largest file an import reads: far above any key map file (the sample's
// every key map is a few kilobytes), far below what would strain memory.
constexpr std::size_t kMaxImportFileBytes = std::size_t{16} * 1024 * 1024;

// Objects and lists nest at most this deep; a key map file needs four levels.
constexpr std::size_t kMaxJsonDepth = 32;

// The most values (numbers, texts, objects, lists...) a file may hold, which
// bounds the memory of the parsed document whatever the file's shape; an
// assignment takes six, so a file of 16 MB in the form that export writes
// holds far fewer.
constexpr std::size_t kMaxJsonValues = std::size_t{1} << 21;

struct BoundedRead {
    std::optional<std::string> bytes;  // nothing when refused
    const char* code = nullptr;        // "cannot-read" or "too-large" when refused
    std::string message;
};

// The file's bytes when it holds at most limit of them. A regular file's size
// is checked before a byte is read; anything else (a pipe, a device) is read
// once up to limit + 1 bytes and refused when it has more.
BoundedRead ReadBoundedFile(const std::filesystem::path& file, std::size_t limit);

struct StrictJson {
    nlohmann::json document;
    std::optional<FileProblem> problem;  // the first fault; the document is then null
};

// Parses text as JSON, refusing what the library would take silently or
// report in its own words: a member named twice in one object, a number
// that is not a whole number from 0 to 4294967295 (negatives, fractions,
// exponents, 1e400), nesting deeper than kMaxJsonDepth and more values than
// kMaxJsonValues. A problem names
// its place as a JSON pointer, or "byte N" for text that is no JSON.
StrictJson ParseStrictJson(const std::string& text);

}  // namespace keymap_tool
