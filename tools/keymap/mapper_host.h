// The tool as a host of the key mapper: the library loaded by its file name,
// the host record, the reference host's settings store, session and command
// service pointed at one settings folder, and the modules that the folder's
// sections name registered with both managers, top layers switched on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_record.h"
#include "manager/base_key_map_manager.h"
#include "tools/common/library_loader.h"
#include "tools/common/mapper_api.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/file_snapshot.h"
#include "tools/keymap/key_names.h"
#include "tools/keymap/planned_file_faults.h"
#include "tools/keymap/settings_folder.h"
#include "tools/keymap/settings_hold.h"
#include "tools/keymap/user_file_keeper.h"

namespace keymap_tool {

struct FiredCommand {
    std::string module;
    UINT cmd;
    LONG toggle;
};

enum class Family { Keyboard, Jog };

// What a command does with the settings: an edit holds the user's settings
// lock from before the key maps load until the host stops.
enum class Access { Read, Edit };

class MapperHost {
public:
    explicit MapperHost(const SettingsFolder& folder);
    // Stops the key mapper, gives up the settings hold and points the host's
    // services away again.
    ~MapperHost();
    MapperHost(const MapperHost&) = delete;
    MapperHost& operator=(const MapperHost&) = delete;

    // Loads, binds and starts the key mapper and registers the modules, for
    // an edit inside the settings hold; false with the reason in error when
    // any of it fails. An edit also fails when a read of a settings file
    // failed while the key maps loaded (LoadMissedReads()): a save could
    // then write over assignments that the load never saw.
    bool Start(bool trace, Access access, std::string& error);

    // Whether a settings file was there but could not be read while the key
    // maps loaded, so that they may lack what the file holds. A host that
    // saves must not save then.
    bool LoadMissedReads() const { return m_loadMissedReads; }

    CBaseKeyMapManager& Manager(Family family);
    const kmtools::MapperApi& Api() const { return m_api; }
    const std::vector<std::string>& Modules(Family family) const;
    // The settings files as they were when the key mapper loaded them. A
    // command that only reads makes this copy on its first use, so that one
    // that needs none (list) never holds it beside the key maps.
    const StoredFiles& Stored() const;
    // Whether the key maps loaded the lists that Stored() holds: false when
    // another program wrote the user's file while they loaded (or, for a
    // command that reads, before Stored() read it), so that they may hold
    // assignments that Stored() does not name.
    bool StoredAsLoaded() const;
    // Whether the key mapper's profile cache reads both settings files, as
    // they were when the key maps loaded, as the store and Stored() do.
    bool ReadAlikeByTheCache() const { return m_readAlikeByTheCache; }
    // The user's settings file as it was once the key maps had loaded; an
    // edit's only (a command that reads keeps no copy of it).
    const FileSnapshot& LoadedUserFile() const { return *m_loadedUserFile; }

    // For an edit that fails: puts the user's settings file back as it was
    // when the settings hold was taken (the same bytes, or no file), while
    // the hold still keeps other programs out; the lock file and folders
    // that the hold made for a user who had none go when the host stops.
    // False, with the problem in error, when the file could not be put back.
    // Nothing to do for a host started for reading.
    bool PutBackUserFile(std::string& error);

    // The commands fired since the last call, oldest first.
    std::vector<FiredCommand> TakeFired();

private:
    static int FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int reserved, MSG* message);
    bool RegisterAll(Family family, std::string& error);

    // The user's file as the key maps loaded it, told by its size and a hash
    // of its bytes: what a later copy of a reading command is checked against.
    struct Fingerprint {
        bool present = false;
        std::size_t size = 0;
        std::size_t hash = 0;
        static Fingerprint Of(const std::optional<std::string>& bytes);
        bool operator==(const Fingerprint&) const = default;
    };

    SettingsFolder m_folder;
    mutable std::optional<StoredFiles> m_stored;  // made by Start for an edit, by Stored() for a read
    Fingerprint m_userAsLoaded;
    std::optional<FileSnapshot> m_loadedUserFile;
    std::optional<PlannedFileFaults> m_faults;
    std::optional<UserFileKeeper> m_keeper;
    std::optional<SettingsHold> m_hold;
    std::optional<kmtools::LoadedLibrary> m_library;
    kmtools::MapperApi m_api;
    tagKQMain m_record{};
    std::vector<std::string> m_keyboardModules;
    std::vector<std::string> m_jogModules;
    std::vector<FiredCommand> m_fired;
    mutable bool m_storedAsLoaded = false;
    bool m_readAlikeByTheCache = false;
    bool m_loadMissedReads = false;
    bool m_servicesSet = false;
    bool m_started = false;
};

// One key map as the manager's enumeration describes it.
struct KeyMapRecord {
    std::string name;
    std::string title;
    DWORD flags;
    UINT id;
};
// The family's key maps as the manager enumerates them, layers included.
std::vector<KeyMapRecord> EnumerateKeyMaps(const MapperHost& host, Family family);

// "KEYBOARD" or "JOG", as the sections spell the family.
std::string FamilyName(Family family);
// "keyboard" or "jog", as the tool's files and pages name the family.
const char* FamilyWord(Family family);

// A key's name as the tools print it for the family ("Ctrl+F5", "Shift+Jog 0x01").
std::string KeyName(Family family, UINT modifier, UINT key);
std::string KeyName(Family family, const KeyChord& chord);

// A module's name is UTF-8 to the tool's user, wide text to the managers,
// and code page 1252 in the settings files' section names.
kmtools::WideString WideName(const std::string& module);
// The name as the settings files spell it; the name as it is when code page
// 1252 lacks one of its letters, which no section of a file can then hold.
std::string StoredSpelling(const std::string& module);
// Whether code page 1252 holds every letter of the name.
bool StorableName(const std::string& module);
// Text of the settings files (code page 1252) as the tool's UTF-8.
std::string Utf8FromStored(std::string_view bytes);

}  // namespace keymap_tool
