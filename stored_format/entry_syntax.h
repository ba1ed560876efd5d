// The stored entries of a table's list value, one after the other with
// nothing between them:
//   module key maps        "%08X:%08X;"     key code, command number
//   global-layer key maps  "%s %08X:%08X;"  owner module, key code, command number
// Digits are written in upper case and read in either case. The reader relies
// on the fixed layout: an entry that departs from it ends the list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace stored_format {

using WideString = std::basic_string<WCHAR>;
using WideView = std::basic_string_view<WCHAR>;

// Characters of one module entry, and of the code part after a global entry's owner and blank.
constexpr std::size_t kCodePairLength = 18;
// Longest owner name an entry holds (a module name's 99 characters); a longer one ends the list.
constexpr std::size_t kMaxOwnerNameLength = 99;
// Longest global entry: owner, blank, code pair.
constexpr std::size_t kMaxGlobalEntryLength = kMaxOwnerNameLength + 1 + kCodePairLength;

struct CodePair {
    DWORD key;
    DWORD cmd;
};

struct ParsedModuleEntry {
    CodePair codes;
    std::size_t length;  // characters to the next entry
};

template <class Char>
struct BasicParsedGlobalEntry {
    std::basic_string_view<Char> owner;  // 1 to kMaxOwnerNameLength characters, a view into the parsed text
    CodePair codes;
    std::size_t length;
};
using ParsedGlobalEntry = BasicParsedGlobalEntry<WCHAR>;

void AppendModuleEntry(WideString& list, CodePair codes);
void AppendGlobalEntry(WideString& list, WideView owner, CodePair codes);

// The entry at the start of text, or nothing when it does not follow the
// syntax. Char is WCHAR for a list read as wide text, or char for a list
// taken as the settings file's own bytes (code page 1252), which parse alike.
template <class Char>
std::optional<ParsedModuleEntry> ParseModuleEntry(std::basic_string_view<Char> text) noexcept;
template <class Char>
std::optional<BasicParsedGlobalEntry<Char>> ParseGlobalEntry(std::basic_string_view<Char> text) noexcept;

inline std::optional<ParsedModuleEntry> ParseModuleEntry(WideView text) noexcept
{
    return ParseModuleEntry<WCHAR>(text);
}
inline std::optional<ParsedGlobalEntry> ParseGlobalEntry(WideView text) noexcept
{
    return ParseGlobalEntry<WCHAR>(text);
}

// Blank, tab, CR or LF: the characters that end an owner name on reading.
template <class Char>
constexpr bool IsEntryWhiteSpace(Char ch)
{
    return ch == Char(' ') || ch == Char('\t') || ch == Char('\r') || ch == Char('\n');
}

// Whether name can be saved as a global entry's owner in a form that reads
// back as the same name: 1 to 99 characters, no blank, tab, CR or LF (they
// end the name on reading), and text that the settings store takes into a
// value (stored_text.h: every character held exactly by code page 1252, the
// encoding of the settings files). Null is not storable. A name the key map
// accepts is therefore never refused when its list is saved.
bool IsStorableOwnerName(const WCHAR* name) noexcept;

}  // namespace stored_format
