#include "refhost/settings/settings_file.h"

#include <algorithm>
#include <utility>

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
    m_snapshot = Snapshot{stamp, readable && IsSettled(stamp, seenAtNs), std::move(document)};
}

const IniDocument& SettingsFile::Current()
{
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    const std::int64_t seenAtNs = FileClockNowNs();
    if (m_snapshot && m_snapshot->settled && m_snapshot->stamp == stamp) {
        return m_snapshot->document;
    }
    std::optional<std::string> bytes = ReadBytes(stamp);
    const bool readable = bytes.has_value();
    if (m_snapshot && readable && m_snapshot->document.Text() == *bytes) {
        Remember(stamp, seenAtNs, readable, std::move(m_snapshot->document));  // same text: no new parse
    } else {
        Remember(stamp, seenAtNs, readable, IniDocument(std::move(bytes).value_or(std::string())));
    }
    return m_snapshot->document;
}

bool SettingsFile::Update(const Edit& edit)
{
    if (!GetFileStamp(m_path) && !edit(IniDocument())) {
        return true;
    }
    if (!CreateFolders(m_folder)) {
        return false;
    }
    const std::optional<ExclusiveFileLock> lock = ExclusiveFileLock::Acquire(m_path + TEXT(".lock"));
    if (!lock) {
        return false;
    }
    // Under the lock the file on disk is the truth: another process may have
    // changed it since this process last looked.
    const std::optional<FileStamp> stamp = GetFileStamp(m_path);
    const std::int64_t seenAtNs = FileClockNowNs();
    std::optional<std::string> bytes = ReadBytes(stamp);
    if (!bytes) {
        return false;  // a file that cannot be read must not be replaced by one that lacks its values
    }
    IniDocument onDisk(std::move(*bytes));
    std::optional<std::string> changed = edit(onDisk);
    if (!changed) {
        Remember(stamp, seenAtNs, true, std::move(onDisk));
        return true;
    }
    if (!ReplaceFileAtomically(m_path, *changed)) {
        return false;
    }
    Remember(GetFileStamp(m_path), FileClockNowNs(), true, IniDocument(std::move(*changed)));
    return true;
}

}  // namespace refhost::settings
