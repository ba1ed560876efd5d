#include "tools/keymap/commands.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "stored_format/entry_syntax.h"
#include "stored_format/hex_numbers.h"
#include "stored_format/ini_lines.h"
#include "stored_format/stored_names.h"
#include "stored_format/stored_text.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/file_snapshot.h"
#include "tools/keymap/key_names.h"

namespace keymap_tool {

namespace {

// One line as the store splits the text: at CR LF, at a lone LF and at a lone
// CR. The profile cache starts a section only at a line after LF.
struct StoreLine {
    std::string content;
    int number;
    std::size_t begin;  // offset in the text
    bool afterLoneCr;   // the line before ended with a lone CR
};

// Copies each line out of the reader, numbering from 1, so the result does not depend on the
// reader's lifetime.
std::vector<StoreLine> StoreLines(const std::string& text)
{
    std::vector<StoreLine> lines;
    bool afterLoneCr = false;
    stored_format::IniLineReader reader(text);
    while (const std::optional<stored_format::IniLine> line = reader.Next()) {
        lines.push_back({std::string(reader.Content(*line)), static_cast<int>(lines.size()) + 1, line->begin,
                         afterLoneCr});
        // Set after the line is stored, so the flag describes the end of the line before the next
        // one.
        afterLoneCr = reader.LineEnd(*line) == "\r";
    }
    return lines;
}

// The value that the profile cache finds on a section's header line, right
// after "[NAME]" and optional blanks, where the store sees no value at all.
std::optional<std::string> ValueOnHeaderLine(const std::string& afterClose)
{
    // For " A =1" the name starts at 1 and the equals sign stands at 3; the blank before the sign
    // is trimmed, the name is "A" and the result is "A =1". Text with no name before the sign, or
    // with a blank, tab or bracket inside the name, gives nothing.
    const std::size_t name = afterClose.find_first_not_of(" \t");
    const std::size_t equals = afterClose.find('=');
    if (name == std::string::npos || equals == std::string::npos || equals == name) {
        return std::nullopt;
    }
    const std::size_t nameEnd = afterClose.find_last_not_of(' ', equals - 1) + 1;
    if (nameEnd <= name || afterClose.substr(name, nameEnd - name).find_first_of(" \t[]") != std::string::npos) {
        return std::nullopt;
    }
    return afterClose.substr(name);
}

// A NUL byte ends the profile cache's copy of the file; the store reads on.
void CheckNulByte(const std::string& text, const std::vector<StoreLine>& lines, const std::string& file,
                  std::vector<Finding>& findings)
{
    // Only the first NUL matters, since the cache's copy ends there.
    const std::size_t nul = text.find('\0');
    if (nul == std::string::npos) {
        return;
    }
    std::string section;
    int line = 0;
    std::string later;
    for (const StoreLine& each : lines) {
        const std::size_t close = each.content.find(']');
        const bool header = !each.content.empty() && each.content[0] == '[' && close != std::string::npos;
        if (each.begin <= nul) {
            line = each.number;
            section = header ? each.content.substr(1, close - 1) : section;
        } else if (header) {
            later += (later.empty() ? "" : ", ") + each.content.substr(0, close + 1);
        }
    }
    std::string lost = section.empty() ? "the rest of the file" : "the rest of [" + section + "]";
    if (!later.empty()) {
        lost += " and the sections " + later;
    }
    findings.push_back({file, section, line, "nul-byte",
                        "a NUL byte: with the profile cache on the key mapper reads nothing after it (" + lost +
                            " vanish), while the store reads on; remove it"});
}

bool IsKeyMapSection(const std::string& section)
{
    return section.starts_with(stored_format::kKeyboardSectionPrefix.Narrow()) ||
           section.starts_with(stored_format::kJogSectionPrefix.Narrow());
}

// The length of the entry at the start of text as the key mapper reads it, or
// nothing when it is off the syntax.
std::optional<std::size_t> EntryLength(std::string_view text, bool layer)
{
    // A layer's entry starts with its owner's name, which a module's entry lacks, so the two need
    // different parsers.
    if (layer) {
        const auto entry = stored_format::ParseGlobalEntry<char>(text);
        return entry ? std::optional(entry->length) : std::nullopt;
    }
    const auto entry = stored_format::ParseModuleEntry<char>(text);
    return entry ? std::optional(entry->length) : std::nullopt;
}

// Counts the entries of a list; the first entry off the syntax is reported.
int CountEntries(const std::string& list, bool layer, std::string& problem)
{
    // Returns the number of entries read before the end or the first bad one. An empty list counts
    // 0, and problem is left untouched when nothing is wrong, so callers must pass it in empty.
    int count = 0;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::optional<std::size_t> length = EntryLength(std::string_view(list).substr(start), layer);
        if (!length) {
            // The quoted entry runs up to the next semicolon, or to the end of the list when there
            // is none. Reading stops here, because without a valid length the start of the next
            // entry is unknown.
            const std::size_t end = list.find(';', start);
            const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            problem = "entry " + std::to_string(count + 1) + " '" + entry + "' does not follow " +
                      (layer ? "'OWNER KEY:COMMAND;'" : "'KEY:COMMAND;'") + " with 8 hexadecimal digits each";
            return count;
        }
        ++count;
        start += *length;
    }
    return count;
}

// What one section name gathers over the whole text. Headers that repeat a name share one record:
// the line is that of the last header, while the first value of each name is kept.
struct SectionValues {
    int line = 0;
    std::map<std::string, std::pair<std::string, int>> values;  // name: value, line
};

void CheckKeyMapSection(const std::string& name, const SectionValues& section, const std::string& file,
                        std::vector<Finding>& findings)
{
    const bool layer = stored_format::IsLayerSection(name);
    // Each modifier index has its own count and list value, checked as a pair. Both may be absent:
    // the count then stands for 0 and the list for no entries, which agree.
    for (UINT index = 0; index < stored_format::kStoredModifierCount; ++index) {
        const std::string countName = stored_format::NarrowValueName(index, stored_format::kNumberSuffix);
        const std::string listName = stored_format::NarrowValueName(index, stored_format::kTextSuffix);
        const auto count = section.values.find(countName);
        const auto list = section.values.find(listName);
        // A finding about an absent value still needs a line: a missing count points at the
        // section's header, and a missing list at the count's line.
        const int countLine = count != section.values.end() ? count->second.second : section.line;
        const std::string countText = count != section.values.end() ? count->second.first : "0";
        // The store writes counts in upper-case hexadecimal, and only such digits count.
        if (countText.empty() || countText.size() > 8 ||
            countText.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
            findings.push_back({file, name, countLine, "bad-count", countName + " '" + countText + "' is not a count"});
            // Without a readable count there is nothing to compare, so this index's list is not
            // parsed either.
            continue;
        }
        std::string problem;
        const int entries = list != section.values.end() ? CountEntries(list->second.first, layer, problem) : 0;
        const int listLine = list != section.values.end() ? list->second.second : countLine;
        if (!problem.empty()) {
            findings.push_back({file, name, listLine, "damaged-list", listName + " is damaged: " + problem});
        }
        const std::uint32_t counted = stored_format::ReadStoredNumber(std::string_view(countText));
        // A damaged list was counted only up to its bad entry, so a mismatch there would just
        // repeat the damage.
        if (counted != static_cast<std::uint32_t>(entries) && problem.empty()) {
            // The decimal value is added when it differs from the stored spelling: "7" is shown as
            // it is, "A" as "A (10)".
            const std::string says = std::to_string(counted) == countText
                                         ? countText
                                         : countText + " (" + std::to_string(counted) + ")";
            findings.push_back({file, name, countLine, "count-mismatch",
                                countName + " says " + says + " but " + listName + " holds " +
                                    std::to_string(entries)});
        }
    }
}

// The user's sections of a family that name no module of the factory's: a
// misspelt name gives the user a key map that no host registers. The first
// such finding of a family lists the factory's modules, the later ones point
// to it: a folder of many modules would otherwise repeat the list in each.
std::vector<Finding> CheckUserModules(const std::string& factoryText, const std::string& userText)
{
    const StoredFiles factory{IniFile(factoryText), IniFile()};
    struct KnownModules {
        std::string family;
        NearNames known;  // sorted, as DiscoverModules gives them
        bool listed = false;
    };
    KnownModules families[] = {{"KEYBOARD", NearNames(DiscoverModules(factory, "KEYBOARD"))},
                               {"JOG", NearNames(DiscoverModules(factory, "JOG"))}};
    std::vector<Finding> findings;
    for (const StoreLine& each : StoreLines(userText)) {
        const std::size_t close = each.content.find(']');
        if (each.content.empty() || each.content[0] != '[' || close == std::string::npos) {
            continue;
        }
        const std::string section = each.content.substr(1, close - 1);
        for (KnownModules& family : families) {
            const std::string prefix = family.family + "_";
            const std::string module = section.substr(std::min(prefix.size(), section.size()));
            if (!section.starts_with(prefix) || module.starts_with(stored_format::kFactoryInfix.Narrow()) ||
                module == stored_format::kTopLayerName.Narrow() || module == stored_format::kBottomLayerName.Narrow()) {
                continue;
            }
            const std::vector<std::string>& known = family.known.Names();
            if (std::binary_search(known.begin(), known.end(), module)) {
                continue;
            }
            const std::string list = family.listed ? "listed with the first such section" : NameList(known);
            family.listed = true;
            findings.push_back({"user", section, each.number, "unknown-module-section",
                                "[" + section + "] names no module of the factory's " + family.family +
                                    " sections (" + list + ")" + DidYouMean(family.known.Closest(module))});
        }
    }
    return findings;
}

// The findings quote the files' code page 1252 bytes; the tool prints UTF-8.
void AddInUtf8(std::vector<Finding> found, std::vector<Finding>& findings)
{
    // The file label is left alone; the section and the problem may hold bytes from the settings
    // file. Each finding must pass through here once, as a second conversion would garble it.
    for (Finding& f : found) {
        f.section = Utf8FromStored(f.section);
        f.problem = Utf8FromStored(f.problem);
        findings.push_back(std::move(f));
    }
}

}  // namespace

std::vector<Finding> CheckSettingsText(const std::string& text, const std::string& file)
{
    std::vector<Finding> findings;
    // Values are collected first and compared after the loop, since a count and its list may stand
    // in either order or under repeated headers.
    std::map<std::string, SectionValues> sections;
    std::string current;
    const std::vector<StoreLine> lines = StoreLines(text);
    CheckNulByte(text, lines, file, findings);
    for (const StoreLine& each : lines) {
        const std::string& line = each.content;
        const int number = each.number;
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // An unclosed header takes the rest of the line as its name. Even a refused name
            // becomes the current section, so the lines below it are not charged to the section
            // before.
            current = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
            const std::optional<std::string> headerValue =
                close == std::string::npos ? std::nullopt : ValueOnHeaderLine(line.substr(close + 1));
            // The bracket must end the line, unless a value follows that gets its own finding
            // below. An unclosed header fails both tests, as npos never equals the last index of a
            // line that is not empty.
            const bool safe = (close == line.size() - 1 || headerValue) &&
                              stored_format::IsStorableSectionName(std::string_view(current));
            if (!safe) {
                findings.push_back({file, current, number, "refused-section-name", "the section name '" + line + "' is refused by the store"});
            }
            if (headerValue) {
                findings.push_back({file, current, number, "value-on-header-line",
                                    "'" + *headerValue + "' stands on the section's header line: the profile " +
                                        "cache reads it as a value of [" + current +
                                        "], the store reads no value there; move it to a line of its own"});
            }
            if (each.afterLoneCr) {
                findings.push_back({file, current, number, "lone-cr",
                                    "the line before ends with a lone CR: the store starts [" + current +
                                        "] here, the profile cache starts sections only after LF, so with the " +
                                        "cache on its lines belong to the section before; end the lines with CR LF"});
            }
            // Creates the section even when no value follows, and gives later findings a line to
            // point at.
            sections[current].line = number;
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string name = line.substr(0, equals);
        // Without an equals sign the name is the whole line, which is why that case is tested
        // first.
        if (equals == std::string::npos || !stored_format::IsStorableValueName(std::string_view(name))) {
            findings.push_back({file, current, number, "refused-line", "'" + line + "' is no NAME=VALUE line the store accepts"});
            continue;
        }
        // The store and the key mapper read the first line of a name.
        sections[current].values.emplace(name, std::pair{line.substr(equals + 1), number});
    }
    for (const auto& [name, section] : sections) {
        if (IsKeyMapSection(name)) {
            CheckKeyMapSection(name, section, file, findings);
        }
    }
    // The map hands out sections by name, so the findings are put back into the order of the file.
    // The stable sort keeps findings on the same line in the order they were made.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

std::optional<ToolError> CheckCommand(const Options& options)
{
    std::vector<Finding> findings;
    std::error_code failure;
    // The error code overload keeps a failed lookup from throwing. The note goes to stderr, apart
    // from the findings, and does not change the result.
    if (!std::filesystem::is_directory(options.folder.UserFolder(), failure)) {
        // Sound, but a misspelt --user looks just like it.
        std::fprintf(stderr, "keymap: note: the user '%s' has no folder yet (%s): every key map is the factory's "
                     "until an edit makes it\n", options.folder.user.c_str(),
                     kmtools::Utf8Path(options.folder.UserFolder()).c_str());
    }
    std::optional<std::string> factoryText;
    // The factory file must come first, because the user's module names are checked against its
    // text. If that text could not be read, the module check is skipped.
    for (const auto& [label, path] : {std::pair{"factory", options.folder.FactoryFile()},
                                      std::pair{"user", options.folder.UserFile()}}) {
        if (!std::filesystem::exists(path, failure)) {
            continue;  // no user file yet is a sound state
        }
        // The store and the profile cache both start from every byte; the
        // cache's copy then ends at the first NUL.
        const std::optional<std::string> text = ReadFileBytes(path);
        if (!text) {
            // Added directly and not through AddInUtf8, because the path is already UTF-8.
            findings.push_back({label, "", 0, "cannot-read", "cannot read " + kmtools::Utf8Path(path)});
            continue;
        }
        AddInUtf8(CheckSettingsText(*text, label), findings);
        // The label is a plain character pointer; without the string the comparison would be
        // between addresses.
        if (std::string(label) == "factory") {
            factoryText = text;
        } else if (factoryText) {
            AddInUtf8(CheckUserModules(*factoryText, *text), findings);
        }
    }
    // The report is printed before the outcome is decided, so the lines that the error refers to
    // are already out.
    PrintReport(findings, options.json);
    if (!findings.empty()) {
        return ToolError{kExitFailed, "damaged-settings", std::to_string(findings.size()) +
                                          " problems found; fix the lines above or run 'keymap reset'"};
    }
    return std::nullopt;
}

}  // namespace keymap_tool
