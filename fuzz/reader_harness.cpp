#include "fuzz/reader_harness.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_host.h"
#include "fuzz/guarded_read.h"
#include "fuzz/harness_failure.h"
#include "fuzz/key_map_probe.h"
#include "fuzz/settings_names.h"
#include "host/settings_store.h"
#include "keymap/key_map_impl.h"
#include "settings/settings_reader.h"
#include "stored_format/entry_syntax.h"

namespace kmfuzz {

namespace {

// Enough names to reach every part of a file, few enough for a fast run.
constexpr std::size_t kMentionLimit = 8;

// Buffer sizes that a host may hand: exact, short by one, odd, empty, large.
constexpr DWORD kNumberSizes[] = {4, 3, 0, 5, 8, 1, 4, 7};
constexpr DWORD kTextSizes[] = {2, 0, 1, 3, 38, 39, 7, 200, 9, 76, 4, 5};

class Reads {
public:
    void Run(DWORD scope, const WidePath& section, const WidePath& name)
    {
        for (const DWORD kind : {DWORD{SETTINGS_KIND_NUMBER}, DWORD{SETTINGS_KIND_TEXT}}) {
            SettingsQuery query{scope, section.c_str(), name.c_str(), kind, 0, 0};
            if (kind == SETTINGS_KIND_NUMBER) {
                query.bufferSize = kNumberSizes[m_count % std::size(kNumberSizes)];
                query.misalignment = m_count % 4;
            } else {
                query.bufferSize = kTextSizes[m_count % std::size(kTextSizes)];
                query.misalignment = 0;
            }
            const ReadOutcome first = GuardedRead(query, ReadPath::ThroughReader);
            // A read leaves the cached text as it found it.
            if (m_count % 8 == 0) {
                const ReadOutcome again = GuardedRead(query, ReadPath::ThroughReader);
                Check(again == first, [&] {
                    return "the same read gave " + Describe(first) + " and then " + Describe(again) + ": " +
                           Describe(query);
                });
            }
            ++m_count;
        }
    }

private:
    std::size_t m_count = 0;
};

void ReadEveryName(const MentionedNames& mentioned)
{
    Reads reads;
    // Every value line where it stands, through one scope or the other (both
    // files hold the same text when both are there).
    DWORD scope = kUserScope;
    for (const MentionedValue& value : mentioned.values) {
        reads.Run(scope, value.section, value.name);
        scope = scope == kUserScope ? kAllUsersScope : kUserScope;
    }
    const WidePath section =
        mentioned.sections.empty() ? WidePath(TEXT("KEYBOARD_Editor")) : mentioned.sections.front();
    reads.Run(kUserScope, section, TEXT("NONE"));
    // Names beyond the cache's work buffers, and outside the files' code page.
    const WidePath longName(130, WCHAR('N'));
    const WidePath foreign{WCHAR(0x4E00), WCHAR('X')};
    for (const WidePath& odd : {longName, foreign, WidePath()}) {
        reads.Run(kUserScope, odd, TEXT("NONE"));
    }
    reads.Run(kUserScope, section, longName);
    // Reads that belong to the store: another kind, another scope, no buffer, no names.
    DWORD number = 0;
    XReadSetting(kUserScope, 0xFC00, nullptr, section.c_str(), TEXT("NONE"), 2, &number, sizeof number);
    XReadSetting(3, 0xFC00, nullptr, section.c_str(), TEXT("NONE"), SETTINGS_KIND_NUMBER, &number, sizeof number);
    XReadSetting(kUserScope, 0xFC00, nullptr, section.c_str(), TEXT("NONE"), SETTINGS_KIND_TEXT, nullptr, 64);
    XReadSetting(kUserScope, 0xFC00, nullptr, nullptr, TEXT("NONE"), SETTINGS_KIND_NUMBER, &number, sizeof number);
    XReadSetting(kUserScope, 0xFC00, nullptr, section.c_str(), nullptr, SETTINGS_KIND_NUMBER, &number, sizeof number);
}

// The count a table was loaded under: the user's when it is there and not 0,
// else the factory's; 0 when neither is.
DWORD StoredCount(const WidePath& module, UINT modifier)
{
    const WidePath& valueName = ModifierNames()[modifier];
    for (const auto& [scope, prefix] :
         {std::pair{kUserScope, TEXT("KEYBOARD_")}, std::pair{kAllUsersScope, TEXT("KEYBOARD_FACTORY_")}}) {
        const WidePath section = WidePath(prefix) + module;
        const ReadOutcome count = GuardedRead({scope, section.c_str(), valueName.c_str(), SETTINGS_KIND_NUMBER, 4, 0},
                                              ReadPath::ThroughReader);
        if (count.result != 0 && count.number != 0) {
            return std::min(count.number, keymap::kMaxStoredCount);
        }
    }
    return 0;
}

void CheckLoadedTables(const WidePath& module, const KeyMapSnapshot& snapshot, bool global)
{
    for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
        const TableSnapshot& table = snapshot[modifier];
        if (table.empty()) {
            continue;
        }
        Check(table.size() <= StoredCount(module, modifier),
              [&] { return "a table of " + Printable(module) + " holds more entries than its stored count"; });
        for (const TableEntry& entry : table) {
            const bool ownerFits =
                !global || (!entry.owner.empty() && entry.owner.size() <= stored_format::kMaxOwnerNameLength &&
                            std::none_of(entry.owner.begin(), entry.owner.end(),
                                         [](WCHAR ch) { return stored_format::IsEntryWhiteSpace(ch); }));
            Check(ownerFits, [&] {
                return "a loaded global entry of " + Printable(module) + " has the owner \"" + Printable(entry.owner) +
                       "\", which no list can hold";
            });
        }
    }
}

template <class Probe>
KeyMapSnapshot LoadOneKeyMap(const WidePath& module, bool global)
{
    Probe keyMap(module);
    keyMap.LoadKeyMap();
    KeyMapSnapshot snapshot = keyMap.Snapshot();
    CheckLoadedTables(module, snapshot, global);
    return snapshot;
}

// A name buffer of the manager's lookup, between guards: the owner's name
// goes into at most length characters.
void LookUpThroughManager(const WidePath& module, const KeyMapSnapshot& snapshot)
{
    constexpr WCHAR kNameGuard = 0x5A5A;
    for (const UINT length : {100u, 1u, 4u}) {
        std::array<WCHAR, 104> buffer;
        buffer.fill(kNameGuard);
        for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
            const DWORD key = snapshot[modifier].empty() ? 0x41 : snapshot[modifier].front().key;
            KeyboardManager().GetCmdFromVKeyCode(module.c_str(), modifier, key, buffer.data() + 2, length);
            Check(buffer[0] == kNameGuard && buffer[1] == kNameGuard &&
                      std::all_of(buffer.begin() + 2 + length, buffer.end(), [](WCHAR ch) { return ch == kNameGuard; }),
                  [&] { return "a lookup of " + Printable(module) + " wrote outside its name buffer"; });
        }
    }
}

// The enumeration's records, checked after it returns: a failure must not
// leave through the library.
bool g_enumeratedNameUnterminated = false;

int NoteKeyMap(tagKBMapInfo* info, DWORD /*user*/)
{
    if (info == nullptr ||
        std::find(std::begin(info->szName), std::end(info->szName), WCHAR(0)) == std::end(info->szName)) {
        g_enumeratedNameUnterminated = true;
    }
    return 1;
}

// The first module the text names as both kinds of key map; the second, when
// there is one, through the manager, which also loads the top layer, looked
// up under the keys that the first module's tables hold.
void LoadKeyMaps(const MentionedNames& mentioned)
{
    const WidePath first = mentioned.modules.empty() ? WidePath(TEXT("Editor")) : mentioned.modules.front();
    const KeyMapSnapshot module = LoadOneKeyMap<ModuleProbe>(first, false);
    const KeyMapSnapshot global = LoadOneKeyMap<GlobalProbe>(first, true);
    if (mentioned.modules.size() < 2) {
        return;
    }
    const WidePath& second = mentioned.modules[1];
    KeyboardManager().RegisterModule(1, nullptr, second.c_str(), nullptr, 0);
    LookUpThroughManager(second, module);
    LookUpThroughManager(TEXT("TopLayer"), global);
    g_enumeratedNameUnterminated = false;
    CKeyMapManager::EnumMappingList(&NoteKeyMap, 0);
    Check(!g_enumeratedNameUnterminated, "an enumerated key map has no terminated name");
}

}  // namespace

void RunReaderInput(const std::uint8_t* data, std::size_t size)
{
    StartInput();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t files = size % 16;
    SetSettingsFile(kUserScope, files != 2 ? std::optional(text) : std::nullopt);
    SetSettingsFile(kAllUsersScope, files != 1 ? std::optional(text) : std::nullopt);
    MapperCacheUserProfile(1);

    const MentionedNames mentioned = FindMentionedNames(text, kMentionLimit);
    ReadEveryName(mentioned);
    if (!HoldsLargeCount(text)) {
        LoadKeyMaps(mentioned);
    }
    FinishInput();
}

}  // namespace kmfuzz
