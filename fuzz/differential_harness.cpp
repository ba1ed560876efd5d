/*
 * Builds two settings files from one fuzz input, installs them for the two scopes and checks that
 * cached and direct access agree. Single values are compared first, with the cache on, through
 * GuardedRead; then one key map picked by the input is loaded twice, cache on and cache off. The
 * order matters, because the key map comparison leaves the cache off. The input bytes are consumed
 * in a fixed sequence, so the same input repeats the same run.
 */
#include "fuzz/differential_harness.h"

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/guarded_read.h"
#include "fuzz/harness_failure.h"
#include "fuzz/key_map_probe.h"
#include "fuzz/settings_file_builder.h"
#include "host/settings_store.h"
#include "settings/settings_reader.h"

namespace kmfuzz {

namespace {

// Sizes in bytes, not characters. GuardedRead rounds down to whole characters, so with a 2-byte
// WCHAR a buffer of 7 holds three and one spare byte.
constexpr DWORD kTextBufferSizes[] = {2, 38, 200, 1000, 7};

// Cutting at 2000 bytes cannot split a character, as the code page has one byte for each. Line
// breaks come out as escapes.
std::string Excerpt(const std::string& text)
{
    return Printable(WidenCp1252(text.substr(0, 2000)));
}

// Keeps a reference to the file for its messages, so the file must outlive the comparison.
class ReadComparison {
public:
    ReadComparison(DWORD scope, const BuiltSettingsFile& file) : m_scope(scope), m_file(file) {}

    void Compare(const WidePath& section, const WidePath& name, DWORD kind)
    {
        if (!IsStoreValueName(name)) {
            return;
        }
        // The counter advances for text reads alone: the first gets 2 bytes, the second 38, and
        // the sixth 2 again.
        const DWORD size = kind == SETTINGS_KIND_NUMBER ? DWORD{sizeof(DWORD)}
                                                        : kTextBufferSizes[m_reads++ % std::size(kTextBufferSizes)];
        // One query serves both reads, so they share the buffer size and a text too long for it
        // meets the same limit on both sides.
        const SettingsQuery query{m_scope, section.c_str(), name.c_str(), kind, size, 0};
        const ReadOutcome cached = GuardedRead(query, ReadPath::ThroughReader);
        const ReadOutcome stored = GuardedRead(query, ReadPath::StraightFromStore);
        Check(cached == stored, [&] {
            return "the cache read " + Describe(cached) + " and the store " + Describe(stored) + ": " +
                   Describe(query) + "\nin the file:\n" + Excerpt(m_file.text);
        });
    }

private:
    DWORD m_scope;
    const BuiltSettingsFile& m_file;
    std::size_t m_reads = 0;
};

// Each value line in the kind its suffix names (the other kind reads as
// missing on both sides, the case that the NONE reads of every section keep
// covering), and a count in a section that no file holds.
void CompareReads(DWORD scope, const BuiltSettingsFile& file)
{
    // One object for the whole scope, so the buffer sizes keep rotating from the value lines into
    // the section reads.
    ReadComparison reads(scope, file);
    for (const BuiltValue& value : file.values) {
        reads.Compare(value.place.section, value.place.name, value.kind);
    }
    for (const WidePath& section : file.sections) {
        reads.Compare(section, TEXT("NONE"), SETTINGS_KIND_NUMBER);
        reads.Compare(section, TEXT("NONE"), SETTINGS_KIND_TEXT);
    }
    reads.Compare(TEXT("KEYBOARD_Absent"), TEXT("NONE"), SETTINGS_KIND_NUMBER);
}

// Lists each modifier's entries in table order with decimal numbers: key 32 with command 257 and
// no owner under modifier 0 gives " 0: 32=257".
std::string DescribeTables(const KeyMapSnapshot& snapshot)
{
    std::string text;
    for (UINT modifier = 0; modifier < snapshot.size(); ++modifier) {
        text += " " + std::to_string(modifier) + ":";
        for (const TableEntry& entry : snapshot[modifier]) {
            text += " " + Printable(entry.owner) + (entry.owner.empty() ? "" : "/") + std::to_string(entry.key) +
                    "=" + std::to_string(entry.cmd);
        }
    }
    return text;
}

// Each call makes a new probe, so no table carries over from the other load. The cache setting
// stays in force after the return.
template <class Probe>
KeyMapSnapshot LoadWithCache(const WidePath& module, int cache)
{
    MapperCacheUserProfile(cache);
    Probe keyMap(module);
    keyMap.LoadKeyMap();
    return keyMap.Snapshot();
}

template <class Probe>
void CompareKeyMap(const WidePath& module, const BuiltSettingsFile& user, const BuiltSettingsFile& allUsers)
{
    const KeyMapSnapshot cached = LoadWithCache<Probe>(module, 1);
    const KeyMapSnapshot stored = LoadWithCache<Probe>(module, 0);
    Check(cached == stored, [&] {
        return "the key map " + Printable(module) + " loaded through the cache as" + DescribeTables(cached) +
               "\nand from the store as" + DescribeTables(stored) + "\nuser file:\n" + Excerpt(user.text) +
               "\nall users' file:\n" + Excerpt(allUsers.text);
    });
}

void CompareKeyMaps(ByteSource& input, const BuiltSettingsFile& user, const BuiltSettingsFile& allUsers)
{
    std::vector<WidePath> modules = user.modules;
    modules.insert(modules.end(), allUsers.modules.begin(), allUsers.modules.end());
    // Below takes a remainder by its bound, so an empty list must not reach it.
    if (modules.empty()) {
        return;
    }
    // A name present in both files is listed twice and is picked more often. With three modules a
    // byte of 7 picks index 1, and an exhausted input picks index 0.
    const WidePath& module = modules[input.Below(modules.size())];
    if (input.Flag()) {
        CompareKeyMap<GlobalProbe>(module, user, allUsers);
    } else {
        CompareKeyMap<ModuleProbe>(module, user, allUsers);
    }
}

}  // namespace

void RunDifferentialInput(const std::uint8_t* data, std::size_t size)
{
    // Must come before the files are set, since it clears the memory files.
    StartInput();
    ByteSource input(data, size);
    const BuiltSettingsFile user = BuildSettingsFile(input);
    const BuiltSettingsFile allUsers = BuildSettingsFile(input);
    SetSettingsFile(kUserScope, user.text);
    SetSettingsFile(kAllUsersScope, allUsers.text);

    // StartInput left the cache off, and the value reads need it on.
    MapperCacheUserProfile(1);
    CompareReads(kUserScope, user);
    CompareReads(kAllUsersScope, allUsers);
    // Such a count skips the key map loads alone; the single values have been compared by now.
    if (!HoldsLargeCount(user.text) && !HoldsLargeCount(allUsers.text)) {
        CompareKeyMaps(input, user, allUsers);
    }
    FinishInput();
}

}  // namespace kmfuzz
