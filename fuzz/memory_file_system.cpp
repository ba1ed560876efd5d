// The reference host's file layer over the memory files of a fuzz run, linked
// in place of refhost/<system>/file_system.cpp. Every replacement gives the
// file a new identity, and the clock moves on by seconds per look, so the
// settings store never takes a changed file for its cached copy. A planned
// fault (memory_files.h) makes one of the disk's calls fail, or all from one
// on for a kill.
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

struct FaultPlan {
    bool active = false;
    FileStep step = FileStep::Open;
    std::size_t nth = 0;
    std::size_t seen = 0;
    bool kill = false;
    bool came = false;
    WidePath path;  // of the call it hit
};

struct MemoryDisk {
    std::map<WidePath, MemoryFile> files;
    FaultPlan fault;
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

// Counts the call; true when it is to fail. changesFiles: a call of a
// replacement, which a killed process no longer makes.
bool Fails(FileStep step, bool changesFiles, const WidePath& path)
{
    FaultPlan& plan = Disk().fault;
    if (!plan.active) {
        return false;
    }
    if (plan.kill && plan.came) {
        return changesFiles;
    }
    if (step != plan.step || ++plan.seen != plan.nth) {
        return false;
    }
    plan.came = true;
    plan.path = Normalised(path);
    return true;
}

}  // namespace

void PlanFileFault(FileStep step, std::size_t nth, bool kill)
{
    Disk().fault = FaultPlan{true, step, nth, 0, kill, false, {}};
}

std::optional<WidePath> EndFileFault()
{
    const FaultPlan plan = Disk().fault;
    Disk().fault = FaultPlan{};
    return plan.came ? std::optional<WidePath>(plan.path) : std::nullopt;
}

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

void TouchMemoryFile(const WidePath& path)
{
    if (const std::optional<std::string> bytes = GetMemoryFile(path)) {
        PutMemoryFile(path, *bytes);
    }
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

std::optional<std::size_t> ReadWholeFileInto(const WideString& path, FileReadBuffer& buffer)
{
    if (kmfuzz::Fails(kmfuzz::FileStep::Open, false, path) || kmfuzz::Fails(kmfuzz::FileStep::Read, false, path)) {
        SetLastError(ERROR_READ_FAULT);
        return std::nullopt;
    }
    const auto& files = kmfuzz::Disk().files;
    const auto found = files.find(kmfuzz::Normalised(path));
    if (found == files.end()) {
        return std::nullopt;
    }
    const std::string& bytes = found->second.bytes;
    char* const block = buffer.Grow(bytes.size() + 1, 0);
    if (block == nullptr) {
        return std::nullopt;
    }
    std::copy(bytes.begin(), bytes.end(), block);
    return bytes.size();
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

std::optional<FileStamp> GetExactFileStamp(const WideString& path)
{
    return GetFileStamp(path);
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

bool ReplaceFileAtomically(const WideString& path, std::string_view bytes, const WideString& /*permissionsOf*/,
                           Durability /*durability*/, std::optional<FileStamp>* written)
{
    if (written != nullptr) {
        written->reset();
    }
    for (const kmfuzz::FileStep step :
         {kmfuzz::FileStep::Open, kmfuzz::FileStep::Write, kmfuzz::FileStep::Flush, kmfuzz::FileStep::Rename}) {
        if (kmfuzz::Fails(step, true, path)) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;  // the old file stays; the temporary one is gone
        }
    }
    kmfuzz::PutMemoryFile(path, bytes);
    if (written != nullptr) {
        *written = GetFileStamp(path);
    }
    return true;
}

}  // namespace refhost
