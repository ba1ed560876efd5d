// Names that the harnesses read: the modifier combinations' value names, and
// the section and value names that a settings text mentions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/memory_files.h"

namespace kmfuzz {

// "NONE" ... "SHIFTCTRLALT", in modifier index order.
const std::vector<WidePath>& ModifierNames();

// A value line of a text and the section it stands in.
struct MentionedValue {
    WidePath section;  // the first name of the last header line before it (empty: none)
    WidePath name;     // before the line's '=', blanks trimmed, kind suffix dropped

    bool operator==(const MentionedValue&) const = default;
};

struct MentionedNames {
    std::vector<WidePath> sections;  // between a line's leading '[' and any ']' of it
    std::vector<MentionedValue> values;
    std::vector<WidePath> modules;   // sections named KEYBOARD_x or KEYBOARD_FACTORY_x give x
};

// At most limit names of each sort, in the order the text mentions them, each once.
MentionedNames FindMentionedNames(std::string_view text, std::size_t limit);

// Counts above this make the reader size its list buffers beyond what a fast
// run can fill (a count of 0xFFFFFFFF asks for 15 MB per global table): the
// harnesses still read such texts value by value, and leave their key maps
// to the unit tests.
constexpr std::uint32_t kLargestLoadedCount = 0x400;

// Whether a value of the text, read as a number the way the reader reads a
// table's count, exceeds limit.
bool HoldsLargeCount(std::string_view text, std::uint32_t limit = kLargestLoadedCount);

}  // namespace kmfuzz
