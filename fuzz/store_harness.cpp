#include "fuzz/store_harness.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/guarded_read.h"
#include "fuzz/harness_failure.h"
#include "fuzz/settings_names.h"
#include "fuzz/store_model.h"
#include "host/settings_store.h"
#include "settings/settings_reader.h"

namespace kmfuzz {

namespace {

constexpr std::size_t kMaxSteps = 10;
// A save rewrites the user's file sixteen times for each key map it saves:
// one save an input, and a few key maps, keep the harness fast enough to
// explore everything else.
constexpr std::size_t kMaxSaves = 1;
// Key maps an input registers at most, the top layer aside.
constexpr std::size_t kMaxModules = 2;

// The user's file as a person left it: a comment, a foreign section whose
// value has a key map's value name, and a key map section with a comment
// and a foreign value of its own.
constexpr std::string_view kUserPreamble =
    "; settings of the user, edited by hand\r\n"
    "[Foreign]\r\n"
    "NONE_DW=7\r\n"
    "Note=keep me\r\n"
    "\r\n"
    "[KEYBOARD_Editor]\r\n"
    "; the editor's keys\r\n"
    "Custom=1\r\n";

// The editor's tables that the user saved before, after the lines written by
// hand: what a save that fails or is killed part way must not spoil. Two
// keys under no modifier (one the factory's, changed), one under Alt.
constexpr std::string_view kUserStoredTables =
    "NONE_DW=2\r\n"
    "NONE_SZ=0000001B:00000006;00000070:00000111;\r\n"
    "ALT_DW=1\r\n"
    "ALT_SZ=0000004A:00000120;\r\n";
constexpr UINT kAltIndex = 3;

// The lookup check asks for these keys alone, so an assignment to a key missing here would go
// unseen by it. 0x1B, 0x41 and 0x70 are the keys that the factory tables assign.
constexpr DWORD kKeys[] = {0x1B, 0x41, 0x4A, 0x70, 0x110, 0x25, 0xFFFFFFFF, 0};
// An entry with command 0 looks up like no entry in a module key map, yet it still counts in a
// saved table and can still be removed.
constexpr DWORD kCommands[] = {0x101, 5, 0x902, 0, 0xFFFFFFFF, 0x12C, 0x10};
// 0, 1 and 2 stand twice because the factory tables fill just these modifiers, so that edits meet
// existing entries more often.
constexpr UINT kModifierChoices[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 8, 0xFFFFFFFF};

WidePath Repeated(WCHAR ch, std::size_t count)
{
    return WidePath(count, ch);
}

// Builds names from character codes, so that control characters and characters such as 0x4E00 need
// no literal in the source.
WidePath Chars(std::initializer_list<unsigned> codes)
{
    WidePath text;
    for (const unsigned code : codes) {
        text.push_back(static_cast<WCHAR>(code));
    }
    return text;
}

const std::vector<WidePath>& ModuleNames()
{
    // "editor" differs from "Editor" only in case, and the model keeps the two apart. "TopLayer"
    // collides with the manager's own layer. "X]\r\nNONE_DW=5", written as it stands, would close
    // its header and begin a value line.
    static const std::vector<WidePath> names{
        TEXT("Editor"), TEXT("Mixer"), TEXT("TopLayer"), TEXT("BottomLayer"), TEXT("editor"), TEXT("Ed[it"),
        TEXT("Ed]it"), TEXT("A=B"), TEXT("Tab\tName"), TEXT("CR\rName"), TEXT("LF\nName"), TEXT("Sp ace"),
        TEXT("NONE_DW=5"), TEXT("X]\r\nNONE_DW=5"), Chars({'C', 't', 'l', 1}), Chars({0x4E00, 'K'}),
        Chars({0x20AC, 'E'}), Chars({0x81, 'U'}), Repeated('M', 99), Repeated('M', 100), Repeated('M', 500)};
    return names;
}

const std::vector<WidePath>& OwnerNames()
{
    // For the top layer these fall into three groups: "Editor" must be accepted, "Sp ace" must be
    // refused, and for one such as "x;y" either answer will do.
    static const std::vector<WidePath> names{
        TEXT("Editor"),       TEXT("Help"),   TEXT("Mixer"),     TEXT("A=B"),
        TEXT("x;y"),          TEXT("Sp ace"), TEXT("Tab\t"),     TEXT("CR\r"),
        TEXT("LF\n"),         TEXT(""),       TEXT("["),         TEXT("]"),
        TEXT("NONE_SZ=Help"), TEXT("=5"),     Chars({'C', 1}),   Chars({0x4E00}),
        Chars({0x20AC, 'E'}), Chars({0x81}),  Repeated('O', 99), Repeated('O', 100),
        Repeated('O', 500)};
    return names;
}

bool IsPlainChar(WCHAR ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
}

// Names that every part must take: letters, digits and '_'.
bool IsPlainName(const WidePath& name, std::size_t maxLength)
{
    return !name.empty() && name.size() <= maxLength && std::all_of(name.begin(), name.end(), IsPlainChar);
}

// Owners that no entry can hold in a form that reads back.
bool IsUnstorableOwner(const WidePath& owner)
{
    // A blank ends the owner within a list entry, a line break ends the line itself, and 0x4E00
    // has no byte in code page 1252.
    return owner.empty() || owner.size() > 99 || std::any_of(owner.begin(), owner.end(), [](WCHAR ch) {
               return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == 0x4E00;
           });
}

// The file's bytes of a name, or nothing when code page 1252 cannot hold it exactly.
std::optional<std::string> NarrowCp1252(const WidePath& text)
{
    // WideCharToMultiByte fails on a length of 0, so the empty text gets its answer here.
    if (text.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    std::string bytes(text.size(), '\0');
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), length,
                                            nullptr, &usedDefault);
    // A character lost in conversion shows as a wrong length, as the default character or as a
    // text that widens to something else. Without the last two tests a different name's bytes
    // could pass for this one's.
    if (written != length || usedDefault || WidenCp1252(bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

WidePath SectionOf(const WidePath& name)
{
    return WidePath(TEXT("KEYBOARD_")) + name;
}

using ModelEntries = std::vector<std::pair<DWORD, ModelAssignment>>;

// A list text read back, with a reader of this harness's own: "%08X:%08X;"
// entries, or "%s %08X:%08X;" with the owner up to the first blank; in the
// list's order, and nothing when a key stands twice.
std::optional<ModelEntries> ParseEntries(std::basic_string_view<WCHAR> text, bool global)
{
    const auto hex = [](std::basic_string_view<WCHAR> digits) -> std::optional<DWORD> {
        DWORD value = 0;
        for (const WCHAR ch : digits) {
            const unsigned code = ch;
            const bool digit = code >= '0' && code <= '9';
            const bool upper = code >= 'A' && code <= 'F';
            if (!digit && !upper) {
                return std::nullopt;
            }
            value = value << 4 | (digit ? code - '0' : code - 'A' + 10);
        }
        return value;
    };
    ModelEntries entries;
    while (!text.empty()) {
        WidePath owner;
        if (global) {
            const std::size_t blank = text.find(WCHAR(' '));
            if (blank == text.npos) {
                return std::nullopt;
            }
            owner.assign(text.substr(0, blank));
            text.remove_prefix(blank + 1);
        }
        if (text.size() < 18 || text[8] != ':' || text[17] != ';') {
            return std::nullopt;
        }
        const std::optional<DWORD> key = hex(text.substr(0, 8));
        const std::optional<DWORD> cmd = hex(text.substr(9, 8));
        const auto sameKey = [&](const auto& entry) { return key && entry.first == *key; };
        if (!key || !cmd || std::any_of(entries.begin(), entries.end(), sameKey)) {
            return std::nullopt;
        }
        entries.push_back({*key, {*cmd, owner}});
        text.remove_prefix(18);
    }
    return entries;
}

// The first count entries of the list, as the loader takes them.
ModelTable FirstEntries(const ModelEntries& entries, std::size_t count)
{
    ModelTable table;
    for (std::size_t i = 0; i < entries.size() && i < count; ++i) {
        table[entries[i].first] = entries[i].second;
    }
    return table;
}

std::optional<ModelTable> ParseList(std::basic_string_view<WCHAR> text, bool global)
{
    const std::optional<ModelEntries> entries = ParseEntries(text, global);
    return entries ? std::optional<ModelTable>(FirstEntries(*entries, entries->size())) : std::nullopt;
}

// A fault for the next save or reload, chosen by the input; none for most.
struct PlannedFault {
    FileStep step = FileStep::Open;
    std::size_t nth = 1;
    bool kill = false;
};

std::string DescribeFault(const PlannedFault& fault)
{
    static const char* const steps[] = {"open", "read", "write", "flush", "rename"};
    return std::string(fault.kill ? "killed at " : "failed ") + steps[static_cast<std::size_t>(fault.step)] + " call " +
           std::to_string(fault.nth);
}

// "NONE_DW", "NONE_SZ" ... "SHIFTCTRLALT_SZ": the lines a save writes.
const std::vector<std::string>& ModifierValueKeys()
{
    // Narrow strings, since they are compared with the bytes of the file. Eight names with two
    // suffixes each give sixteen keys.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const char* name : {"NONE", "SHIFT", "CTRL", "ALT", "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"}) {
            all.push_back(std::string(name) + "_DW");
            all.push_back(std::string(name) + "_SZ");
        }
        return all;
    }();
    return keys;
}

std::string DescribeTable(const ModelTable& table)
{
    // Numbers appear in decimal: key 0x70 with command 0x902 reads 112=2306.
    std::string text = "{";
    for (const auto& [key, assignment] : table) {
        text += " " + Printable(assignment.owner) + (assignment.owner.empty() ? "" : "/") + std::to_string(key) + "=" +
                std::to_string(assignment.cmd);
    }
    return text + " }";
}

class StoreRun {
public:
    explicit StoreRun(ByteSource& input) : m_input(input) {}

    void Run()
    {
        SetSettingsFile(kAllUsersScope, StoreModel::FactoryFileText());
        SetSettingsFile(kUserScope, std::string(kUserPreamble) + std::string(kUserStoredTables));
        SavedTables& editor = m_model.SavedFor(TEXT("Editor"));
        editor[0] = ModelTable{{0x1B, {6, {}}}, {0x70, {0x111, {}}}};
        editor[kAltIndex] = ModelTable{{0x4A, {0x120, {}}}};
        // Mostly with the profile cache on, as a host runs: loads then read
        // the files once instead of asking the store for every value.
        SwitchCache(m_input.Below(8) != 0);
        for (std::size_t step = 0; step < kMaxSteps && !m_input.Empty(); ++step) {
            Step();
        }
        CheckLookups();
    }

private:
    void Step()
    {
        switch (m_input.Below(18)) {
        case 0:
        case 1:
            Register(PickName());
            break;
        case 2:
            Unregister(PickName());
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            SetKeyCode();
            break;
        case 8:
        case 9:
            Remove();
            break;
        case 10:
        case 11:
            if (m_saves < kMaxSaves) {
                ++m_saves;
                Save(PickKeyMapOrAll());
            }
            break;
        case 12:
            Reload(PickKeyMapOrAll());
            break;
        case 13:
            Restore(PickKeyMapOrAll());
            break;
        case 14:
            SwitchCache(m_input.Flag());
            break;
        case 15:
            RemoveFactoryKey();
            break;
        default:
            CheckLookups();
        }
    }

    void SwitchCache(bool on)
    {
        MapperCacheUserProfile(on ? 1 : 0);
        // CheckSaved compares the reader's answers with the store's only while this is set.
        m_cacheOn = on;
    }

    // The reference points into a static list, so it outlives changes to the model's key maps,
    // such as the erasure in Unregister.
    const WidePath& PickName() { return ModuleNames()[m_input.Below(ModuleNames().size())]; }

    // A registered key map (the top layer included), or an unknown name now and then.
    const WidePath& PickKeyMap()
    {
        // The name returned may lie inside this vector, so it is good only until a key map is
        // added or removed. The operations that use it do neither.
        std::vector<ModelKeyMap>& keyMaps = m_model.KeyMaps();
        if (keyMaps.empty() || m_input.Below(8) == 0) {
            return PickName();
        }
        return keyMaps[m_input.Below(keyMaps.size())].name;
    }

    // Null, now and then, stands for every key map.
    const WCHAR* PickKeyMapOrAll() { return m_input.Below(8) == 0 ? nullptr : PickKeyMap().c_str(); }

    CKeyMapManager& Manager() { return KeyboardManager(); }

    void Register(const WidePath& name)
    {
        // Counts attempts, refused ones included, and unregistering gives none back: after two
        // registrations a third is skipped even if no module key map is left.
        if (m_registrations == kMaxModules) {
            return;
        }
        ++m_registrations;
        // The first registration also brings the top layer into being. The model must add it
        // before looking for the name, so that registering "TopLayer" itself is expected to give
        // 0.
        if (!m_model.TopLayerCreated()) {
            m_model.CreateTopLayer();
        }
        const bool expected = m_model.Find(name) == nullptr;
        const int result = Manager().RegisterModule(7, nullptr, name.c_str(), name.c_str(), 0);
        Check(result == (expected ? 1 : 0),
              [&] { return "RegisterModule(" + Printable(name) + ") gave " + std::to_string(result); });
        if (expected) {
            m_model.KeyMaps().push_back({name, false, m_model.Load(name)});
        }
    }

    void Unregister(const WidePath& name)
    {
        if (name == TEXT("TopLayer")) {
            return;  // the manager keeps its layer switches and positions apart
        }
        std::vector<ModelKeyMap>& keyMaps = m_model.KeyMaps();
        const auto found = std::find_if(keyMaps.begin(), keyMaps.end(),
                                        [&](const ModelKeyMap& keyMap) { return keyMap.name == name; });
        const int result = Manager().UnregisterModule(name.c_str());
        Check(result == (found != keyMaps.end() ? 1 : 0),
              [&] { return "UnregisterModule(" + Printable(name) + ") gave " + std::to_string(result); });
        if (found != keyMaps.end()) {
            // Only the key map in memory goes. The model keeps its saved tables, so registering
            // the name again is expected to load them.
            keyMaps.erase(found);
        }
    }

    void SetKeyCode()
    {
        const WidePath& name = PickKeyMap();
        const UINT modifier = m_input.Pick(kModifierChoices);
        const WidePath& owner = OwnerNames()[m_input.Below(OwnerNames().size())];
        const DWORD key = m_input.Pick(kKeys);
        const DWORD cmd = m_input.Pick(kCommands);
        const int result = Manager().SetKeyCode(name.c_str(), modifier, owner.c_str(), key, cmd);
        ModelKeyMap* const keyMap = m_model.Find(name);
        const auto describe = [&] {
            return "SetKeyCode(" + Printable(name) + ", " + std::to_string(modifier) + ", " + Printable(owner) +
                   ") gave " + std::to_string(result);
        };
        // An unknown key map or a modifier out of range must give 0 and leave the model alone.
        // This test also guards the pointer and the array index used below.
        if (keyMap == nullptr || modifier >= keymap::kModifierCount) {
            Check(result == 0, describe);
            return;
        }
        if (!keyMap->global) {
            Check(result == 1, describe);
            // A module key map takes any owner, even an unstorable one, and the model drops it. A
            // key already assigned gets the new command.
            keyMap->tables[modifier][key] = {cmd, {}};
            return;
        }
        // Which owners a global entry takes beyond the plain and the
        // impossible ones is the library's to say; the model follows it.
        Check(!(IsPlainName(owner, 99) && result != 1) && !(IsUnstorableOwner(owner) && result != 0), describe);
        // Follows the manager's answer: an accepted entry replaces the key's earlier one, owner
        // included, while a refused one leaves it standing.
        if (result == 1) {
            keyMap->tables[modifier][key] = {cmd, owner};
        }
    }

    void Remove()
    {
        const WidePath& name = PickKeyMap();
        const UINT modifier = m_input.Pick(kModifierChoices);
        const DWORD key = m_input.Pick(kKeys);
        const int result = Manager().RemoveCmdAtVKey(name.c_str(), modifier, key);
        ModelKeyMap* const keyMap = m_model.Find(name);
        // The erase is part of the condition, so the model loses the entry at the moment its
        // presence is found out. The tests before it keep a null key map and a modifier out of
        // range from reaching the array.
        const bool expected =
            keyMap != nullptr && modifier < keymap::kModifierCount && keyMap->tables[modifier].erase(key) != 0;
        Check(result == (expected ? 1 : 0),
              [&] { return "RemoveCmdAtVKey(" + Printable(name) + ") gave " + std::to_string(result); });
    }

    // A removal entry: command 0 for a key that the factory assigns, which
    // a save and a reload keep instead of bringing the factory's key back.
    void RemoveFactoryKey()
    {
        std::vector<std::pair<ModelKeyMap*, UINT>> choices;
        for (ModelKeyMap& keyMap : m_model.KeyMaps()) {
            const ModelTables factory = m_model.FactoryTables(keyMap.name);
            for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
                if (!factory[modifier].empty()) {
                    choices.push_back({&keyMap, modifier});
                }
            }
        }
        if (choices.empty()) {
            return;
        }
        const std::pair<ModelKeyMap*, UINT> choice = choices[m_input.Below(choices.size())];
        ModelKeyMap* const keyMap = choice.first;
        const UINT modifier = choice.second;
        const ModelTable factory = m_model.FactoryTables(keyMap->name)[modifier];
        auto entry = factory.begin();
        std::advance(entry, static_cast<std::ptrdiff_t>(m_input.Below(factory.size())));
        const WidePath owner = entry->second.owner;
        const int result = Manager().SetKeyCode(keyMap->name.c_str(), modifier, owner.c_str(), entry->first, 0);
        Check(result == 1, [&] { return "SetKeyCode(" + Printable(keyMap->name) + ", removal entry) gave " +
                                        std::to_string(result); });
        keyMap->tables[modifier][entry->first] = {0, owner};
    }

    std::optional<PlannedFault> PickFault()
    {
        if (m_input.Below(4) != 0) {
            return std::nullopt;
        }
        PlannedFault fault;
        fault.step = static_cast<FileStep>(m_input.Below(kFileStepCount));
        fault.nth = 1 + m_input.Below(24);
        fault.kill = m_input.Below(4) == 0;
        return fault;
    }

    template <typename Action>
    void ForNamedOrAll(const WCHAR* name, Action action)
    {
        // An unknown name matches no key map, so the action does not run. The action must not add
        // or remove key maps, as this loop walks their vector.
        for (ModelKeyMap& keyMap : m_model.KeyMaps()) {
            if (name == nullptr || keyMap.name == name) {
                action(keyMap);
            }
        }
    }

    // What the user's file holds for each key map that a save concerns.
    std::map<WidePath, SavedTables> SavedBefore(const WCHAR* name)
    {
        std::map<WidePath, SavedTables> before;
        ForNamedOrAll(name, [&](const ModelKeyMap& keyMap) {
            const auto saved = m_model.Saved().find(keyMap.name);
            before[keyMap.name] = saved != m_model.Saved().end() ? saved->second : SavedTables{};
        });
        return before;
    }

    void Save(const WCHAR* name)
    {
        const std::optional<PlannedFault> fault = PickFault();
        const std::map<WidePath, SavedTables> before = SavedBefore(name);
        if (fault) {
            PlanFileFault(fault->step, fault->nth, fault->kill);
        }
        SetLastError(ERROR_SUCCESS);
        Manager().SaveKeyMaps(name);
        const DWORD error = GetLastError();
        if (fault && EndFileFault()) {
            SavedDespite(*fault, name, before, error);
            return;
        }
        bool allStored = true;
        ForNamedOrAll(name, [&](ModelKeyMap& keyMap) { allStored = CheckSaved(keyMap) && allStored; });
        Check((error == ERROR_SUCCESS) == allStored, [&] {
            return "SaveKeyMaps left the last error " + std::to_string(error) +
                   (allStored ? " after every table was stored" : " though a table was not stored");
        });
        CheckUserFile();
    }

    // A save that a failure on disk or a kill stopped: every table reads as
    // its old or its new self, the last error names the failure, and the
    // user's own lines are there. After a kill the host starts again and
    // loads what the files hold.
    void SavedDespite(const PlannedFault& fault, const WCHAR* name, const std::map<WidePath, SavedTables>& before,
                      DWORD error)
    {
        bool allNew = true;
        ForNamedOrAll(name, [&](const ModelKeyMap& keyMap) {
            allNew = StoredOldOrNew(fault, keyMap, before.at(keyMap.name)) && allNew;
        });
        Check(allNew || error != ERROR_SUCCESS, [&] {
            return "SaveKeyMaps " + DescribeFault(fault) + " left the last error 0 with a table not saved";
        });
        CheckUserFile();
        if (fault.kill) {
            Manager().ReloadKeyMaps(nullptr);
            for (ModelKeyMap& keyMap : m_model.KeyMaps()) {
                keyMap.tables = m_model.Load(keyMap.name);
            }
            CheckLookups();
        }
    }

    // True when every table of the key map reads as its new self; fails the
    // run for a table that reads as neither. The model takes what is stored.
    bool StoredOldOrNew(const PlannedFault& fault, const ModelKeyMap& keyMap, const SavedTables& before)
    {
        bool allNew = true;
        SavedTables& saved = m_model.SavedFor(keyMap.name);
        for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
            const std::optional<ModelTable> stored = StoredTable(keyMap, modifier);
            const ModelTable loads = LoadView(keyMap.name, modifier, stored);
            const bool isNew = loads == LoadView(keyMap.name, modifier, keyMap.tables[modifier]);
            const bool isOld = loads == LoadView(keyMap.name, modifier, before[modifier]);
            Check(isNew || isOld, [&] {
                return "a save " + DescribeFault(fault) + " left [" + Printable(SectionOf(keyMap.name)) + "] " +
                       Printable(ModifierNames()[modifier]) + " loading " + DescribeTable(loads) + ", neither the old " +
                       DescribeTable(LoadView(keyMap.name, modifier, before[modifier])) + " nor the new " +
                       DescribeTable(keyMap.tables[modifier]);
            });
            allNew = allNew && isNew;
            saved[modifier] = stored;
        }
        return allNew;
    }

    void Reload(const WCHAR* name)
    {
        const std::optional<PlannedFault> fault = PickFault();
        std::map<WidePath, ModelTables> held;
        ForNamedOrAll(name, [&](const ModelKeyMap& keyMap) { held[keyMap.name] = keyMap.tables; });
        if (fault) {
            // Another program changed the files, which is why a host loads
            // again: the store reads them anew instead of trusting its copy.
            TouchMemoryFile(SettingsFileOf(kUserScope));
            TouchMemoryFile(SettingsFileOf(kAllUsersScope));
            PlanFileFault(fault->step, fault->nth, fault->kill);
        }
        Manager().ReloadKeyMaps(name);
        const std::optional<WidePath> hit = fault ? EndFileFault() : std::nullopt;
        if (hit) {
            ReloadedDespite(*fault, name, held);
        }
        ForNamedOrAll(name, [this](ModelKeyMap& keyMap) { keyMap.tables = m_model.Load(keyMap.name); });
        CheckLookups();
    }

    // A reload whose read failed: each table holds what the file holds or
    // what it held, never the factory's list in place of the user's. A save
    // then leaves the stored values of the tables that kept what they held.
    // At last the host loads again, with the files readable.
    void ReloadedDespite(const PlannedFault& fault, const WCHAR* name, const std::map<WidePath, ModelTables>& held)
    {
        std::map<WidePath, std::array<bool, keymap::kModifierCount>> kept;
        bool anyKept = false;
        ForNamedOrAll(name, [&](ModelKeyMap& keyMap) {
            const ModelTables loads = m_model.Load(keyMap.name);
            for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
                const bool isLoad = Holds(keyMap, modifier, loads[modifier]);
                const bool isHeld = Holds(keyMap, modifier, held.at(keyMap.name)[modifier]);
                Check(isLoad || isHeld, [&] {
                    return "a reload that " + DescribeFault(fault) + " left [" + Printable(SectionOf(keyMap.name)) +
                           "] " + Printable(ModifierNames()[modifier]) + " neither as stored " +
                           DescribeTable(loads[modifier]) + " nor as held " +
                           DescribeTable(held.at(keyMap.name)[modifier]) + ": it answers " + Answers(keyMap, modifier);
                });
                // A table that kept what it held, because the user's or the
                // factory's values could not be read, is kept from a save.
                kept[keyMap.name][modifier] = !isLoad;
                anyKept = anyKept || kept[keyMap.name][modifier];
                keyMap.tables[modifier] = isLoad ? loads[modifier] : held.at(keyMap.name)[modifier];
            }
        });
        if (anyKept && m_saves < kMaxSaves) {
            ++m_saves;
            SaveOverUnread(fault, name, kept);
        }
        Manager().ReloadKeyMaps(name);
    }

    void SaveOverUnread(const PlannedFault& fault, const WCHAR* name,
                        const std::map<WidePath, std::array<bool, keymap::kModifierCount>>& kept)
    {
        const std::map<WidePath, SavedTables> before = SavedBefore(name);
        SetLastError(ERROR_SUCCESS);
        Manager().SaveKeyMaps(name);
        const DWORD error = GetLastError();
        Check(error != ERROR_SUCCESS, [&] { return "a save after a reload that " + DescribeFault(fault) +
                                                   " left the last error 0 with a table unread"; });
        ForNamedOrAll(name, [&](const ModelKeyMap& keyMap) {
            SavedTables& saved = m_model.SavedFor(keyMap.name);
            for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
                const std::optional<ModelTable> stored = StoredTable(keyMap, modifier);
                const ModelTable loads = LoadView(keyMap.name, modifier, stored);
                const bool unread = kept.at(keyMap.name)[modifier];
                const ModelTable expected = unread
                                                ? LoadView(keyMap.name, modifier, before.at(keyMap.name)[modifier])
                                                : LoadView(keyMap.name, modifier, keyMap.tables[modifier]);
                Check(loads == expected, [&] {
                    return "a save after a reload that " + DescribeFault(fault) + " left [" +
                           Printable(SectionOf(keyMap.name)) + "] " + Printable(ModifierNames()[modifier]) +
                           " loading " + DescribeTable(loads) + " instead of " + DescribeTable(expected) +
                           (unread ? " (the table it could not read)" : "");
                });
                saved[modifier] = stored;
            }
        });
        CheckUserFile();
    }

    // A table as a fresh load reads it: the first count entries of the
    // stored list, the factory's list for a count of 0 or no list; nothing
    // while the file holds no count.
    std::optional<ModelTable> StoredTable(const ModelKeyMap& keyMap, UINT modifier)
    {
        const WidePath section = SectionOf(keyMap.name);
        const WidePath& valueName = ModifierNames()[modifier];
        const SettingsQuery countQuery{kUserScope, section.c_str(), valueName.c_str(), SETTINGS_KIND_NUMBER, 4, 0};
        const ReadOutcome count = GuardedRead(countQuery, ReadPath::StraightFromStore);
        if (count.result == 0) {
            return std::nullopt;
        }
        const DWORD taken = std::min<DWORD>(count.number, 64);
        const auto size = static_cast<DWORD>((taken * 520 + 1) * sizeof(WCHAR));
        const SettingsQuery listQuery{kUserScope, section.c_str(), valueName.c_str(), SETTINGS_KIND_TEXT, size, 0};
        const ReadOutcome list = GuardedRead(listQuery, ReadPath::StraightFromStore);
        if (list.result == 0 || taken == 0) {
            return ModelTable{};
        }
        const std::optional<ModelEntries> entries = ParseEntries(list.text, keyMap.global);
        Check(entries.has_value(), [&] {
            return "[" + Printable(section) + "] " + Printable(valueName) + " holds a list that reads as no entries: \"" +
                   Printable(list.text) + "\"";
        });
        return entries ? FirstEntries(*entries, taken) : ModelTable{};
    }

    // What a key map loads for a table that the user's file holds (or not).
    ModelTable LoadView(const WidePath& name, UINT modifier, const std::optional<ModelTable>& stored) const
    {
        return stored && !stored->empty() ? *stored : m_model.FactoryTables(name)[modifier];
    }

    void Restore(const WCHAR* name)
    {
        Manager().RestoreFactorySettings(name);
        // Changes the tables in memory only. The saved tables stay in the model, so a later reload
        // is expected to bring them back.
        ForNamedOrAll(name, [this](ModelKeyMap& keyMap) { keyMap.tables = m_model.FactoryTables(keyMap.name); });
        CheckLookups();
    }

    // What the store now holds for the key map: where it took the count, it
    // took the list that goes with it, and both read back as the tables in
    // memory, through the cache as from the store.
    // True when every table's count was stored.
    bool CheckSaved(const ModelKeyMap& keyMap)
    {
        bool allStored = true;
        SavedTables& saved = m_model.SavedFor(keyMap.name);
        const WidePath section = SectionOf(keyMap.name);
        for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
            const ModelTable& table = keyMap.tables[modifier];
            const WidePath& valueName = ModifierNames()[modifier];
            const auto describe = [&](const std::string& what) {
                return what + ": [" + Printable(section) + "] " + Printable(valueName) + " " + DescribeTable(table);
            };
            const SettingsQuery countQuery{kUserScope, section.c_str(), valueName.c_str(), SETTINGS_KIND_NUMBER, 4, 0};
            const ReadOutcome count = GuardedRead(countQuery, ReadPath::StraightFromStore);
            Check(!m_cacheOn || count == GuardedRead(countQuery, ReadPath::ThroughReader),
                  [&] { return describe("the cache and the store read different counts"); });
            if (count.result == 0) {
                Check(!IsPlainName(keyMap.name, 500), [&] { return describe("a plain key map's save was refused"); });
                allStored = false;
                continue;
            }
            Check(count.number == table.size(),
                  [&] { return describe("the stored count " + std::to_string(count.number) + " is not the table's"); });
            saved[modifier] = table;
            if (table.empty()) {
                continue;
            }
            const auto size = static_cast<DWORD>((table.size() * 520 + 1) * sizeof(WCHAR));
            const SettingsQuery listQuery{kUserScope, section.c_str(), valueName.c_str(), SETTINGS_KIND_TEXT, size, 0};
            const ReadOutcome list = GuardedRead(listQuery, ReadPath::StraightFromStore);
            Check(!m_cacheOn || list == GuardedRead(listQuery, ReadPath::ThroughReader),
                  [&] { return describe("the cache and the store read different lists"); });
            Check(list.result != 0, [&] { return describe("the count was stored without its list"); });
            const std::optional<ModelTable> stored = ParseList(list.text, keyMap.global);
            Check(stored == table,
                  [&] { return describe("the stored list \"" + Printable(list.text) + "\" is not the table's"); });
        }
        return allStored;
    }

    // Every line of the user's file is a line the person wrote, in its
    // place, or a header or a count or list line of a key map that saved.
    void CheckUserFile()
    {
        // A missing file counts as empty and then fails at the end, because none of the
        // handwritten lines was found.
        const std::string text = SettingsFileBytes(kUserScope).value_or(std::string());
        const auto fail = [&](const std::string& what) {
            Fail(what + "\nin the file:\n" + Printable(WidenCp1252(text)));
        };
        std::vector<std::string> keyMapSections;
        for (const auto& [name, tables] : m_model.Saved()) {
            // A name that code page 1252 cannot hold gets no entry, so any header standing in for
            // it is reported as a section that no key map saved.
            if (const std::optional<std::string> bytes = NarrowCp1252(SectionOf(name))) {
                keyMapSections.push_back("[" + *bytes + "]");
            }
        }
        std::vector<std::string> seenHeaders;
        std::vector<std::string> seenKeys;
        bool inKeyMapSection = false;
        std::string_view preamble = kUserPreamble;
        std::size_t position = 0;
        while (position < text.size()) {
            const std::size_t end = std::min(text.find_first_of("\r\n", position), text.size());
            std::size_t next = end;
            if (next < text.size()) {
                // "\r\n" is one line end, and a lone '\r' or '\n' is one too, so a line break
                // smuggled in through a name splits the line and its remainder is checked by
                // itself.
                next += text.compare(next, 2, "\r\n") == 0 ? std::size_t{2} : std::size_t{1};
            }
            const std::string_view whole = std::string_view(text).substr(position, next - position);
            const std::string line = text.substr(position, end - position);
            position = next;
            // The section state is updated before the handwritten lines are matched, because
            // "[KEYBOARD_Editor]" is one of them and yet opens a section in which a save may add
            // values.
            const bool header = !line.empty() && line.front() == '[';
            if (header) {
                if (std::find(seenHeaders.begin(), seenHeaders.end(), line) != seenHeaders.end()) {
                    fail("the section " + line + " stands twice");
                }
                seenHeaders.push_back(line);
                seenKeys.clear();
                inKeyMapSection = std::find(keyMapSections.begin(), keyMapSections.end(), line) != keyMapSections.end();
            }
            // Handwritten lines are used up in order and compared with their line ends. Saved
            // lines may stand between them, but a changed, moved or missing one blocks all that
            // follow and is left over at the end.
            if (preamble.substr(0, whole.size()) == whole) {
                preamble.remove_prefix(whole.size());
                continue;
            }
            if (header) {
                if (!inKeyMapSection) {
                    fail("the file has a section that no key map saved: " + line);
                }
                continue;
            }
            if (line.empty()) {
                continue;
            }
            const std::size_t equals = line.find('=');
            const std::string key = line.substr(0, equals);
            const bool modifierValue =
                std::find(ModifierValueKeys().begin(), ModifierValueKeys().end(), key) != ModifierValueKeys().end();
            // "NONE_DW=7" under "[Foreign]" passes as a handwritten line, but any further value
            // there ends up here, since that section belongs to no key map. A line without '='
            // fails as well.
            if (equals == line.npos || !inKeyMapSection || !modifierValue) {
                fail("a line that no save wrote: " + line);
            }
            if (std::find(seenKeys.begin(), seenKeys.end(), key) != seenKeys.end()) {
                fail("the value " + key + " stands twice in its section");
            }
            seenKeys.push_back(key);
        }
        if (!preamble.empty()) {
            fail("the lines written by hand did not survive: " + std::string(preamble));
        }
    }

    // Whether the key map's table answers every key of the pool as the table does.
    bool Holds(const ModelKeyMap& keyMap, UINT modifier, const ModelTable& table)
    {
        for (const DWORD key : kKeys) {
            std::array<WCHAR, 100> owner{};
            const UINT capacity = keyMap.global ? static_cast<UINT>(owner.size()) : 4u;
            const UINT cmd = Manager().GetCmdFromVKeyCode(keyMap.name.c_str(), modifier, key, owner.data(), capacity);
            const auto found = table.find(key);
            const ModelAssignment expected = found != table.end() ? found->second : ModelAssignment{};
            if (cmd != expected.cmd || (keyMap.global && found != table.end() && WidePath(owner.data()) != expected.owner)) {
                return false;
            }
        }
        return true;
    }

    // What the key map's table answers for the keys of the pool, for failure messages.
    std::string Answers(const ModelKeyMap& keyMap, UINT modifier)
    {
        ModelTable answers;
        for (const DWORD key : kKeys) {
            std::array<WCHAR, 100> owner{};
            const UINT cmd =
                Manager().GetCmdFromVKeyCode(keyMap.name.c_str(), modifier, key, owner.data(), static_cast<UINT>(owner.size()));
            if (cmd != 0) {
                answers[key] = {cmd, keyMap.global ? WidePath(owner.data()) : WidePath()};
            }
        }
        return DescribeTable(answers);
    }

    // Every key map answers every key of the pools as the model says.
    void CheckLookups()
    {
        for (ModelKeyMap& keyMap : m_model.KeyMaps()) {
            for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
                const ModelTable& table = keyMap.tables[modifier];
                for (const DWORD key : kKeys) {
                    // Holds an owner of 99 characters and its terminator. The zeros make it an
                    // empty text if the lookup writes nothing.
                    std::array<WCHAR, 100> owner{};
                    // A module key map writes its own name into the buffer,
                    // which this check does not compare: a short buffer
                    // keeps its cut-off path covered without filling 100
                    // characters on every lookup.
                    const UINT capacity = keyMap.global ? static_cast<UINT>(owner.size()) : 4u;
                    const UINT cmd =
                        Manager().GetCmdFromVKeyCode(keyMap.name.c_str(), modifier, key, owner.data(), capacity);
                    const auto found = table.find(key);
                    // A key without an entry is expected to give command 0. From the factory
                    // tables, key 0x70 of the top layer under modifier 0 gives 0x902 with the
                    // owner "Help".
                    const ModelAssignment expected = found != table.end() ? found->second : ModelAssignment{};
                    const bool ownerMatches =
                        !keyMap.global || found == table.end() || WidePath(owner.data()) == expected.owner;
                    Check(cmd == expected.cmd && ownerMatches, [&] {
                        return "the key map " + Printable(keyMap.name) + " gives " + std::to_string(cmd) + "/" +
                               Printable(owner.data()) + " for key " + std::to_string(key) + " under modifier " +
                               std::to_string(modifier) + "; the model " + DescribeTable(table);
                    });
                }
            }
        }
    }

    ByteSource& m_input;
    StoreModel m_model;
    // Counts the saves started, whether or not the store accepted them.
    std::size_t m_saves = 0;
    std::size_t m_registrations = 0;
    bool m_cacheOn = false;
};

}  // namespace

void RunStoreInput(const std::uint8_t* data, std::size_t size)
{
    StartInput();
    ByteSource input(data, size);
    // The temporary is gone at the end of this statement, so the model is destroyed before
    // FinishInput runs.
    StoreRun(input).Run();
    FinishInput();
}

}  // namespace kmfuzz
