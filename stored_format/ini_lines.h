// The lines of a settings file as the settings store reads them; the store's
// document and the keymap tool read through these, so both see one file alike.
//
// Lines end at CR LF, at a lone LF or at a lone CR. A line beginning with '['
// is a section header, naming the section by the bytes up to its first ']'
// (a header without ']' names none). A value line holds its name after
// optional blanks or tabs, then optional blanks, '=' and the value up to the
// line's end. Which of several sections or lines of one name counts is the
// readers' business (the store and the tool take the first).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace stored_format {

// Where one line stands in the text.
struct IniLine {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;  // where the line end begins
    std::size_t end = 0;         // after the line end
};

// The lines of a text one after the other. Finding each line end costs one
// search for the next CR and one for the next LF, each searched again only
// once passed, so that a file of one kind of line end is not searched to its
// end per line.
class IniLineReader {
public:
    explicit IniLineReader(std::string_view text);

    // The next line, or nothing after the last. A text that ends with a line
    // end has no empty line after it.
    std::optional<IniLine> Next();

    // The line without its line end, and the line end itself ("\r\n", "\r", "\n" or empty).
    std::string_view Content(const IniLine& line) const;
    std::string_view LineEnd(const IniLine& line) const;

private:
    std::size_t NextOf(char ch, std::size_t from) const;

    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_nextCr;
    std::size_t m_nextLf;
};

struct IniValueLine {
    std::string_view name;
    std::string_view value;
};

inline bool IsSectionHeader(std::string_view content)
{
    return !content.empty() && content.front() == '[';
}

// The section a header line names, or nothing for another line or a header without ']'.
std::optional<std::string_view> SectionHeaderName(std::string_view content);

// The name and value of a value line, or nothing for a header or a line without '='.
std::optional<IniValueLine> ParseValueLine(std::string_view content);

}  // namespace stored_format
