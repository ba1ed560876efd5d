#include "tools/keymap/user_file_keeper.h"

#include <system_error>

#include "tools/common/utf8_text.h"
#include "tools/keymap/file_snapshot.h"

namespace keymap_tool {

namespace {

std::filesystem::path LockFileOf(const std::filesystem::path& file)
{
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

}  // namespace

UserFileKeeper::UserFileKeeper(const SettingsFolder& folder) : m_file(folder.UserFile()) {}

UserFileKeeper UserFileKeeper::BeforeHold(const SettingsFolder& folder)
{
    UserFileKeeper keeper(folder);
    std::error_code failure;
    // Up to the base folder, which 'keymap init' laid out and which stays.
    for (std::filesystem::path at = keeper.m_file.parent_path(); at != folder.base && at.has_relative_path();
         at = at.parent_path()) {
        if (std::filesystem::exists(at, failure)) {
            break;
        }
        keeper.m_missingFolders.push_back(at);
    }
    keeper.m_lockFileExisted = std::filesystem::exists(LockFileOf(keeper.m_file), failure);
    return keeper;
}

void UserFileKeeper::KeepBytes()
{
    std::error_code failure;
    m_existed = std::filesystem::exists(m_file, failure);
    m_bytes = ReadFileBytes(m_file);
    m_kept = true;
}

bool UserFileKeeper::PutBack(std::string& error)
{
    if (!m_kept) {
        return true;  // the hold was never had, so this run wrote nothing
    }
    m_putBack = true;
    const std::optional<std::string> now = ReadFileBytes(m_file);
    if (now == m_bytes) {
        return true;
    }
    std::error_code failure;
    if (m_bytes ? WriteFileBytes(m_file, *m_bytes)
                : !m_existed && (std::filesystem::remove(m_file, failure) || !std::filesystem::exists(m_file, failure))) {
        return true;
    }
    error = "cannot put " + kmtools::Utf8Path(m_file) + " back as it was before this edit";
    return false;
}

void UserFileKeeper::RemoveWhatTheHoldMade() const
{
    if (!m_putBack || m_existed) {
        return;
    }
    std::error_code failure;
    // Only a lock file that this edit's hold made goes. A program that opened
    // it meanwhile would hold a lock that a later one cannot see; that takes
    // two other first edits of a user who had no settings, begun while this
    // one ran, and is the price of leaving no folder behind.
    if (!m_lockFileExisted) {
        std::filesystem::remove(LockFileOf(m_file), failure);
    }
    // remove() leaves a folder that is not empty: another program's file in
    // it stays, and so do the folders above it.
    for (const std::filesystem::path& folder : m_missingFolders) {
        if (!std::filesystem::remove(folder, failure)) {
            return;
        }
    }
}

}  // namespace keymap_tool
