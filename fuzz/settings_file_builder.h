// Well-formed settings files built from fuzz input: every line is a section
// header "[name]", a value line, a comment, a blank line, a foreign line or a
// header without its ']', each ending in CR LF or LF, the last one perhaps
// without. Names come from small pools (repeated, in other cases, with
// blanks, beyond the cache's name limits), values are numbers in either case
// of hex, key map lists of both syntaxes or free text. What the files never
// hold is the damage that the profile cache reads differently on purpose:
// NUL bytes, a lone CR, and anything after the ']' of a header line.
#pragma once

#include <string>
#include <vector>

#include "fuzz/byte_source.h"
#include "fuzz/memory_files.h"
#include "fuzz/settings_names.h"

namespace kmfuzz {

// A value line of a built file: its section, its name without the suffix,
// and the kind the suffix names.
struct BuiltValue {
    MentionedValue place;
    DWORD kind = 0;

    bool operator==(const BuiltValue&) const = default;
};

struct BuiltSettingsFile {
    std::string text;
    std::vector<BuiltValue> values;      // each value line with a kind suffix, once
    std::vector<WidePath> sections;      // each header's name, once
    std::vector<WidePath> modules;       // the key maps those sections belong to, once
};

BuiltSettingsFile BuildSettingsFile(ByteSource& input);

// Whether the settings store takes the name as a value name at all (it
// refuses '[', ']', '=', blanks, tabs and line breaks in value names, for
// reads too); reads of other names have nothing to agree on.
bool IsStoreValueName(const WidePath& name);

}  // namespace kmfuzz
