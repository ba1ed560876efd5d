#include "tools/keymap/check_command.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "settings/hex_number_reader.h"
#include "tools/keymap/file_snapshot.h"
#include "tools/keymap/stored_lists.h"
#include "tools/common/wide_text.h"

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

std::vector<StoreLine> StoreLines(const std::string& text)
{
    std::vector<StoreLine> lines;
    bool afterLoneCr = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back({text.substr(at, end - at), static_cast<int>(lines.size()) + 1, at, afterLoneCr});
        const bool crLf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
        afterLoneCr = end < text.size() && text[end] == '\r' && !crLf;
        at = end + (crLf ? 2 : 1);
    }
    return lines;
}

// The value that the profile cache finds on a section's header line, right
// after "[NAME]" and optional blanks, where the store sees no value at all.
std::optional<std::string> ValueOnHeaderLine(const std::string& afterClose)
{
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

// Quoted lines keep their bytes in the findings; a NUL or a lone CR among
// them would cut or overwrite the printed line.
std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char ch : text) {
        shown += ch == '\0' ? std::string("\\0") : ch == '\r' ? std::string("\\r") : std::string(1, ch);
    }
    return shown;
}

// A NUL byte ends the profile cache's copy of the file; the store reads on.
void CheckNulByte(const std::string& text, const std::vector<StoreLine>& lines, const std::string& file,
                  std::vector<Finding>& findings)
{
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
    findings.push_back({file, section, line,
                        "a NUL byte: with the profile cache on the key mapper reads nothing after it (" + lost +
                            " vanish), while the store reads on; remove it"});
}

bool IsKeyMapSection(const std::string& section)
{
    return section.rfind("KEYBOARD_", 0) == 0 || section.rfind("JOG_", 0) == 0;
}

bool IsLayerSection(const std::string& section)
{
    const std::string suffix = "_TopLayer";
    const std::string bottom = "_BottomLayer";
    auto endsWith = [&](const std::string& end) {
        return section.size() >= end.size() && section.compare(section.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(suffix) || endsWith(bottom);
}

bool IsUpperHex(const std::string& text)
{
    return text.size() == 8 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

// Counts the entries of a list; the first entry off the syntax is reported.
int CountEntries(const std::string& list, bool layer, std::string& problem)
{
    int count = 0;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find(';', start);
        const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t space = entry.find(' ');
        const std::string codes = layer && space != std::string::npos ? entry.substr(space + 1) : entry;
        const bool ownerOk = !layer || (space != std::string::npos && space > 0 && space < 100);
        const bool codesOk = codes.size() == 17 && codes[8] == ':' && IsUpperHex(codes.substr(0, 8)) &&
                             IsUpperHex(codes.substr(9));
        if (end == std::string::npos || !ownerOk || !codesOk || (!layer && space != std::string::npos)) {
            problem = "entry " + std::to_string(count + 1) + " '" + entry + "' does not follow " +
                      (layer ? "'OWNER KEY:COMMAND;'" : "'KEY:COMMAND;'") + " with 8 hexadecimal digits each";
            return count;
        }
        ++count;
        start = end + 1;
    }
    return count;
}

struct SectionValues {
    int line = 0;
    std::map<std::string, std::pair<std::string, int>> values;  // name: value, line
};

void CheckKeyMapSection(const std::string& name, const SectionValues& section, const std::string& file,
                        std::vector<Finding>& findings)
{
    for (UINT index = 0; index < 8; ++index) {
        const char* modifier = StoredModifierName(index);
        const auto count = section.values.find(std::string(modifier) + "_DW");
        const auto list = section.values.find(std::string(modifier) + "_SZ");
        const int countLine = count != section.values.end() ? count->second.second : section.line;
        const std::string countText = count != section.values.end() ? count->second.first : "0";
        // The store writes counts in upper-case hexadecimal, and only such digits count.
        if (countText.empty() || countText.size() > 8 ||
            countText.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
            findings.push_back({file, name, countLine, std::string(modifier) + "_DW '" + countText +
                                                           "' is not a count"});
            continue;
        }
        std::string problem;
        const int entries =
            list != section.values.end() ? CountEntries(list->second.first, IsLayerSection(name), problem) : 0;
        const int listLine = list != section.values.end() ? list->second.second : countLine;
        if (!problem.empty()) {
            findings.push_back({file, name, listLine, std::string(modifier) + "_SZ is damaged: " + problem});
        }
        const std::uint32_t counted = kmsettings::ReadHexNumber(std::string_view(countText));
        if (counted != static_cast<std::uint32_t>(entries) && problem.empty()) {
            const std::string says = std::to_string(counted) == countText
                                         ? countText
                                         : countText + " (" + std::to_string(counted) + ")";
            findings.push_back({file, name, countLine,
                                std::string(modifier) + "_DW says " + says + " but " + modifier + "_SZ holds " +
                                    std::to_string(entries)});
        }
    }
}

}  // namespace

std::vector<Finding> CheckSettingsText(const std::string& text, const std::string& file)
{
    std::vector<Finding> findings;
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
            current = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
            const std::optional<std::string> headerValue =
                close == std::string::npos ? std::nullopt : ValueOnHeaderLine(line.substr(close + 1));
            const bool safe = (close == line.size() - 1 || headerValue) && !current.empty() &&
                              current.find_first_of("[]") == std::string::npos;
            if (!safe) {
                findings.push_back({file, current, number, "the section name '" + line + "' is refused by the store"});
            }
            if (headerValue) {
                findings.push_back({file, current, number,
                                    "'" + *headerValue + "' stands on the section's header line: the profile " +
                                        "cache reads it as a value of [" + current +
                                        "], the store reads no value there; move it to a line of its own"});
            }
            if (each.afterLoneCr) {
                findings.push_back({file, current, number,
                                    "the line before ends with a lone CR: the store starts [" + current +
                                        "] here, the profile cache starts sections only after LF, so with the " +
                                        "cache on its lines belong to the section before; end the lines with CR LF"});
            }
            sections[current].line = number;
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string name = line.substr(0, equals);
        if (equals == std::string::npos || name.empty() || name.find_first_of("[] \t") != std::string::npos) {
            findings.push_back({file, current, number, "'" + line + "' is no NAME=VALUE line the store accepts"});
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
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

std::optional<ToolError> CheckCommand(const Options& options)
{
    std::vector<Finding> findings;
    for (const auto& [label, path] : {std::pair{"factory", options.folder.FactoryFile()},
                                      std::pair{"user", options.folder.UserFile()}}) {
        std::error_code failure;
        if (!std::filesystem::exists(path, failure)) {
            continue;  // no user file yet is a sound state
        }
        // The store and the profile cache both start from every byte; the
        // cache's copy then ends at the first NUL.
        const std::optional<std::string> text = ReadFileBytes(path);
        if (!text) {
            findings.push_back({label, "", 0, "cannot read " + kmtools::Utf8Path(path)});
            continue;
        }
        const std::vector<Finding> found = CheckSettingsText(*text, label);
        findings.insert(findings.end(), found.begin(), found.end());
    }
    if (options.json) {
        std::printf("%s", ToJson(findings).c_str());
    } else {
        for (const Finding& finding : findings) {
            std::printf("%s file, [%s] line %d: %s\n", finding.file.c_str(), Printable(finding.section).c_str(),
                        finding.line, Printable(finding.problem).c_str());
        }
        if (findings.empty()) {
            std::printf("both settings files are sound\n");
        }
    }
    if (!findings.empty()) {
        return ToolError{kExitFailed, std::to_string(findings.size()) +
                                          " problems found; fix the lines above or run 'keymap reset'"};
    }
    return std::nullopt;
}

}  // namespace keymap_tool
