#include "refhost/settings/settings_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "refhost/settings/settings_lock.h"

namespace refhost::settings {

namespace {

// File times come from a clock that may advance in steps of milliseconds (of
// seconds on some file systems): a file changed again within the same step
// keeps its stamp. A copy read this soon after the file's last change is
// therefore compared byte for byte on the next look instead of trusted.
constexpr std::int64_t kStampSettleNs = 2'000'000'000;

bool IsSettled(const std::optional<FileStamp>& stamp, std::int64_t seenAtNs)
{
    return !stamp || seenAtNs - std::max(stamp->modifiedNs, stamp->changedNs) >= kStampSettleNs;
}

}  // namespace

SettingsFile::SettingsFile(WideString folder)
    : m_folder(std::move(folder)), m_path(JoinPath(m_folder, TEXT("Settings.ini")))
{
}

std::optional<std::string> SettingsFile::ReadBytes(const std::optional<FileStamp>& stamp) const
{
    return stamp ? ReadWholeFile(m_path) : std::optional<std::string>(std::string());
}

void SettingsFile::Remember(std::optional<FileStamp> stamp, std::int64_t seenAtNs, bool readable,
                            IniDocument document)
{
    m_snapshot = Snapshot{stamp, readable && IsSettled(stamp, seenAtNs), readable, std::move(document)};
    ++m_generation;
}

const SettingsFile::Snapshot& SettingsFile::Look()
{
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    if (m_snapshot && m_snapshot->settled && m_snapshot->stamp == stamp) {
        return *m_snapshot;
    }
    Reread(stamp, FileClockNowNs());
    return *m_snapshot;
}

bool SettingsFile::Reread(const std::optional<FileStamp>& stamp, std::int64_t seenAtNs)
{
    std::optional<std::string> bytes = ReadBytes(stamp);
    const bool readable = bytes.has_value();
    if (m_snapshot && readable && m_snapshot->document.Text() == *bytes) {
        Remember(stamp, seenAtNs, readable, std::move(m_snapshot->document));  // same text: no new parse
    } else {
        Remember(stamp, seenAtNs, readable, IniDocument(std::move(bytes).value_or(std::string())));
    }
    return readable;
}

WideString SettingsFile::LockPath() const
{
    return m_path + TEXT(".lock");
}

FileResult SettingsFile::Hold()
{
    bool timedOut = false;
    {
        const std::lock_guard<std::mutex> changing(m_changeGuard);
        if (m_holds > 0) {
            if (m_holds == std::numeric_limits<unsigned>::max()) {
                return FileResult::Failed;
            }
            ++m_holds;
            return FileResult::Done;
        }
        if (!CreateFolders(m_folder)) {
            return FileResult::Failed;
        }
        WaitedLock waited = AcquireSettingsLock(LockPath());
        if (waited.lock) {
            m_heldLock = std::move(waited.lock);
            m_holds = 1;
            return FileResult::Done;
        }
        timedOut = waited.timedOut;
    }
    if (!timedOut) {
        return FileResult::Failed;
    }
    TraceGivingUp(LockPath());
    return FileResult::LockTimedOut;
}

void SettingsFile::Release()
{
    const std::lock_guard<std::mutex> changing(m_changeGuard);
    if (m_holds > 0 && --m_holds == 0) {
        m_heldLock.reset();
    }
}

FileResult SettingsFile::Update(const Edit& edit)
{
    // A change that the file holds already is answered like a read, from the
    // copy of the file as it is now: no lock, no write. Any other process
    // changes the file only by a change of its own, which then comes after
    // this one.
    std::optional<std::string> changed;
    std::uint64_t seenGeneration = 0;
    {
        const std::lock_guard<std::mutex> guard(m_copyGuard);
        const Snapshot& seen = Look();
        seenGeneration = m_generation;
        if (seen.readable) {
            changed = edit(seen.document);
            if (!changed) {
                return FileResult::Done;
            }
        }
    }
    if (!CreateFolders(m_folder)) {
        return FileResult::Failed;
    }
    bool timedOut = false;
    {
        const std::lock_guard<std::mutex> changing(m_changeGuard);
        // Inside a hold this process has the lock already: a second lock on
        // the same file would wait for the first.
        if (m_holds > 0) {
            return UpdateUnderTheLock(edit, std::move(changed), seenGeneration);
        }
        WaitedLock waited = AcquireSettingsLock(LockPath());
        if (waited.lock) {
            const ExclusiveFileLock ownLock = std::move(*waited.lock);
            return UpdateUnderTheLock(edit, std::move(changed), seenGeneration);
        }
        timedOut = waited.timedOut;
    }
    if (!timedOut) {
        return FileResult::Failed;
    }
    TraceGivingUp(LockPath());
    return FileResult::LockTimedOut;
}

FileResult SettingsFile::UpdateUnderTheLock(const Edit& edit, std::optional<std::string> changed,
                                            std::uint64_t seenGeneration)
{
    // Under the lock the file on disk is the truth: another process may have
    // changed it since this process looked, and inside a hold so may a program
    // that does not take the lock, or a hand edit. A copy whose stamp the file
    // still has is that file, unless the file changed too recently for its
    // stamp to tell. A reader may have renewed the copy since the look above:
    // the edit is then made again from the copy as it is.
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    const std::int64_t seenAtNs = FileClockNowNs();
    {
        const std::lock_guard<std::mutex> guard(m_copyGuard);
        if (!m_snapshot || !m_snapshot->settled || m_snapshot->stamp != stamp) {
            if (!Reread(stamp, seenAtNs)) {
                return FileResult::Failed;  // a file that cannot be read must not be replaced by one that lacks its values
            }
        }
        if (!changed || m_generation != seenGeneration) {
            changed = edit(m_snapshot->document);
            if (!changed) {
                return FileResult::Done;
            }
        }
    }
    // Written and parsed without the copy's guard: readers meanwhile see the
    // old file or the new one, whichever the disk holds.
    if (!ReplaceFileAtomically(m_path, *changed)) {
        return FileResult::Failed;
    }
    const std::optional<FileStamp> written = GetFileStamp(m_path);
    const std::int64_t writtenAtNs = FileClockNowNs();
    IniDocument document(std::move(*changed));
    const std::lock_guard<std::mutex> guard(m_copyGuard);
    Remember(written, writtenAtNs, true, std::move(document));
    return FileResult::Done;
}

}  // namespace refhost::settings
