// Settings text in memory: the lines of one INI file with their raw bytes,
// looked up and changed one value at a time without touching any other byte.
//
// Its lines are read as stored_format/ini_lines.h reads them: a header opens
// a section (a '[' line without ']' opens a section that no name finds),
// which runs to the next line beginning with '['. Lookups take the first
// section of the name, byte for byte, and in it the first line of the key.
// Every other line, damaged or not, is kept as it is.
//
// A document is parsed once, with an index of the first section of each name
// (and, in a long section, of the first line of each key), so that a lookup
// costs the same in a file of ten thousand sections as in one of ten. A change
// gives the new document with its text: only the lines around the changed
// bytes are split again, the others are carried over, and the section index
// is built from the lines' first bytes, so that a store that writes a file
// keeps its new document without reading the file it wrote once more.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stored_format/ini_lines.h"

namespace refhost::settings {

class IniDocument {
public:
    // The memory of a document's text and lines, taken from one that is no
    // longer needed, for a change to write into pages already in use instead
    // of fresh ones, which the system would fault in and zero one by one.
    class Storage {
    private:
        friend class IniDocument;
        std::string m_text;
        std::vector<stored_format::IniLine> m_lines;
    };

    IniDocument();
    explicit IniDocument(std::string text);

    // This document's memory (its text's only when no copy shares it); the
    // document reads as empty afterwards.
    Storage TakeStorage() &&;

    const std::string& Text() const;

    // The value of key in section (a view into Text()), or nothing.
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;

    // The document with key set to value in section, or nothing when the text
    // holds that already. An existing line is rewritten where it stands; a new
    // one follows the section's last non-blank line; a new section goes at the
    // end, after an empty line, and the last line gets its CR LF first.
    // The new document is built in reuse's memory, which it then owns; reuse
    // is left alone when there is no change.
    std::optional<IniDocument> WithValueSet(std::string_view section, std::string_view key, std::string_view value,
                                            Storage& reuse) const;

    // The document without any line of key in section, or nothing when there
    // is none; reuse as above.
    std::optional<IniDocument> WithValueRemoved(std::string_view section, std::string_view key,
                                                Storage& reuse) const;

    // The texts of the two above.
    std::optional<std::string> WithValue(std::string_view section, std::string_view key,
                                         std::string_view value) const;
    std::optional<std::string> WithoutValue(std::string_view section, std::string_view key) const;

private:
    using Line = stored_format::IniLine;
    struct Section {
        std::size_t header = 0;  // line index of the '[' line
        std::size_t end = 0;     // one past the last line of its body
    };
    struct KeyInSection {
        std::size_t header = 0;  // of the section
        std::string_view key;
        bool operator==(const KeyInSection&) const = default;
    };
    struct KeyInSectionHash {
        std::size_t operator()(const KeyInSection& entry) const;
    };

    // The document of text, which is before's text with the bytes [begin, end)
    // replaced by replacementSize bytes; its lines go into lineMemory.
    IniDocument(std::string text, std::vector<Line> lineMemory, const IniDocument& before, std::size_t begin,
                std::size_t end, std::size_t replacementSize);

    void SplitLines();
    void CarryLinesOver(const IniDocument& before, std::size_t begin, std::size_t end, std::size_t replacementSize);
    void IndexSections();

    std::string_view Content(const Line& line) const;
    std::string_view LineEnd(const Line& line) const;
    std::optional<Section> FindSection(std::string_view name) const;
    std::optional<std::size_t> FindKeyLine(const Section& section, std::string_view key) const;
    std::size_t LastNonBlankLine(const Section& section) const;
    IniDocument Spliced(std::size_t begin, std::size_t end, std::string_view replacement, Storage& reuse) const;
    IniDocument InsertedAfter(std::size_t lineIndex, std::string_view line, Storage& reuse) const;
    IniDocument WithSectionAppended(std::string_view section, std::string_view line, Storage& reuse) const;

    // On the heap and never changed while the document reads it, so that the
    // index's views into it stay valid when the document moves.
    std::shared_ptr<std::string> m_text;
    std::vector<Line> m_lines;
    std::unordered_map<std::string_view, Section> m_sections;                // the first of each name
    std::unordered_map<KeyInSection, std::size_t, KeyInSectionHash> m_keys;  // the first line of each key in long ones
};

}  // namespace refhost::settings
