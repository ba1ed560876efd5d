// The few file operations of the reference host that differ between systems.
// One implementation per system: refhost/posix/file_system.cpp and
// refhost/windows/file_system.cpp, chosen by the build; the path operations
// that are alike everywhere are in refhost/file_paths.cpp.
//
// Paths are wide texts; on POSIX systems '\\' counts as '/'. Nothing here throws
// for a failure on disk: it is reported through the result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"
#include "refhost/wide_string.h"

namespace refhost {

// The separator between the parts of a path on the system the host runs on:
// '\\' on Windows, '/' elsewhere.
constexpr WCHAR kPathSeparator = static_cast<WCHAR>(std::filesystem::path::preferred_separator);

// Both '\\' and '/' separate path parts on every system.
constexpr bool IsPathSeparator(WCHAR c)
{
    return c == '\\' || c == '/';
}

// The whole file's bytes, or nothing when it cannot be opened or read.
// Readers never keep a writer from replacing the file.
std::optional<std::string> ReadWholeFile(const WideString& path);

// Memory that ReadWholeFileInto reads into, owned by the caller: Grow gives
// a block of at least capacity bytes whose first kept bytes are those of the
// block before (the first call keeps none), or null when memory runs out.
class FileReadBuffer {
public:
    virtual char* Grow(std::size_t capacity, std::size_t kept) = 0;

protected:
    ~FileReadBuffer() = default;
};

// ReadWholeFile straight into buffer, sized by the file once (grown only when
// the file grows meanwhile): the number of bytes read, or nothing when the
// file cannot be opened or read or buffer gives no memory.
std::optional<std::size_t> ReadWholeFileInto(const WideString& path, FileReadBuffer& buffer);

// The loop of both systems' ReadWholeFileInto: fills buffer by readSome(at,
// room), which gives the bytes it read (0 at the end) or nothing on failure,
// starting with room for expected bytes and one more, which shows whether
// the file grew meanwhile.
template <class ReadSome>
std::optional<std::size_t> FillGrowing(FileReadBuffer& buffer, std::size_t expected, ReadSome readSome)
{
    std::size_t capacity = expected + 1;
    char* bytes = buffer.Grow(capacity, 0);
    std::size_t filled = 0;
    for (;;) {
        if (bytes == nullptr) {
            return std::nullopt;
        }
        if (filled == capacity) {
            capacity *= 2;
            bytes = buffer.Grow(capacity, filled);
            continue;
        }
        const std::optional<std::size_t> got = readSome(bytes + filled, capacity - filled);
        if (!got) {
            return std::nullopt;
        }
        if (*got == 0) {
            return filled;
        }
        filled += *got;
    }
}

// What tells one state of a file on disk from another: it differs after every
// replacement (new identity) and after every change of size or times.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // last write, nanoseconds since 1970
    std::int64_t changedNs = 0;   // last change of the entry where the system keeps one, else 0
    std::uint64_t volume = 0;
    std::uint64_t fileId = 0;     // identity on the volume (inode, file index)

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file, or nothing when there is no such file or it cannot
// be examined. Taken the quick way: on Windows from the file's attributes
// without opening it, so that volume and fileId are 0 and changedNs holds the
// creation time (readers stamp the file on every look); on POSIX systems it
// is the exact stamp.
std::optional<FileStamp> GetFileStamp(const WideString& path);

// The stamp with the file's identity and the time of its last change of any
// kind (POSIX ctime, Windows ChangeTime), which moves on every write even
// when the write time is set back; on Windows through a handle to the file.
// Compare exact stamps only with exact stamps.
std::optional<FileStamp> GetExactFileStamp(const WideString& path);

// The clock that file times are taken from, in FileStamp::modifiedNs units.
std::int64_t FileClockNowNs();

// folder + the platform's separator + name (no doubled separator).
WideString JoinPath(const WideString& folder, const WideString& name);

// Creates the folder and every missing folder above it. True when it exists afterwards.
bool CreateFolders(const WideString& folder);

struct LockAttempt;

// Holds an exclusive lock on a lock file, against other processes and other
// holders in this process alike; released when the object goes. The system
// releases it too when the holding process ends, so a lock file left behind
// by a killed process locks nothing.
class ExclusiveFileLock {
public:
    // Takes the lock if no other holder has it, without waiting. Creates the
    // lock file when missing.
    static LockAttempt TryAcquire(const WideString& lockPath);

    ExclusiveFileLock(ExclusiveFileLock&&) noexcept;
    ExclusiveFileLock& operator=(ExclusiveFileLock&&) noexcept;
    ~ExclusiveFileLock();

private:
    struct Handle;
    explicit ExclusiveFileLock(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

struct LockAttempt {
    std::optional<ExclusiveFileLock> lock;  // set when the lock is held now
    bool busy = false;                      // not held because another holder has it
};

// A name for the temporary file that ReplaceFileAtomically writes beside the
// file path names: ".NAME.XXXXXXXX" in the file's folder, the X taken from
// token (letters and digits). Callers take the token from
// UnpredictableToken(), so that no one else can guess the name ahead.
WideString TemporaryPathFor(const WideString& path, std::uint64_t token);

// A number another user cannot foresee, from the system's random source.
std::uint64_t UnpredictableToken();

// Whether a replacement waits until the new file is on the disk. Unflushed
// serves files that are made again from the settings at will (rendered
// pages): the rename still shows the old or the new file to every reader,
// but a power cut may lose the new one, and thousands of files are written
// without a disk flush each.
enum class Durability { Flushed, Unflushed };

// Replaces the file with bytes so that the file on disk is at every moment
// either the complete old or the complete new one, and the new one is on disk
// when this returns true (unless Unflushed): the bytes go into a temporary file (TemporaryPathFor),
// are flushed, and the temporary file is renamed over the file (then the
// folder is flushed where the system allows it). On failure the old file stays
// as it was and the temporary file is removed. Callers serialise replacements
// of one path (they hold a lock), or accept that the last rename wins.
//
// The folder may be writable by others: the temporary file gets a name they
// cannot guess and is created only when no entry of that name exists, never
// through a link that someone planted there (another name is tried then). The
// replacement keeps the permissions of the file it replaces, or takes those
// of permissionsOf when given and present (a copy of a private file stays
// private); a new file gets the usual default. On Windows the file takes
// the folder's inherited permissions.
//
// When path is a symbolic link, or a chain of them, the file that it finally
// names is replaced, with the temporary file beside that one, and the links
// stay as they are. A relative link is read from the folder of the link. A
// chain that never ends makes the call fail. A link to a missing file creates
// that file on POSIX systems; on Windows the call fails and the link stays.
//
// written, when given, receives the exact stamp (GetExactFileStamp) of the
// new file as it is right after the rename, provided that it is still the
// file written: its identity, size and write time as the temporary file's
// handle gave them before the rename. Nothing there when someone changed or
// replaced the file meanwhile (or on failure).
bool ReplaceFileAtomically(const WideString& path, std::string_view bytes, const WideString& permissionsOf = {},
                           Durability durability = Durability::Flushed,
                           std::optional<FileStamp>* written = nullptr);

}  // namespace refhost
