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

const IniDocument& SettingsFile::Current()
{
    return Look().document;
}

const IniDocument* SettingsFile::CurrentIfReadable()
{
    const Snapshot& seen = Look();
    return seen.readable ? &seen.document : nullptr;
}

WideString SettingsFile::LockPath() const
{
    return m_path + TEXT(".lock");
}

FileResult SettingsFile::Hold()
{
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
    if (!waited.lock) {
        return waited.timedOut ? FileResult::LockTimedOut : FileResult::Failed;
    }
    m_heldLock = std::move(waited.lock);
    m_holds = 1;
    return FileResult::Done;
}

void SettingsFile::Release()
{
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
    const Snapshot& seen = Look();
    if (seen.readable) {
        changed = edit(seen.document);
        if (!changed) {
            return FileResult::Done;
        }
    }
    if (!CreateFolders(m_folder)) {
        return FileResult::Failed;
    }
    // Inside a hold this process has the lock already: a second lock on the
    // same file would wait for the first.
    std::optional<ExclusiveFileLock> ownLock;
    if (m_holds == 0) {
        WaitedLock waited = AcquireSettingsLock(LockPath());
        if (!waited.lock) {
            return waited.timedOut ? FileResult::LockTimedOut : FileResult::Failed;
        }
        ownLock = std::move(waited.lock);
    }
    // Under the lock the file on disk is the truth: another process may have
    // changed it since this process looked, and inside a hold so may a program
    // that does not take the lock, or a hand edit. A copy whose stamp the file
    // still has is that file, unless the file changed too recently for its
    // stamp to tell.
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    const std::int64_t seenAtNs = FileClockNowNs();
    if (!changed || !m_snapshot->settled || m_snapshot->stamp != stamp) {
        if (!Reread(stamp, seenAtNs)) {
            return FileResult::Failed;  // a file that cannot be read must not be replaced by one that lacks its values
        }
        changed = edit(m_snapshot->document);
        if (!changed) {
            return FileResult::Done;
        }
    }
    if (!ReplaceFileAtomically(m_path, *changed)) {
        return FileResult::Failed;
    }
    Remember(GetFileStamp(m_path), FileClockNowNs(), true, IniDocument(std::move(*changed)));
    return FileResult::Done;
}

}  // namespace refhost::settings
