// The search core of the profile cache: finds a value in the text of a
// settings file, independent of files and of the host.
//
// Results are those of a plain forward search from the start of the text:
// - a section marker "[name]" counts only where it begins a line, and the
//   first such marker of a name wins;
// - the section's body runs from right after the marker to the start of the
//   next line that begins with '[', or to the end of the text, so a '[' inside
//   a value neither ends a body nor starts a section;
// - in the body the first place wins where the lookup name begins a line
//   (at the body's start or after CR or LF, then optional blanks and tabs),
//   followed by optional blanks and '=': the place where the settings store
//   reads a name too, so a name inside a comment or another value's text
//   answers for nothing;
// - the value runs from right after '=' to the first CR or LF, or to the end
//   of the body; blanks after '=' belong to it.
// Section names are found through an index built once, in one pass over the
// text, so a lookup costs the length of one body rather than of the whole
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace settings {

// Longest names the cache looks up, in code page 1252 bytes. Longer names
// are never asked of the index; the reader sends such reads to the store.
constexpr std::size_t kMaxSectionNameBytes = 125;
constexpr std::size_t kMaxValueNameBytes = 124;

// The value of lookupName in body, or nothing when it does not stand there.
std::optional<std::string_view> FindValueInBody(std::string_view body, std::string_view lookupName);

// The value lines of one section's body, for a reader that takes many values
// of the section: Find gives exactly what FindValueInBody gives. The lines
// are indexed as far as a lookup needs them, in one pass over the body that
// each lookup takes further: a key map reads its values in the order the
// file holds them, so each line's bytes are read once and just before the
// value is taken. A line's name is what stands between its leading blanks
// and tabs and its first '=', less the blanks before the '='; a lookup name
// without '=', blank or tab is found on exactly the line where the forward
// search finds it, and other names, or a body of more lines than a key map's
// section holds, are searched as FindValueInBody does.
class BodyIndex {
public:
    explicit BodyIndex(std::string_view body) noexcept;

    std::optional<std::string_view> Find(std::string_view lookupName) noexcept;

private:
    struct ValueLine {
        std::uint64_t head;  // the name's first eight bytes, zeros after a shorter name
        std::string_view name;
        std::string_view value;
    };
    static std::uint64_t HeadOf(std::string_view name) noexcept;
    static bool Names(const ValueLine& line, std::string_view lookupName, std::uint64_t head) noexcept;

    // Indexes the line at m_next and moves past it; false when the body has
    // more value lines than the index holds (m_complete is then false).
    bool IndexNextLine() noexcept;

    static constexpr std::size_t kMaxLines = 40;  // a key map's section holds 16

    std::string_view m_body;
    bool m_complete = true;  // every value line before m_next is in m_lines
    std::size_t m_next = 0;  // start of the first line not indexed yet
    std::size_t m_nextCr;    // the first CR and LF at or after a line start passed
    std::size_t m_nextLf;
    std::size_t m_count = 0;
    ValueLine m_lines[kMaxLines];
};

class SettingsText {
public:
    // Indexes the sections of text. The text is only viewed: it must outlive
    // this object and is never changed.
    explicit SettingsText(std::string_view text);

    // The body of the first section of that name (at most
    // kMaxSectionNameBytes bytes), or nothing when the text has none.
    std::optional<std::string_view> FindSectionBody(std::string_view sectionName) const;

    // The value of lookupName in the first section of that name, or nothing.
    std::optional<std::string_view> FindValue(std::string_view sectionName, std::string_view lookupName) const;

private:
    // One name of the index, held inline: the first marker of that name,
    // and where its body ends. An empty slot has a null name.
    struct Slot {
        std::string_view name;
        std::size_t bodyBegin = 0;
        std::size_t bodyEnd = 0;
    };

    const Slot* SlotFor(std::string_view name) const noexcept;
    Slot* SlotFor(std::string_view name) noexcept;

    std::string_view m_text;
    // Open addressing with linear probing, a power of two of slots, at most
    // half of them taken; empty when the text has no section.
    std::vector<Slot> m_slots;
};

}  // namespace settings
