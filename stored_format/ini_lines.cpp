/*
 * Splits a text into lines and takes header and value lines apart, handing out views into the
 * text, which must therefore outlive them. The reader moves a position forward and remembers the
 * next CR and LF; the two parsing functions keep no state and expect a line's content without its
 * end.
 */
#include "stored_format/ini_lines.h"

#include <algorithm>

namespace stored_format {

// NextOf reads m_text, so m_text must stay declared before the two positions.
IniLineReader::IniLineReader(std::string_view text)
    : m_text(text), m_nextCr(NextOf('\r', 0)), m_nextLf(NextOf('\n', 0))
{
}

std::size_t IniLineReader::NextOf(char ch, std::size_t from) const
{
    // A missing character counts as standing at the text's end, which m_position never passes, so
    // it is not searched for again.
    return std::min(m_text.find(ch, from), m_text.size());
}

std::optional<IniLine> IniLineReader::Next()
{
    if (m_position >= m_text.size()) {
        return std::nullopt;
    }
    if (m_nextCr < m_position) {
        m_nextCr = NextOf('\r', m_position);
    }
    if (m_nextLf < m_position) {
        m_nextLf = NextOf('\n', m_position);
    }
    IniLine line;
    line.begin = m_position;
    line.contentEnd = std::min(m_nextCr, m_nextLf);
    line.end = line.contentEnd;
    if (line.end < m_text.size()) {
        // A CR LF pair is one line end: in "a\r\nb" the content ends at 1 and the next line begins
        // at 3.
        const bool crLf = m_text[line.end] == '\r' && line.end + 1 < m_text.size() && m_text[line.end + 1] == '\n';
        line.end += crLf ? 2 : 1;
    }
    m_position = line.end;
    return line;
}

std::string_view IniLineReader::Content(const IniLine& line) const
{
    return m_text.substr(line.begin, line.contentEnd - line.begin);
}

std::string_view IniLineReader::LineEnd(const IniLine& line) const
{
    return m_text.substr(line.contentEnd, line.end - line.contentEnd);
}

std::optional<std::string_view> SectionHeaderName(std::string_view content)
{
    const std::size_t close = content.find(']');
    if (!IsSectionHeader(content) || close == content.npos) {
        return std::nullopt;
    }
    return content.substr(1, close - 1);
}

std::optional<IniValueLine> ParseValueLine(std::string_view content)
{
    const std::size_t nameBegin = std::min(content.find_first_not_of(" \t"), content.size());
    const std::size_t equals = content.find('=', nameBegin);
    if (IsSectionHeader(content) || equals == content.npos) {
        return std::nullopt;
    }
    std::string_view name = content.substr(nameBegin, equals - nameBegin);
    // Blanks go but a tab stays in the name; "A = 1" gives the name "A" and the value " 1".
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return IniValueLine{name, content.substr(equals + 1)};
}

}  // namespace stored_format
