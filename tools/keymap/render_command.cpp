// render: a key map drawn on the keyboard, or on the jog controller's grid of
// codes, as one self-contained HTML page with a drawing per modifier
// combination; with --all-modules one page per key map of the family and an
// index page. What each key shows comes from the key mapper as loaded (the
// probe), the user's changes against the factory (diff) and the top layers
// that take keys first (find), never from the settings files directly; only
// the commands' names are the factory file's, for the tool alone.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "keymap/input_families.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/file_snapshot.h"
#include "tools/keymap/render_page.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {

ToolError RenderUsage(const std::string& problem)
{
    return ToolError{kExitUsage, "usage", problem + "; see 'keymap render --help'"};
}

// The factory file may name a module's commands for the tool, in a section
// that the key mapper never reads:
//   [COMMAND_NAMES_Timeline]
//   0x0101=Play
// A number is read as 'set' reads one; the first line of a number counts.
constexpr const char* kNamesSectionPrefix = "COMMAND_NAMES_";

class CommandNames {
public:
    explicit CommandNames(const StoredFiles& stored) : m_stored(stored) {}

    // The command's name, or empty when the settings give none.
    std::string Of(const std::string& module, UINT cmd)
    {
        const std::map<UINT, std::string>& names = NamesOf(module);
        const auto found = names.find(cmd);
        return found == names.end() ? std::string() : found->second;
    }

private:
    const std::map<UINT, std::string>& NamesOf(const std::string& module)
    {
        const auto known = m_byModule.find(module);
        if (known != m_byModule.end()) {
            return known->second;
        }
        std::map<UINT, std::string>& names = m_byModule[module];
        const IniFile::Section* section = m_stored.factory.Find(kNamesSectionPrefix + StoredSpelling(module));
        if (section != nullptr) {
            for (const auto& [number, name] : *section) {
                UINT cmd = 0;
                if (!ParseCommandNumber(std::string(number), cmd)) {
                    // The settings files are code page 1252, the page UTF-8.
                    names.emplace(cmd, Utf8FromStored(name));
                }
            }
        }
        return names;
    }

    const StoredFiles& m_stored;
    std::map<std::string, std::map<UINT, std::string>> m_byModule;
};

// The modifier indices to draw, in the library's order.
Outcome ChosenModifiers(const Options& options, std::vector<UINT>& modifiers)
{
    if (options.allModifiers) {
        if (options.modifiers) {
            return RenderUsage("--all draws every combination and --modifiers one; give only one of them");
        }
        modifiers = ModifierIndices(options.family);
        return std::nullopt;
    }
    if (!options.modifiers || LowerCase(*options.modifiers) == "none") {
        modifiers = {0};
        return std::nullopt;
    }
    // The modifiers are read as the prefix of a key name, so that they are
    // spelt as in every other command.
    const std::string& text = *options.modifiers;
    const bool jog = options.family == Family::Jog;
    const std::optional<KeyChord> chord = jog ? ParseJogKey(text + "+Jog 0x01") : ParseKeyboardKey(text + "+A");
    if (!chord) {
        const bool keyboardOnly = jog && ParseKeyboardKey(text + "+A");
        return RenderUsage("cannot read the modifiers '" + text + "'; " +
                           (keyboardOnly ? "the jog controller's keys carry only Shift and Ctrl, e.g. Ctrl+Shift or none"
                                         : "write them like Ctrl+Shift, Alt or none"));
    }
    modifiers = {ModifierIndex(*chord)};
    return std::nullopt;
}

using KeyAt = std::pair<UINT, UINT>;  // modifier index, key code

// The key code as a drawing places it: a jog key map answers for a code
// whatever its modifier bits.
UINT DrawnCode(Family family, UINT key) { return family == Family::Jog ? key & JOGKEY_CODEMASK : key; }

// What one run draws from: the family's key maps, each probed once.
class Renderer {
public:
    Renderer(MapperHost& host, Family family)
        : m_host(host), m_family(family), m_names(host.Stored()), m_keyMaps(EnumerateKeyMaps(host, family))
    {
        for (const KeyMapRecord& record : m_keyMaps) {
            if ((record.flags & KMF_TOPLAYER) != 0) {
                m_topLayers.push_back(record.name);
            }
        }
    }

    const std::vector<KeyMapRecord>& KeyMaps() const { return m_keyMaps; }

    Page Draw(const std::string& keyMap, const std::vector<UINT>& modifiers)
    {
        Page page{keyMap, keyMap, m_family, IsLayer(keyMap), {}};
        for (const KeyMapRecord& record : m_keyMaps) {
            if (record.name == keyMap) {
                page.title = record.title;
            }
        }
        std::map<KeyAt, Assignment> own;
        for (const Assignment& a : Probe(keyMap)) {
            own.emplace(KeyAt{a.modifier, DrawnCode(m_family, a.key)}, a);
        }
        const std::map<KeyAt, Difference> changes = Changes(keyMap);
        // The top layers take a module's keys first; the first that assigns one wins.
        std::map<KeyAt, std::pair<std::string, Assignment>> taken;
        if (!page.layer) {
            for (const std::string& layer : m_topLayers) {
                for (const Assignment& a : Probe(layer)) {
                    taken.emplace(KeyAt{a.modifier, DrawnCode(m_family, a.key)}, std::pair{layer, a});
                }
            }
        }
        for (const UINT modifier : modifiers) {
            Board board{modifier, {}, {}};
            std::set<UINT> codes;
            AddCodes(own, modifier, codes);
            AddCodes(changes, modifier, codes);
            AddCodes(taken, modifier, codes);
            for (const UINT code : codes) {
                const KeyAt at{modifier, code};
                board.keys.emplace(code, Drawn(page, Find(own, at), Find(changes, at), Find(taken, at)));
            }
            if (m_family == Family::Jog) {
                board.otherJogCodes = FamilyCodes(modifier);
            }
            page.boards.push_back(std::move(board));
        }
        return page;
    }

private:
    const std::vector<Assignment>& Probe(const std::string& keyMap)
    {
        const auto known = m_probed.find(keyMap);
        if (known != m_probed.end()) {
            return known->second;
        }
        return m_probed.emplace(keyMap, ProbeAssignments(m_host, m_family, keyMap)).first->second;
    }

    // The user's changes against the factory's, by the key that each names.
    std::map<KeyAt, Difference> Changes(const std::string& keyMap)
    {
        std::map<KeyAt, Difference> changes;
        for (Difference& d : Differences(m_host, m_family, keyMap)) {
            KeyChord chord;
            if (!ParseKey(m_family, d.key, chord)) {
                changes.emplace(KeyAt{ModifierIndex(chord), chord.key}, std::move(d));
            }
        }
        return changes;
    }

    // The codes that any key map of the family assigns under the combination.
    std::vector<UINT> FamilyCodes(UINT modifier)
    {
        std::vector<UINT> codes;
        for (const KeyMapRecord& record : m_keyMaps) {
            for (const Assignment& a : Probe(record.name)) {
                if (a.modifier == modifier) {
                    codes.push_back(DrawnCode(m_family, a.key));
                }
            }
        }
        return codes;
    }

    template <class Value>
    static void AddCodes(const std::map<KeyAt, Value>& keys, UINT modifier, std::set<UINT>& codes)
    {
        for (const auto& [at, value] : keys) {
            if (at.first == modifier) {
                codes.insert(at.second);
            }
        }
    }

    template <class Value>
    static const Value* Find(const std::map<KeyAt, Value>& keys, const KeyAt& at)
    {
        const auto found = keys.find(at);
        return found == keys.end() ? nullptr : &found->second;
    }

    DrawnKey Drawn(const Page& page, const Assignment* own, const Difference* change,
                   const std::pair<std::string, Assignment>* taken)
    {
        DrawnKey drawn;
        if (taken != nullptr) {
            drawn.source = KeySource::TopLayer;
            drawn.ownerLayer = taken->first;
            drawn.cmd = taken->second.cmd;
            drawn.owner = taken->second.owner;
            drawn.name = m_names.Of(drawn.owner, drawn.cmd);
            if (own != nullptr) {
                drawn.ownCmd = own->cmd;
                drawn.ownName = m_names.Of(page.keyMap, own->cmd);
            }
            return drawn;
        }
        if (own != nullptr) {
            const bool users = change != nullptr && change->change != Change::Removed;
            drawn.source = users ? KeySource::User : KeySource::Factory;
            drawn.cmd = own->cmd;
            drawn.owner = page.layer ? own->owner : std::string();
            drawn.replacedCmd = users && change->factory ? change->factory->cmd : 0;
        } else if (change != nullptr && (change->change == Change::Removed || change->change == Change::NewInFactory) &&
                   change->factory) {
            drawn.source = change->change == Change::Removed ? KeySource::Removed : KeySource::NewInFactory;
            drawn.cmd = change->factory->cmd;
            drawn.owner = page.layer ? change->factory->owner : std::string();
        } else {
            return drawn;
        }
        drawn.name = m_names.Of(page.layer ? drawn.owner : page.keyMap, drawn.cmd);
        return drawn;
    }

    MapperHost& m_host;
    Family m_family;
    CommandNames m_names;
    std::vector<KeyMapRecord> m_keyMaps;
    std::vector<std::string> m_topLayers;
    std::map<std::string, std::vector<Assignment>> m_probed;
};

// Written as bytes: "\n" stays "\n" on every system, so that the page's bytes are one.
// A page is made again from the settings at will: no disk flush for each of
// the thousands that --all-modules writes.
Outcome WritePage(const std::filesystem::path& file, const std::string& bytes)
{
    if (!WriteFileBytes(file, bytes, {}, REFHOST_REPLACE_UNFLUSHED)) {
        return ToolError{kExitFailed, "cannot-write",
                         "cannot write " + kmtools::Utf8Path(file) + "; make sure its folder can be written"};
    }
    return std::nullopt;
}

// Well below the 255 bytes that common file systems allow for one name, with
// room for the "-2" of a name taken already.
constexpr std::size_t kMostFileNameBytes = 160;

// A hash of the key map's name that stays the same from run to run and
// system to system, so that a shortened page keeps its file name (FNV-1a).
std::string NameHash(const std::string& keyMap)
{
    std::uint32_t hash = 2166136261u;
    for (const char ch : keyMap) {
        hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

// A file name that fits: one over kMostFileNameBytes is cut at a whole UTF-8
// character and ends with "~" and the hash of the whole name, so that two
// long names that share their start still get two files.
std::string FittingFileName(Family family, const std::string& keyMap)
{
    const std::string plain = PageFileName(family, keyMap);
    if (plain.size() <= kMostFileNameBytes) {
        return plain;
    }
    const std::string tail = "~" + NameHash(keyMap) + ".html";
    std::size_t cut = kMostFileNameBytes - tail.size();
    while (cut > 0 && (static_cast<unsigned char>(plain[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a character
    }
    return plain.substr(0, cut) + tail;
}

// The page's file name, unless another key map's already has it on a system
// whose file names ignore case: then with "-2", "-3", ... before ".html".
std::string UnusedFileName(Family family, const std::string& keyMap, std::set<std::string>& used)
{
    const std::string plain = FittingFileName(family, keyMap);
    std::string name = plain;
    for (int suffix = 2; !used.insert(LowerCase(name)).second; ++suffix) {
        name = plain.substr(0, plain.size() - 5) + "-" + std::to_string(suffix) + ".html";
    }
    return name;
}

Outcome RenderAllModules(const Options& options, Renderer& renderer, const std::vector<UINT>& modifiers)
{
    const std::filesystem::path folder = kmtools::PathFromUtf8(*options.output);
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        return ToolError{kExitFailed, "cannot-write",
                         "cannot make the folder " + *options.output + ": " + failure.message()};
    }
    std::vector<IndexEntry> index;
    std::set<std::string> used;
    for (const KeyMapRecord& record : renderer.KeyMaps()) {
        const std::string file = UnusedFileName(options.family, record.name, used);
        if (auto error = WritePage(folder / kmtools::PathFromUtf8(file), PageHtml(renderer.Draw(record.name, modifiers)))) {
            return error;
        }
        index.push_back({record.name, record.title, file});
    }
    if (auto error = WritePage(folder / "index.html", IndexHtml(index, options.family))) {
        return error;
    }
    PrintOut("drew %s key maps to %s, listed in index.html\n", std::to_string(index.size()).c_str(),
             options.output->c_str());
    return std::nullopt;
}

}  // namespace

Outcome RenderCommand(const Options& options, MapperHost& host)
{
    if (options.allModules && !options.arguments.empty()) {
        return RenderUsage("give a MODULE or --all-modules, not both");
    }
    if (options.allModules && !options.output) {
        return RenderUsage("--all-modules writes one page per key map into a folder; name it with --output DIR");
    }
    if (!options.allModules && options.arguments.empty()) {
        return RenderUsage("name the MODULE to draw, or draw every key map with --all-modules --output DIR");
    }
    std::vector<UINT> modifiers;
    if (auto error = ChosenModifiers(options, modifiers)) {
        return error;
    }
    Renderer renderer(host, options.family);
    if (options.allModules) {
        return RenderAllModules(options, renderer, modifiers);
    }
    const std::string& module = options.arguments[0];
    if (auto error = ExpectModule(host, options.family, module)) {
        return error;
    }
    const std::string html = PageHtml(renderer.Draw(module, modifiers));
    if (!options.output) {
        PrintOut("%s", html.c_str());
        return std::nullopt;
    }
    if (auto error = WritePage(kmtools::PathFromUtf8(*options.output), html)) {
        return error;
    }
    const std::string under = modifiers.size() > 1 ? "all " + std::to_string(modifiers.size()) + " combinations"
                              : modifiers.front() == 0 ? std::string("no modifier")
                                                       : CombinationName(modifiers.front());
    PrintOut("drew %s under %s to %s\n", module.c_str(), under.c_str(), options.output->c_str());
    return std::nullopt;
}

}  // namespace keymap_tool
