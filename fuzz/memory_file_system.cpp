// The reference host's file layer over the memory files of a fuzz run, linked
// in place of refhost/<system>/file_system.cpp. Every replacement gives the
// file a new identity, and the clock moves on by seconds per look, so the
// settings store never takes a changed file for its cached copy.
#include <algorithm>
#include <cstdint>
#include <map>

#include "fuzz/memory_files.h"
#include "refhost/file_system.h"

namespace kmfuzz {

namespace {

struct MemoryFile {
    std::string bytes;
    std::uint64_t id = 0;
    std::int64_t modifiedNs = 0;
};

struct MemoryDisk {
    std::map<WidePath, MemoryFile> files;
    std::uint64_t nextId = 1;
    std::int64_t clockNs = 0;

    std::int64_t Tick()
    {
        clockNs += 10'000'000'000;
        return clockNs;
    }
};

MemoryDisk& Disk()
{
    static MemoryDisk disk;
    return disk;
}

WidePath Normalised(const WidePath& path)
{
    WidePath normal = path;
    std::replace(normal.begin(), normal.end(), WCHAR('\\'), WCHAR('/'));
    return normal;
}

}  // namespace

void ClearMemoryFiles()
{
    Disk().files.clear();
}

void PutMemoryFile(const WidePath& path, std::string_view bytes)
{
    MemoryDisk& disk = Disk();
    MemoryFile& file = disk.files[Normalised(path)];
    file.bytes.assign(bytes);
    file.id = disk.nextId++;
    file.modifiedNs = disk.Tick();
}

void RemoveMemoryFile(const WidePath& path)
{
    Disk().files.erase(Normalised(path));
}

std::optional<std::string> GetMemoryFile(const WidePath& path)
{
    const auto found = Disk().files.find(Normalised(path));
    if (found == Disk().files.end()) {
        return std::nullopt;
    }
    return found->second.bytes;
}

}  // namespace kmfuzz

namespace refhost {

std::optional<std::string> ReadWholeFile(const WideString& path)
{
    return kmfuzz::GetMemoryFile(path);
}

std::optional<FileStamp> GetFileStamp(const WideString& path)
{
    const auto& files = kmfuzz::Disk().files;
    const auto found = files.find(kmfuzz::Normalised(path));
    if (found == files.end()) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = found->second.bytes.size();
    stamp.modifiedNs = found->second.modifiedNs;
    stamp.changedNs = found->second.modifiedNs;
    stamp.fileId = found->second.id;
    return stamp;
}

std::int64_t FileClockNowNs()
{
    return kmfuzz::Disk().Tick();
}

// Folders are implied by the files' paths.
bool CreateFolders(const WideString& /*folder*/)
{
    return true;
}

// One thread, one process: the lock is always free.
struct ExclusiveFileLock::Handle {};

LockAttempt ExclusiveFileLock::TryAcquire(const WideString& /*lockPath*/)
{
    return LockAttempt{ExclusiveFileLock(std::make_unique<Handle>()), false};
}

ExclusiveFileLock::ExclusiveFileLock(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&&) noexcept = default;
ExclusiveFileLock& ExclusiveFileLock::operator=(ExclusiveFileLock&&) noexcept = default;
ExclusiveFileLock::~ExclusiveFileLock() = default;

bool ReplaceFileAtomically(const WideString& path, std::string_view bytes)
{
    kmfuzz::PutMemoryFile(path, bytes);
    return true;
}

}  // namespace refhost
