// The settings folder of one test: a fresh temporary folder holding a user
// folder ("user", with Settings/Settings.ini) and an installation base folder
// ("base", with All users/Settings/Settings.ini), the session's current user
// path and the store's base path pointed at them while it lives, and both
// paths reset afterwards.
//
// Header only, so that it binds the host's services the way each test
// program does (the reference host linked statically or as a library).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/session.h"
#include "host/settings_store.h"
#include "platform/win32.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace kmtest {

class SettingsFolder {
public:
    // Points both paths into the folder and creates nothing below it: the
    // store's tests see how it lays out a folder of its own.
    SettingsFolder()
    {
        CSessionManager::SetCurrentUserPath(ToWide(UserFolder()).c_str());
        CSiteManager::SetBasePath(WideBasePath().c_str());
    }

    ~SettingsFolder()
    {
        CSessionManager::SetCurrentUserPath(nullptr);
        CSiteManager::SetBasePath(nullptr);
    }

    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    // Both files' folders, without files.
    void CreateFolders() const
    {
        std::filesystem::create_directories(UserFile().parent_path());
        std::filesystem::create_directories(FactoryFile().parent_path());
    }

    std::filesystem::path UserFolder() const { return m_temp.Path() / "user"; }
    std::filesystem::path BaseFolder() const { return m_temp.Path() / "base"; }
    std::filesystem::path UserFile() const { return UserFolder() / "Settings" / "Settings.ini"; }
    std::filesystem::path FactoryFile() const { return BaseFolder() / "All users" / "Settings" / "Settings.ini"; }
    // The file of a scope: the factory's for all users, else the user's.
    std::filesystem::path FileOf(DWORD scope) const
    {
        return scope == SETTINGS_SCOPE_ALL_USERS ? FactoryFile() : UserFile();
    }
    // The base folder as the host record's szBasePath and the store take it.
    WideString WideBasePath() const { return ToWide(BaseFolder()); }

    // A scope's file written by hand, or read back, byte for byte.
    void Write(DWORD scope, std::string_view bytes) const { WriteFileBytes(FileOf(scope), bytes); }
    std::string Read(DWORD scope) const { return ReadFileBytes(FileOf(scope)); }

private:
    TempFolder m_temp;
};

}  // namespace kmtest
