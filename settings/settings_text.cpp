#include "settings/settings_text.h"

#include <algorithm>
#include <vector>

namespace settings {

namespace {

// Whether a name at this place begins its line, after optional blanks and
// tabs, as the settings store reads its lines: a name further inside a line
// (in a comment, or in another value's text) is not a value of its own.
bool BeginsLine(std::string_view body, std::size_t at)
{
    while (at > 0 && (body[at - 1] == ' ' || body[at - 1] == '\t')) {
        --at;
    }
    return at == 0 || body[at - 1] == '\r' || body[at - 1] == '\n';
}

// Position of the '=' that follows the name ending at nameEnd, if only blanks
// stand between them.
std::optional<std::size_t> EqualsSignAfter(std::string_view body, std::size_t nameEnd)
{
    std::size_t at = nameEnd;
    while (at < body.size() && body[at] == ' ') {
        ++at;
    }
    if (at < body.size() && body[at] == '=') {
        return at;
    }
    return std::nullopt;
}

// Characters up to the first CR or LF. A plain loop: the library's
// find_first_of scans the set once per character of the text.
std::size_t LineContentLength(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\r' && text[length] != '\n') {
        ++length;
    }
    return length;
}

}  // namespace

std::optional<std::string_view> FindValueInBody(std::string_view body, std::string_view lookupName)
{
    for (std::size_t at = body.find(lookupName); at != std::string_view::npos;
         at = body.find(lookupName, at + 1)) {
        if (!BeginsLine(body, at)) {
            continue;
        }
        if (const auto equals = EqualsSignAfter(body, at + lookupName.size())) {
            const std::string_view rest = body.substr(*equals + 1);
            return rest.substr(0, LineContentLength(rest));
        }
    }
    return std::nullopt;
}

BodyIndex::BodyIndex(std::string_view body) noexcept : m_body(body)
{
    // The next CR and the next LF, each found once: most lines end in both,
    // and each of them begins a line for the forward search.
    std::size_t nextCr = std::min(body.find('\r'), body.size());
    std::size_t nextLf = std::min(body.find('\n'), body.size());
    std::size_t lineStart = 0;
    while (lineStart < body.size()) {
        if (nextCr < lineStart) {
            nextCr = std::min(body.find('\r', lineStart), body.size());
        }
        if (nextLf < lineStart) {
            nextLf = std::min(body.find('\n', lineStart), body.size());
        }
        const std::size_t lineEnd = std::min(nextCr, nextLf);
        const std::string_view line = body.substr(lineStart, lineEnd - lineStart);
        const std::size_t nameStart = std::min(line.find_first_not_of(" \t"), line.size());
        const std::size_t equals = line.find('=', nameStart);
        if (equals != std::string_view::npos) {
            if (m_count == kMaxLines) {
                m_complete = false;
                return;
            }
            std::string_view name = line.substr(nameStart, equals - nameStart);
            while (!name.empty() && name.back() == ' ') {
                name.remove_suffix(1);
            }
            m_lines[m_count++] = {name, line.substr(equals + 1)};
        }
        lineStart = lineEnd + 1;
    }
}

std::optional<std::string_view> BodyIndex::Find(std::string_view lookupName) const noexcept
{
    if (!m_complete || lookupName.empty() || lookupName.find_first_of(" \t=") != std::string_view::npos) {
        return FindValueInBody(m_body, lookupName);
    }
    for (std::size_t line = 0; line < m_count; ++line) {
        if (m_lines[line].name == lookupName) {
            return m_lines[line].value;
        }
    }
    return std::nullopt;
}

SettingsText::SettingsText(std::string_view text) : m_text(text)
{
    // Starts of the lines that begin with '[': each one ends the body before it.
    std::vector<std::size_t> bracketLines;
    std::size_t lineStart = 0;
    while (lineStart < m_text.size()) {
        if (m_text[lineStart] == '[') {
            bracketLines.push_back(lineStart);
            IndexSectionLine(lineStart);
        }
        const std::size_t lineFeed = m_text.find('\n', lineStart);
        if (lineFeed == std::string_view::npos) {
            break;
        }
        lineStart = lineFeed + 1;
    }
    for (auto& entry : m_sections) {
        BodyRange& range = entry.second;
        const auto next = std::lower_bound(bracketLines.begin(), bracketLines.end(), range.begin);
        range.end = next == bracketLines.end() ? m_text.size() : *next;
    }
}

// A line "[a]b]" begins the markers "[a]" and "[a]b]" alike, so every ']'
// within the longest name the index serves closes a name of its own.
void SettingsText::IndexSectionLine(std::size_t lineStart)
{
    const std::size_t nameStart = lineStart + 1;
    const std::size_t scanEnd = std::min(m_text.size(), nameStart + kMaxSectionNameBytes + 1);
    for (std::size_t close = nameStart; close < scanEnd; ++close) {
        if (m_text[close] == ']') {
            // try_emplace keeps an earlier section of the same name.
            m_sections.try_emplace(m_text.substr(nameStart, close - nameStart), BodyRange{close + 1, 0});
        }
    }
}

std::optional<std::string_view> SettingsText::FindSectionBody(std::string_view sectionName) const
{
    const auto found = m_sections.find(sectionName);
    if (found == m_sections.end()) {
        return std::nullopt;
    }
    const BodyRange& range = found->second;
    return m_text.substr(range.begin, range.end - range.begin);
}

std::optional<std::string_view> SettingsText::FindValue(std::string_view sectionName,
                                                        std::string_view lookupName) const
{
    const auto body = FindSectionBody(sectionName);
    if (!body) {
        return std::nullopt;
    }
    return FindValueInBody(*body, lookupName);
}

}  // namespace settings
