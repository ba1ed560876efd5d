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
                            IniDocument document, std::optional<Voucher> voucher)
{
    const bool settled = readable && IsSettled(stamp, seenAtNs);
    if (settled || !readable) {
        voucher.reset();
    }
    m_snapshot = Snapshot{stamp, settled, readable, std::move(voucher), std::move(document)};
    ++m_generation;
}

const SettingsFile::Snapshot& SettingsFile::Look()
{
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    if (!KeptCopyIsTheFile(stamp)) {
        Reread(stamp, FileClockNowNs());
    }
    if (m_snapshot->settled) {
        m_spare = IniDocument::Storage();
    }
    return *m_snapshot;
}

bool SettingsFile::KeptCopyIsTheFile(const std::optional<FileStamp>& stamp) const
{
    if (!m_snapshot || m_snapshot->stamp != stamp) {
        return false;
    }
    if (m_snapshot->settled) {
        return true;
    }
    const std::optional<Voucher>& voucher = m_snapshot->voucher;
    if (!voucher) {
        return false;
    }
    const std::uint64_t hold = m_currentHold.load();
    if (hold != 0 ? voucher->hold != hold : !voucher->ownWrite) {
        return false;  // compared once per hold; another program's recent write on every look outside one
    }
    // Once the file could have settled, one more comparison settles the copy,
    // so that a change within the clock step of the vouched one is seen then.
    return !IsSettled(stamp, FileClockNowNs()) && GetExactFileStamp(m_path) == voucher->exact;
}

bool SettingsFile::Reread(const std::optional<FileStamp>& stamp, std::int64_t seenAtNs)
{
    // Under a hold, the copy compared now stands for the file for the rest of
    // the hold while the file keeps its exact stamp, taken before the bytes so
    // that a change during the read moves it.
    std::optional<Voucher> voucher;
    const std::uint64_t hold = m_currentHold.load();
    if (hold != 0 && stamp && !IsSettled(stamp, seenAtNs)) {
        if (const std::optional<FileStamp> exact = GetExactFileStamp(m_path)) {
            voucher = Voucher{*exact, false, hold};
        }
    }
    std::optional<std::string> bytes = ReadBytes(stamp);
    const bool readable = bytes.has_value();
    if (m_snapshot && readable && m_snapshot->document.Text() == *bytes) {
        // Same text: no new parse; a copy this process wrote stays its own.
        if (voucher && m_snapshot->voucher && m_snapshot->voucher->ownWrite) {
            voucher->ownWrite = m_snapshot->voucher->exact == voucher->exact;
        }
        Remember(stamp, seenAtNs, readable, std::move(m_snapshot->document), voucher);
    } else {
        Remember(stamp, seenAtNs, readable, IniDocument(std::move(bytes).value_or(std::string())), voucher);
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
            m_currentHold.store(++m_holdsTaken);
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
        m_currentHold.store(0);  // before the lock goes: others may write from then on
        m_heldLock.reset();
    }
}

FileResult SettingsFile::Update(const Edit& edit)
{
    // A change that the file holds already is answered like a read, from the
    // copy of the file as it is now: no lock, no write. Any other process
    // changes the file only by a change of its own, which then comes after
    // this one.
    std::optional<IniDocument> changed;
    std::uint64_t seenGeneration = 0;
    {
        const std::lock_guard<std::mutex> guard(m_copyGuard);
        const Snapshot& seen = Look();
        seenGeneration = m_generation;
        if (seen.readable) {
            changed = edit(seen.document, m_spare);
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

FileResult SettingsFile::UpdateUnderTheLock(const Edit& edit, std::optional<IniDocument> changed,
                                            std::uint64_t seenGeneration)
{
    // Under the lock the file on disk is the truth: another process may have
    // changed it since this process looked, and inside a hold so may a program
    // that does not take the lock, or a hand edit. A copy whose stamp the file
    // still has is that file, unless the file changed too recently for its
    // stamp to tell and nothing else vouches for the copy. A reader may have
    // renewed the copy since the look above: the edit is then made again from
    // the copy as it is.
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    const std::int64_t seenAtNs = FileClockNowNs();
    {
        const std::lock_guard<std::mutex> guard(m_copyGuard);
        if (!KeptCopyIsTheFile(stamp)) {
            if (!Reread(stamp, seenAtNs)) {
                return FileResult::Failed;  // a file that cannot be read must not be replaced by one that lacks its values
            }
        }
        if (!changed || m_generation != seenGeneration) {
            changed = edit(m_snapshot->document, m_spare);
            if (!changed) {
                return FileResult::Done;
            }
        }
    }
    // Written without the copy's guard: readers meanwhile see the old file or
    // the new one, whichever the disk holds. The replacement's exact stamp
    // vouches for the written document as long as the file keeps it: the next
    // write of a series reads nothing.
    std::optional<FileStamp> exact;
    if (!ReplaceFileAtomically(m_path, changed->Text(), WideString(), Durability::Flushed, &exact)) {
        return FileResult::Failed;
    }
    const std::optional<FileStamp> written = GetFileStamp(m_path);
    const std::int64_t writtenAtNs = FileClockNowNs();
    std::optional<Voucher> voucher;
    if (exact && written) {
        voucher = Voucher{*exact, true, m_currentHold.load()};
    }
    const std::lock_guard<std::mutex> guard(m_copyGuard);
    IniDocument::Storage replaced = m_snapshot ? std::move(m_snapshot->document).TakeStorage() : IniDocument::Storage();
    Remember(written, writtenAtNs, true, std::move(*changed), voucher);
    m_spare = std::move(replaced);
    return FileResult::Done;
}

}  // namespace refhost::settings
