/*
 * Gathers from arbitrary settings text the names that reads can ask for. FindMentionedNames walks
 * the lines once: one that starts with '[' sets the current section, and another with '=' is noted
 * under it. A full list drops later names, but the walk goes on and the section stays current.
 * HoldsLargeCount is a separate scan, and RunReaderInput loads key maps only when it returns
 * false.
 */
#include "fuzz/settings_names.h"

#include <algorithm>

#include "fuzz/guarded_read.h"
#include "stored_format/hex_numbers.h"

namespace kmfuzz {

namespace {

template <typename Name>
void AddOnce(std::vector<Name>& names, Name name, std::size_t limit)
{
    if (names.size() < limit && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

std::string_view WithoutPrefix(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix ? text.substr(prefix.size()) : std::string_view();
}

// The header's first name, or the line without its '[' when it has no ']'.
WidePath NoteHeader(std::string_view line, std::size_t limit, MentionedNames& names)
{
    const std::size_t first = line.find(']');
    // Each ']' closes a possible name, so [A]B] notes the sections A and A]B, while only A becomes
    // the current section.
    for (std::size_t close = first; close != line.npos; close = line.find(']', close + 1)) {
        const std::string_view section = line.substr(1, close - 1);
        AddOnce(names.sections, WidenCp1252(section), limit);
        for (const std::string_view prefix : {std::string_view("KEYBOARD_FACTORY_"), std::string_view("KEYBOARD_")}) {
            const std::string_view module = WithoutPrefix(section, prefix);
            if (!module.empty()) {
                AddOnce(names.modules, WidenCp1252(module), limit);
                break;
            }
        }
    }
    return WidenCp1252(line.substr(1, first == line.npos ? line.npos : first - 1));
}

void NoteValue(std::string_view line, const WidePath& section, std::size_t limit, MentionedNames& names)
{
    const std::size_t equals = line.find('=');
    if (equals == line.npos) {
        return;
    }
    std::string_view name = line.substr(0, equals);
    // For a name of blanks only the search gives npos; min turns that into the full length, since
    // removing more is undefined.
    name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    // The kind is dropped, so NONE_DW and NONE_SZ become one name, which Reads::Run reads as both
    // kinds. A bare _DW stays a name.
    if (name.size() > 3 && (name.substr(name.size() - 3) == "_DW" || name.substr(name.size() - 3) == "_SZ")) {
        name.remove_suffix(3);
    }
    AddOnce(names.values, MentionedValue{section, WidenCp1252(name)}, limit);
}

}  // namespace

// The order is the modifier index that StoredCount uses; a moved name would fetch the count of
// another table.
const std::vector<WidePath>& ModifierNames()
{
    static const std::vector<WidePath> names{TEXT("NONE"),      TEXT("SHIFT"),     TEXT("CTRL"),
                                             TEXT("ALT"),       TEXT("SHIFTCTRL"), TEXT("SHIFTALT"),
                                             TEXT("CTRLALT"),   TEXT("SHIFTCTRLALT")};
    return names;
}

MentionedNames FindMentionedNames(std::string_view text, std::size_t limit)
{
    MentionedNames names;
    // The cache reads a file up to its first NUL.
    text = text.substr(0, text.find('\0'));
    WidePath section;
    std::size_t lineStart = 0;
    // At the end of the text one last empty line is taken, and lineEnd + 1 then ends the loop. CR
    // LF also yields an empty line, which notes nothing.
    while (lineStart <= text.size()) {
        const std::size_t lineEnd = std::min(text.find_first_of("\r\n", lineStart), text.size());
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.front() == '[') {
            section = NoteHeader(line, limit, names);
        } else {
            NoteValue(line, section, limit, names);
        }
        lineStart = lineEnd + 1;
    }
    return names;
}

bool HoldsLargeCount(std::string_view text, std::uint32_t limit)
{
    // Each '=' starts a candidate, not just the first of a line: A=B=7F is tried as B=7F and as
    // 7F. Text after a NUL is scanned too.
    for (std::size_t equals = text.find('='); equals != text.npos; equals = text.find('=', equals + 1)) {
        const std::size_t end = std::min(text.find_first_of("\r\n", equals), text.size());
        if (stored_format::ReadStoredNumber(text.substr(equals + 1, end - equals - 1)) > limit) {
            return true;
        }
    }
    return false;
}

}  // namespace kmfuzz
