// A file's bytes at one moment, to tell later whether anything wrote it
// since: the tool keeps the user's settings file as the key mapper loaded it
// and looks again before it saves, for an editor or a program that writes the
// file without taking the settings lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "refhost/reference_host.h"

namespace keymap_tool {

// Every byte of a file; nothing when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// Writes the bytes as the settings store saves its files (RefHost_ReplaceFile):
// the file is at every moment whole as it was or whole as written, an
// interrupted write must not leave a user with half a file, and a folder that
// others may write gives them no temporary name to plant. The file keeps its
// permissions, or takes those of permissionsOf when given (a backup of a
// private file stays private); a link at file stays and its target is
// written. flags: those of RefHost_ReplaceFile (REFHOST_REPLACE_UNFLUSHED).
// False when the file could not be written; it is then as it was.
bool WriteFileBytes(const std::filesystem::path& file, const std::string& bytes,
                    const std::filesystem::path& permissionsOf = {}, DWORD flags = 0);

class FileSnapshot {
public:
    // The file as it is now; a missing or unreadable file counts as absent.
    static FileSnapshot Take(const std::filesystem::path& file);

    const std::filesystem::path& File() const { return m_file; }

    // Whether the file now holds other bytes, or has appeared or vanished.
    // Bytes, not time stamps: a rewrite within the clock's step still shows.
    bool Changed() const;

    // Whether the snapshot holds these bytes (nothing: the file was absent).
    bool Holds(const std::optional<std::string>& bytes) const { return m_bytes == bytes; }

private:
    FileSnapshot(std::filesystem::path file, std::optional<std::string> bytes);

    std::filesystem::path m_file;
    std::optional<std::string> m_bytes;
};

}  // namespace keymap_tool
