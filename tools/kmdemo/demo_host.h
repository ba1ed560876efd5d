// The host around the key mapper in this program: a settings folder laid out
// from the factory settings, the host's settings store and session pointed at
// it, the host record, and a command service that prints what fires.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_record.h"
#include "platform/win32.h"

namespace kmdemo {

struct FiredCommand {
    std::string module;
    UINT cmd;
    LONG toggle;
};

class DemoHost {
public:
    DemoHost() = default;
    // Points the host's services away from the folder again.
    ~DemoHost();
    DemoHost(const DemoHost&) = delete;
    DemoHost& operator=(const DemoHost&) = delete;

    // Empties workFolder, copies the factory settings folder (its "All
    // users/Settings/Settings.ini") into it as the installation's base folder,
    // gives a user a folder below it and makes the host's services use both.
    // False, with the reason in error, when the folder cannot be laid out.
    bool Start(const std::filesystem::path& factoryFolder, const std::filesystem::path& workFolder,
               std::string& error);

    tagKQMain& Record() { return m_record; }
    std::filesystem::path UserSettingsFile() const { return m_userFolder / "Settings" / "Settings.ini"; }

    // The commands fired since the last call, oldest first.
    std::vector<FiredCommand> TakeFired();

private:
    static int FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int reserved, MSG* message);

    tagKQMain m_record{};
    std::filesystem::path m_userFolder;
    std::vector<FiredCommand> m_fired;
    bool m_started = false;
};

}  // namespace kmdemo
