#include "tools/keymap/mapper_host.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>

#include "host/session.h"
#include "host/settings_store.h"
#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "refhost/reference_host.h"
#include "tools/common/utf8_text.h"

namespace keymap_tool {

namespace {

// The key mapper ends its trace lines with CR LF, as a host's log file wants.
void PrintTraceLine(void*, UINT channel, UINT level, const WCHAR* line)
{
    std::string text = kmtools::ToUtf8(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::fprintf(stderr, "trace [%u/%u] %s\n", channel, level, text.c_str());
}

// The section names of a family's key maps, as the tool spells them.
std::vector<std::string> ModuleNamesInUtf8(std::string_view factoryText, std::string_view userText,
                                           const std::string& family)
{
    std::vector<std::string> modules;
    for (const std::string& spelled : DiscoverModules(factoryText, userText, family)) {
        modules.push_back(Utf8FromStored(spelled));
    }
    return modules;
}

// The enumeration's callback has no context but the user value; the tools
// enumerate from one thread, one list at a time.
std::vector<KeyMapRecord>* g_collected = nullptr;

int CollectKeyMap(tagKBMapInfo* info, DWORD)
{
    g_collected->push_back(KeyMapRecord{kmtools::ToUtf8(info->szName), kmtools::ToUtf8(info->szTitle), info->dwFlags,
                                        info->nID});
    return 0;
}

}  // namespace

std::vector<KeyMapRecord> EnumerateKeyMaps(const MapperHost& host, Family family)
{
    std::vector<KeyMapRecord> records;
    // The callback appends to this local list, so the pointer is good for the one enumeration call
    // below and is cleared before the list is returned.
    g_collected = &records;
    (family == Family::Jog ? host.Api().EnumJogMaps : host.Api().EnumKeyboardMaps)(&CollectKeyMap, 0);
    g_collected = nullptr;
    return records;
}

std::string FamilyName(Family family) { return family == Family::Jog ? "JOG" : "KEYBOARD"; }

const char* FamilyWord(Family family) { return family == Family::Jog ? "jog" : "keyboard"; }

std::string KeyName(Family family, UINT modifier, UINT key) { return KeyName(family, ChordOfIndex(modifier, key)); }

std::string KeyName(Family family, const KeyChord& chord)
{
    return family == Family::Jog ? JogKeyName(chord) : KeyboardKeyName(chord);
}

kmtools::WideString WideName(const std::string& module) { return kmtools::FromUtf8(module); }

std::string StoredSpelling(const std::string& module)
{
    return kmtools::ToCodePage1252(WideName(module)).value_or(module);
}

bool StorableName(const std::string& module) { return kmtools::ToCodePage1252(WideName(module)).has_value(); }

std::string Utf8FromStored(std::string_view bytes) { return kmtools::ToUtf8(kmtools::FromCodePage1252(bytes)); }

MapperHost::MapperHost(const SettingsFolder& folder) : m_folder(folder) {}

MapperHost::~MapperHost()
{
    if (m_started) {
        m_api.UnregisterMapper(&m_record);
        m_api.RemoveMapper(&m_record);
    }
    if (m_api.MapperCacheUserProfile != nullptr) {
        m_api.MapperCacheUserProfile(0);  // the copies go with the host
    }
    m_hold.reset();  // while the session still names the file it holds
    m_faults.reset();
    if (m_keeper) {
        m_keeper->RemoveWhatTheHoldMade();
    }
    if (m_servicesSet) {
        RefHost_Reset();
        CSessionManager::SetCurrentUserPath(nullptr);
        CSiteManager::SetBasePath(nullptr);
    }
}

bool MapperHost::Start(bool trace, Access access, std::string& error)
{
    const kmtools::WideString base = kmtools::ToWide(m_folder.base);
    if (base.size() >= std::size(m_record.szBasePath)) {
        error = "the settings folder's path is too long: " + kmtools::Utf8Path(m_folder.base) + "; name a shorter one";
        return false;
    }
    m_library.emplace(kmtools::KeymapperPath());
    if (!m_library->IsLoaded()) {
        error = "cannot load the key mapper: " + m_library->Error() + "; keep it beside the tool";
        return false;
    }
    const std::vector<std::string> missing = m_api.Bind(*m_library);
    if (!missing.empty()) {
        error = "the key mapper lacks the export " + missing.front() + "; rebuild it";
        return false;
    }
    CSiteManager::SetBasePath(base.c_str());
    CSessionManager::SetCurrentUserPath(kmtools::ToWide(m_folder.UserFolder()).c_str());
    RefHost_SetCommandHandler(&MapperHost::FireCommand, this);
    if (trace) {
        RefHost_SetTraceSink(&PrintTraceLine, nullptr);
    }
    m_servicesSet = true;
    m_faults.emplace(m_folder.UserFile());
    // Before anything is read: registration loads the key maps, and an edit
    // saves from what they loaded.
    if (access == Access::Edit) {
        m_keeper.emplace(UserFileKeeper::BeforeHold(m_folder));
        std::optional<SettingsHold> hold = SettingsHold::Take(m_folder, error);
        if (!hold) {
            return false;
        }
        m_hold.emplace(std::move(*hold));
        m_keeper->KeepBytes();
    }
    const DWORD readFailures = RefHost_SettingsReadFailures();
    m_record.cbSize = sizeof m_record;
    m_record.dwVersion = KQMAIN_VERSION;
    base.copy(m_record.szBasePath, std::size(m_record.szBasePath) - 1);
    if (m_api.InitMapper(&m_record) != 1 || m_record.pKeyMapManager == nullptr ||
        m_record.pJogKeyMapManager == nullptr) {
        error = "the key mapper did not start";
        return false;
    }
    m_started = true;
    std::optional<std::string> userBytes = ReadFileBytes(m_folder.UserFile());
    {
        // Only the names here: the tool's copy of the files is made once the
        // key maps have loaded and the key mapper's copies are gone, so that
        // the two never take the memory side by side.
        const std::string factoryText = ReadFileBytes(m_folder.FactoryFile()).value_or(std::string());
        const std::string_view userText = userBytes ? std::string_view(*userBytes) : std::string_view();
        m_keyboardModules = ModuleNamesInUtf8(factoryText, userText, "KEYBOARD");
        m_jogModules = ModuleNamesInUtf8(factoryText, userText, "JOG");
        m_readAlikeByTheCache = IniFile::ReadAlikeByTheCache(factoryText) && IniFile::ReadAlikeByTheCache(userText);
    }
    // A command that only reads loads the key maps from one read of each
    // settings file: with the cache off each value read is a look at the file
    // by the store, and a whole-file compare while the file is recent. An
    // edit reads through the store, under its hold, what the disk holds, so
    // that a read that fails there is known to fail (LoadMissedReads). Files
    // that the cache reads otherwise than the store are read through the
    // store too, as the tool's copy of them reads and as an edit starts.
    m_api.MapperCacheUserProfile(access == Access::Read && m_readAlikeByTheCache ? 1 : 0);
    m_userAsLoaded = Fingerprint::Of(userBytes);
    if (access == Access::Read) {
        userBytes.reset();  // the key maps load their own copy: not both at once
    }
    if (!RegisterAll(Family::Keyboard, error) || !RegisterAll(Family::Jog, error)) {
        return false;
    }
    m_api.MapperUserProfileTouched();  // the tables hold what the copies held
    if (access == Access::Edit) {
        FileSnapshot loaded = FileSnapshot::Take(m_folder.UserFile());
        m_storedAsLoaded = loaded.Holds(userBytes);
        m_loadedUserFile.emplace(std::move(loaded));  // an edit looks again before it saves
        // The factory's file is the installation's and changes with it only.
        m_stored = StoredFiles{IniFile(ReadFileBytes(m_folder.FactoryFile()).value_or(std::string())),
                               IniFile(std::move(userBytes).value_or(std::string()))};
    }
    m_loadMissedReads = RefHost_SettingsReadFailures() != readFailures;
    if (m_loadMissedReads && access == Access::Edit) {
        error = "cannot read the user's settings file " + kmtools::Utf8Path(m_folder.UserFile()) +
                " (a read failed while the key maps loaded); nothing is written, since a save could lose "
                "assignments that the load did not see; try again, and check the disk if it keeps failing";
        return false;
    }
    return true;
}

MapperHost::Fingerprint MapperHost::Fingerprint::Of(const std::optional<std::string>& bytes)
{
    return bytes ? Fingerprint{true, bytes->size(), std::hash<std::string_view>{}(*bytes)} : Fingerprint{};
}

const StoredFiles& MapperHost::Stored() const
{
    if (!m_stored) {
        std::optional<std::string> userBytes = ReadFileBytes(m_folder.UserFile());
        m_storedAsLoaded = Fingerprint::Of(userBytes) == m_userAsLoaded;
        m_stored = StoredFiles{IniFile(ReadFileBytes(m_folder.FactoryFile()).value_or(std::string())),
                               IniFile(std::move(userBytes).value_or(std::string()))};
    }
    return *m_stored;
}

bool MapperHost::StoredAsLoaded() const
{
    Stored();
    return m_storedAsLoaded;
}

bool MapperHost::PutBackUserFile(std::string& error)
{
    return !m_keeper || m_keeper->PutBack(error);
}

bool MapperHost::RegisterAll(Family family, std::string& error)
{
    CBaseKeyMapManager& manager = Manager(family);
    // Ids start at 1 in each family, so a keyboard module and a jog module can have the same one.
    UINT id = 0;
    for (const std::string& module : Modules(family)) {
        const kmtools::WideString name = WideName(module);
        if (manager.RegisterModule(++id, nullptr, name.c_str(), name.c_str(), 0) != 1) {
            error = "the " + FamilyName(family) + " manager refused the module '" + module +
                    "'; check its section name with 'keymap check'";
            return false;
        }
    }
    manager.EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    return true;
}

// Call it only after Start has succeeded; until then the record's manager pointers may be null.
CBaseKeyMapManager& MapperHost::Manager(Family family)
{
    if (family == Family::Jog) {
        return *m_record.pJogKeyMapManager;
    }
    return *m_record.pKeyMapManager;
}

const std::vector<std::string>& MapperHost::Modules(Family family) const
{
    return family == Family::Jog ? m_jogModules : m_keyboardModules;
}

std::vector<FiredCommand> MapperHost::TakeFired()
{
    // The swap hands over the list and leaves m_fired empty, so a second call with nothing fired
    // in between returns an empty list.
    std::vector<FiredCommand> fired;
    fired.swap(m_fired);
    return fired;
}

int MapperHost::FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int, MSG*)
{
    static_cast<MapperHost*>(context)->m_fired.push_back(FiredCommand{kmtools::ToUtf8(module), cmd, toggle});
    return 1;
}

}  // namespace keymap_tool
