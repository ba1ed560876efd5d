// The reference host's file layer over POSIX calls. Paths are converted to
// UTF-8, with '\\' read as '/'.
#include "refhost/file_system.h"

#include "refhost/file_faults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace refhost {

namespace {

// Empty when the path cannot be converted; every caller treats that as failure.
std::string NativePath(const WideString& path)
{
    if (path.empty() || path.size() > INT_MAX / 4) {
        return {};
    }
    std::string native;
    // Most paths are plain ASCII, which UTF-8 keeps as it is: no conversion
    // call for the stat that every settings read makes.
    if (std::all_of(path.begin(), path.end(), [](WCHAR ch) { return ch != 0 && ch < 0x80; })) {
        native.assign(path.begin(), path.end());
    } else {
        const int length = static_cast<int>(path.size());
        const int needed = WideCharToMultiByte(CP_UTF8, 0, path.data(), length, nullptr, 0, nullptr, nullptr);
        if (needed <= 0) {
            return {};
        }
        native.assign(static_cast<std::size_t>(needed), '\0');
        if (WideCharToMultiByte(CP_UTF8, 0, path.data(), length, native.data(), needed, nullptr, nullptr) != needed) {
            return {};
        }
    }
    for (char& ch : native) {
        if (ch == '\\') {
            ch = '/';
        }
    }
    return native;
}

// The wide form of a native path, for the path operations that are alike
// everywhere; empty when it is not UTF-8.
WideString FromNative(const std::string& native)
{
    if (native.empty() || native.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(native.size());
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, native.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    WideString wide(static_cast<std::size_t>(needed), WCHAR(0));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, native.data(), length, wide.data(), needed) != needed) {
        return {};
    }
    return wide;
}

// Owns one file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    // Closes now and reports whether the last writes got through.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::int64_t ToNanoseconds(const timespec& time)
{
    constexpr std::int64_t nsPerSecond = 1'000'000'000;
    constexpr std::int64_t limit = INT64_MAX / nsPerSecond - 1;  // a file may carry any time at all
    const std::int64_t seconds = std::clamp<std::int64_t>(time.tv_sec, -limit, limit);
    return seconds * nsPerSecond + time.tv_nsec;
}

FileStamp StampOf(const struct stat& status)
{
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    stamp.modifiedNs = ToNanoseconds(status.st_mtim);
    stamp.changedNs = ToNanoseconds(status.st_ctim);
    stamp.volume = static_cast<std::uint64_t>(status.st_dev);
    stamp.fileId = static_cast<std::uint64_t>(status.st_ino);
    return stamp;
}

// Whether two stamps name the same file at the same size and write time; the
// change time moves with the rename itself.
bool SameFileAsWritten(const FileStamp& before, const FileStamp& after)
{
    return before.volume == after.volume && before.fileId == after.fileId && before.size == after.size &&
           before.modifiedNs == after.modifiedNs;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. Some file systems cannot flush a folder;
// the file is in place all the same, so that is no failure.
void FlushFolder(const std::string& folder)
{
    FileDescriptor fd(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.IsOpen()) {
        ::fsync(fd.Get());
    }
}

// A replacement keeps the old file's permissions; a new file gets the default.
std::optional<mode_t> ExistingMode(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_mode & 07777;
}

// The file that path finally names: path itself unless it is a symbolic
// link, else the end of its chain of links, each relative one read from the
// folder of its link. Nothing for an empty path, a link that cannot be read,
// or a chain longer than the system would follow (a loop).
std::optional<std::string> FinalTarget(std::string path)
{
    constexpr int kMostLinks = 40;  // as many as Linux follows in one path
    if (path.empty()) {
        return std::nullopt;
    }
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;  // a plain file, or none yet: it is replaced or created here
        }
        // One byte more than the link's stated size shows whether it grew; some
        // file systems state no size for links at all.
        std::string target(std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return std::nullopt;  // unreadable, or changed while being read
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return std::nullopt;
}

// Writes bytes into a new file of a name no one else can foresee beside
// target and gives back its path; empty on failure, with nothing left. The
// file is created only where no entry of that name is (O_EXCL, O_NOFOLLOW):
// in a folder others may write, an entry they planted is never written
// through; another name is tried then. stamp, when given, receives the
// file's stamp from its own descriptor once the bytes are in.
std::string WriteTemporaryFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode,
                               Durability durability, std::optional<FileStamp>* stamp)
{
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string temporary = NativePath(TemporaryPathFor(FromNative(target), UnpredictableToken()));
        if (temporary.empty()) {
            return {};
        }
        FileDescriptor fd(OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
        if (!fd.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        const bool written = (!mode || ::fchmod(fd.Get(), *mode) == 0) && WriteAll(fd.Get(), bytes) &&
                             (durability == Durability::Unflushed || ::fsync(fd.Get()) == 0);
        struct stat status {};
        if (stamp != nullptr && written) {
            *stamp = ::fstat(fd.Get(), &status) == 0 ? std::optional<FileStamp>(StampOf(status)) : std::nullopt;
        }
        if (fd.Close() && written) {
            return temporary;
        }
        ::unlink(temporary.c_str());
        return {};
    }
    return {};
}

}  // namespace

struct ExclusiveFileLock::Handle {
    explicit Handle(int descriptor) : fd(descriptor) {}
    FileDescriptor fd;  // closing it releases the lock
};

std::optional<std::size_t> ReadWholeFileInto(const WideString& path, FileReadBuffer& buffer)
{
    if (!FileCallGoesAhead(FileCall::Read, path)) {
        return std::nullopt;
    }
    const std::string native = NativePath(path);
    if (native.empty()) {
        return std::nullopt;
    }
    FileDescriptor fd(OpenRetrying(native.c_str(), O_RDONLY));
    if (!fd.IsOpen()) {
        return std::nullopt;
    }
    struct stat status {};
    const std::size_t expected = ::fstat(fd.Get(), &status) == 0 && status.st_size > 0
                                     ? static_cast<std::size_t>(status.st_size)
                                     : 0;
    return FillGrowing(buffer, expected, [&](char* at, std::size_t room) -> std::optional<std::size_t> {
        for (;;) {
            const ssize_t got = ::read(fd.Get(), at, room);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                return std::nullopt;
            }
        }
    });
}

std::optional<FileStamp> GetFileStamp(const WideString& path)
{
    const std::string native = NativePath(path);
    struct stat status {};
    if (native.empty() || ::stat(native.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return StampOf(status);
}

// A stat gives every part of the stamp already.
std::optional<FileStamp> GetExactFileStamp(const WideString& path)
{
    return GetFileStamp(path);
}

std::int64_t FileClockNowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return ToNanoseconds(now);
}

bool CreateFolders(const WideString& folder)
{
    const std::string native = NativePath(folder);
    if (native.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(native, error);
    return std::filesystem::is_directory(native, error);
}

LockAttempt ExclusiveFileLock::TryAcquire(const WideString& lockPath)
{
    const std::string native = NativePath(lockPath);
    if (native.empty()) {
        return {};
    }
    auto handle = std::make_unique<Handle>(OpenRetrying(native.c_str(), O_RDWR | O_CREAT, 0666));
    if (!handle->fd.IsOpen()) {
        return {};
    }
    int locked;
    do {
        locked = ::flock(handle->fd.Get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        return LockAttempt{std::nullopt, errno == EWOULDBLOCK};
    }
    return LockAttempt{ExclusiveFileLock(std::move(handle)), false};
}

ExclusiveFileLock::ExclusiveFileLock(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&&) noexcept = default;
ExclusiveFileLock& ExclusiveFileLock::operator=(ExclusiveFileLock&&) noexcept = default;
ExclusiveFileLock::~ExclusiveFileLock() = default;

bool ReplaceFileAtomically(const WideString& path, std::string_view bytes, const WideString& permissionsOf,
                           Durability durability, std::optional<FileStamp>* written)
{
    if (written != nullptr) {
        written->reset();
    }
    if (!FileCallGoesAhead(FileCall::Replace, path)) {
        return false;
    }
    const std::optional<std::string> target = FinalTarget(NativePath(path));
    if (!target) {
        return false;
    }
    std::optional<mode_t> mode;
    if (!permissionsOf.empty()) {
        mode = ExistingMode(NativePath(permissionsOf));
    }
    if (!mode) {
        mode = ExistingMode(*target);
    }
    std::optional<FileStamp> beforeRename;
    const std::string temporary =
        WriteTemporaryFile(*target, bytes, mode, durability, written != nullptr ? &beforeRename : nullptr);
    if (temporary.empty()) {
        return false;
    }
    if (::rename(temporary.c_str(), target->c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (durability == Durability::Flushed) {
        FlushFolder(FolderOf(*target));
    }
    struct stat status {};
    if (beforeRename && ::stat(target->c_str(), &status) == 0 && SameFileAsWritten(*beforeRename, StampOf(status))) {
        *written = StampOf(status);
    }
    return true;
}

}  // namespace refhost
