// The settings store's process state: the installation's base folder and one
// SettingsFile per folder, shared by every thread of the host.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "refhost/settings/settings_file.h"

namespace refhost::settings {

struct StoreState {
    std::mutex mutex;                      // guards everything below
    std::optional<WideString> basePath;    // nothing until the host sets one
    std::map<WideString, SettingsFile> files;  // by folder

    // The file in folder, created on first use. Call with mutex held.
    SettingsFile& FileIn(const WideString& folder);
};

// The one state of this process.
StoreState& TheStoreState();

}  // namespace refhost::settings
