// The settings store's process state: the installation's base folder, one
// SettingsFile per folder and the LockSettings holds, shared by every thread
// of the host.
//
// The mutex guards only this map of files and holds: it is held to find a
// file, never while a file is read, written or waited for (each SettingsFile
// keeps its own guards), nor while a trace line is sent. Files are never
// removed, so a file found under the mutex may be used after it.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "refhost/settings/settings_file.h"

namespace refhost::settings {

struct StoreState {
    std::mutex mutex;                      // guards everything below but readFailures
    std::optional<WideString> basePath;    // nothing until the host sets one
    // Whether the trace was told that the factory settings were asked for
    // while no base folder is set; again after the host sets one.
    bool toldNoBasePath = false;
    std::map<WideString, SettingsFile> files;  // by folder
    // The folder of each LockSettings hold of a scope, the latest last: a hold
    // stays with the file that the scope named when it was taken.
    std::map<DWORD, std::vector<WideString>> holds;
    // The file that each scope named on its last use, with the folder text
    // (the user's folder or the base folder) that it was found from: a read
    // of the same scope then needs no path built and no search.
    struct RecentFile {
        WideString source;
        SettingsFile* file = nullptr;
    };
    std::map<DWORD, RecentFile> recent;
    // Reads that failed because a settings file was there but could not be
    // read, since the process started.
    std::atomic<DWORD> readFailures{0};

    // The file in folder, created on first use. Call with mutex held.
    SettingsFile& FileIn(const WideString& folder);
};

// The one state of this process.
StoreState& TheStoreState();

}  // namespace refhost::settings
