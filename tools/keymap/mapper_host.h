// The tool as a host of the key mapper: the library loaded by its file name,
// the host record, the reference host's settings store, session and command
// service pointed at one settings folder, and the modules that the folder's
// sections name registered with both managers, top layers switched on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_record.h"
#include "keyboard/base_key_map_manager.h"
#include "tools/common/library_loader.h"
#include "tools/common/mapper_api.h"
#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

struct FiredCommand {
    std::string module;
    UINT cmd;
    LONG toggle;
};

enum class Family { Keyboard, Jog };

class MapperHost {
public:
    explicit MapperHost(const SettingsFolder& folder);
    // Stops the key mapper and points the host's services away again.
    ~MapperHost();
    MapperHost(const MapperHost&) = delete;
    MapperHost& operator=(const MapperHost&) = delete;

    // Loads, binds and starts the key mapper and registers the modules;
    // false with the reason in error when any of it fails.
    bool Start(bool trace, std::string& error);

    CBaseKeyMapManager& Manager(Family family);
    const kmtools::MapperApi& Api() const { return m_api; }
    const std::vector<std::string>& Modules(Family family) const;
    // The settings files as they were when the key mapper loaded them.
    const StoredFiles& Stored() const { return m_stored; }

    // The commands fired since the last call, oldest first.
    std::vector<FiredCommand> TakeFired();

private:
    static int FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int reserved, MSG* message);
    bool RegisterAll(Family family, std::string& error);

    SettingsFolder m_folder;
    StoredFiles m_stored;
    std::optional<kmtools::LoadedLibrary> m_library;
    kmtools::MapperApi m_api;
    tagKQMain m_record{};
    std::vector<std::string> m_keyboardModules;
    std::vector<std::string> m_jogModules;
    std::vector<FiredCommand> m_fired;
    bool m_servicesSet = false;
    bool m_started = false;
};

// "KEYBOARD" or "JOG", as the sections spell the family.
std::string FamilyName(Family family);

}  // namespace keymap_tool
