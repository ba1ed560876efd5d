// The reference host's file layer over the system's wide-character calls.
#include "refhost/file_system.h"

#include "refhost/file_faults.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace refhost {

namespace {

// Every handle to a settings file lets others read, write and replace it, so
// that a reader never makes a writer's rename fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Owns one file handle.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (IsOpen()) {
            ::CloseHandle(m_handle);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

    // Closes now and reports whether that succeeded.
    bool Close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != FALSE;
    }

private:
    HANDLE m_handle;
};

std::uint64_t Combine(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::int64_t ToNanoseconds(const FILETIME& time)
{
    constexpr std::int64_t ticksFrom1601To1970 = 116444736000000000;
    constexpr std::int64_t nsPerTick = 100;
    const auto ticks = static_cast<std::int64_t>(Combine(time.dwHighDateTime, time.dwLowDateTime) & INT64_MAX);
    return std::clamp<std::int64_t>(ticks - ticksFrom1601To1970, INT64_MIN / nsPerTick, INT64_MAX / nsPerTick) *
           nsPerTick;
}

// The exact stamp through an open handle: identity, size and write time from
// the handle's information, the change time from its basic information.
std::optional<FileStamp> ExactStampOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info {};
    FILE_BASIC_INFO basic {};
    if (!::GetFileInformationByHandle(file, &info) ||
        !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = Combine(info.nFileSizeHigh, info.nFileSizeLow);
    stamp.modifiedNs = ToNanoseconds(info.ftLastWriteTime);
    FILETIME changed {};
    changed.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart));
    changed.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart) >> 32);
    stamp.changedNs = ToNanoseconds(changed);
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.fileId = Combine(info.nFileIndexHigh, info.nFileIndexLow);
    return stamp;
}

// Whether two exact stamps name the same file at the same size and write
// time; the change time moves with the rename itself.
bool SameFileAsWritten(const FileStamp& before, const FileStamp& after)
{
    return before.volume == after.volume && before.fileId == after.fileId && before.size == after.size &&
           before.modifiedNs == after.modifiedNs;
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    constexpr std::size_t chunk = 1u << 30;
    while (!bytes.empty()) {
        const auto size = static_cast<DWORD>(std::min(bytes.size(), chunk));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), size, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes bytes into a new file of a name no one else can foresee beside
// target and gives back its path; empty on failure, with nothing left. The
// file is created only where no entry of that name is (CREATE_NEW, which
// never opens through a planted link); another name is tried then. stamp,
// when given, receives the file's exact stamp from its own handle once the
// bytes are in.
WideString WriteTemporaryFile(const WideString& target, std::string_view bytes, Durability durability,
                              std::optional<FileStamp>* stamp)
{
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const WideString temporary = TemporaryPathFor(target, UnpredictableToken());
        // Reading attributes as well: the exact stamp is taken through this handle.
        FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.IsOpen()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return {};
        }
        const bool written =
            WriteAll(file.Get(), bytes) && (durability == Durability::Unflushed || ::FlushFileBuffers(file.Get()));
        if (stamp != nullptr && written) {
            *stamp = ExactStampOf(file.Get());
        }
        if (file.Close() && written) {
            return temporary;
        }
        ::DeleteFileW(temporary.c_str());
        return {};
    }
    return {};
}

// The file that path finally names: path itself unless it is a reparse point,
// else the file at the end of its links as the system resolves them (every
// link of a chain followed, relative ones from their own folder). Nothing
// for an empty path, or a link whose end cannot be opened (missing, or a loop).
std::optional<WideString> FinalTarget(const WideString& path)
{
    if (path.empty()) {
        return std::nullopt;
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    FileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    WideString target(MAX_PATH, WCHAR(0));
    for (int attempt = 0; attempt < 3; ++attempt) {  // the name may change between two asks
        const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), target.data(), static_cast<DWORD>(target.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < target.size()) {
            target.resize(length);
            return target;
        }
        target.resize(length);  // the size needed, terminator included
    }
    return std::nullopt;
}

// The system refuses to replace a file while another process has it open,
// even for a moment (a reader, or a writer taking its stamp). Such a moment
// passes, so the replacement is tried again for up to a second.
bool MoveOverRetrying(const WideString& from, const WideString& to, Durability durability)
{
    constexpr int attempts = 200;
    constexpr DWORD pauseMs = 5;
    for (int attempt = 1;; ++attempt) {
        const DWORD flags =
            MOVEFILE_REPLACE_EXISTING | (durability == Durability::Flushed ? MOVEFILE_WRITE_THROUGH : 0);
        if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == attempts) {
            return false;
        }
        ::Sleep(pauseMs);
    }
}

}  // namespace

struct ExclusiveFileLock::Handle {
    explicit Handle(HANDLE handle) : file(handle) {}
    ~Handle()
    {
        if (locked) {
            OVERLAPPED whole {};
            ::UnlockFileEx(file.Get(), 0, 1, 0, &whole);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    FileHandle file;
    bool locked = false;
};

std::optional<std::size_t> ReadWholeFileInto(const WideString& path, FileReadBuffer& buffer)
{
    if (!FileCallGoesAhead(FileCall::Read, path)) {
        return std::nullopt;
    }
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    LARGE_INTEGER size {};
    const std::size_t expected =
        ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
    return FillGrowing(buffer, expected, [&](char* at, std::size_t room) -> std::optional<std::size_t> {
        constexpr std::size_t kMostPerRead = 1u << 30;
        DWORD got = 0;
        if (!::ReadFile(file.Get(), at, static_cast<DWORD>(std::min(room, kMostPerRead)), &got, nullptr)) {
            return std::nullopt;
        }
        return got;
    });
}

// One query of the file's attributes rather than a handle: readers stamp the
// file on every read, and under Wine opening and closing a handle costs two
// trips to the server. The creation time stands in for the identity, which
// the attributes do not give: a file renamed over the old one brings its
// own, or, where the system carries the old one over, its own write time.
std::optional<FileStamp> GetFileStamp(const WideString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = Combine(info.nFileSizeHigh, info.nFileSizeLow);
    stamp.modifiedNs = ToNanoseconds(info.ftLastWriteTime);
    stamp.changedNs = ToNanoseconds(info.ftCreationTime);
    return stamp;
}

std::optional<FileStamp> GetExactFileStamp(const WideString& path)
{
    FileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return ExactStampOf(file.Get());
}

std::int64_t FileClockNowNs()
{
    FILETIME now {};
    ::GetSystemTimeAsFileTime(&now);
    return ToNanoseconds(now);
}

bool CreateFolders(const WideString& folder)
{
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    return std::filesystem::is_directory(std::filesystem::path(folder), error);
}

LockAttempt ExclusiveFileLock::TryAcquire(const WideString& lockPath)
{
    auto handle = std::make_unique<Handle>(::CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle->file.IsOpen()) {
        return {};
    }
    OVERLAPPED whole {};
    if (!::LockFileEx(handle->file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        return LockAttempt{std::nullopt, ::GetLastError() == ERROR_LOCK_VIOLATION};
    }
    handle->locked = true;
    return LockAttempt{ExclusiveFileLock(std::move(handle)), false};
}

ExclusiveFileLock::ExclusiveFileLock(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&&) noexcept = default;
ExclusiveFileLock& ExclusiveFileLock::operator=(ExclusiveFileLock&&) noexcept = default;
ExclusiveFileLock::~ExclusiveFileLock() = default;

bool ReplaceFileAtomically(const WideString& path, std::string_view bytes, const WideString& /*permissionsOf*/,
                           Durability durability, std::optional<FileStamp>* written)
{
    if (written != nullptr) {
        written->reset();
    }
    if (!FileCallGoesAhead(FileCall::Replace, path)) {
        return false;
    }
    const std::optional<WideString> target = FinalTarget(path);
    if (!target) {
        return false;
    }
    std::optional<FileStamp> beforeRename;
    const WideString temporary =
        WriteTemporaryFile(*target, bytes, durability, written != nullptr ? &beforeRename : nullptr);
    if (temporary.empty()) {
        return false;
    }
    if (!MoveOverRetrying(temporary, *target, durability)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    if (beforeRename) {
        const std::optional<FileStamp> after = GetExactFileStamp(*target);
        if (after && SameFileAsWritten(*beforeRename, *after)) {
            *written = after;
        }
    }
    return true;
}

}  // namespace refhost
