#include "tools/keymap/settings_backups.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "tools/keymap/file_snapshot.h"

namespace keymap_tool {

namespace {

std::string UtcDate(const std::filesystem::file_time_type& time)
{
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(time));
    char text[32] = {};
    if (const std::tm* utc = std::gmtime(&seconds)) {
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
    }
    return text;
}

bool Move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code failure;
    if (!std::filesystem::exists(from, failure)) {
        return !failure;
    }
    std::filesystem::rename(from, to, failure);
    return !failure;
}

}  // namespace

std::filesystem::path BackupFile(const SettingsFolder& folder, int number)
{
    std::filesystem::path file = folder.UserFile();
    file += number == 1 ? std::string(".backup") : ".backup." + std::to_string(number);
    return file;
}

std::vector<SettingsBackup> ListBackups(const SettingsFolder& folder)
{
    std::vector<SettingsBackup> backups;
    for (int number = 1; number <= kKeptBackups; ++number) {
        const std::filesystem::path file = BackupFile(folder, number);
        std::error_code failure;
        const std::uintmax_t size = std::filesystem::file_size(file, failure);
        const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, failure);
        if (!failure && std::filesystem::is_regular_file(file, failure)) {
            backups.push_back(SettingsBackup{number, file, UtcDate(written), size});
        }
    }
    return backups;
}

bool KeepBackup(const SettingsFolder& folder, const std::string& bytes)
{
    std::error_code failure;
    std::filesystem::remove(BackupFile(folder, kKeptBackups + 1), failure);
    if (failure) {
        return false;
    }
    for (int number = kKeptBackups; number >= 1; --number) {
        if (!Move(BackupFile(folder, number), BackupFile(folder, number + 1))) {
            return false;
        }
    }
    std::filesystem::create_directories(folder.UserFile().parent_path(), failure);
    // The backup holds the user's settings: it is as private as their file.
    return !failure && WriteFileBytes(BackupFile(folder, 1), bytes, folder.UserFile());
}

void ForgetOldestBackup(const SettingsFolder& folder)
{
    std::error_code failure;
    std::filesystem::remove(BackupFile(folder, kKeptBackups + 1), failure);
}

bool DropBackup(const SettingsFolder& folder, int number)
{
    std::error_code failure;
    std::filesystem::remove(BackupFile(folder, number), failure);
    if (failure) {
        return false;
    }
    for (int older = number + 1; older <= kKeptBackups + 1; ++older) {
        if (!Move(BackupFile(folder, older), BackupFile(folder, older - 1))) {
            return false;
        }
    }
    return true;
}

}  // namespace keymap_tool
