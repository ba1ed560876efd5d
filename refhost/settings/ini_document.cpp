#include "refhost/settings/ini_document.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "stored_format/ini_lines.h"

namespace refhost::settings {

namespace {

using stored_format::IniValueLine;
using stored_format::IsSectionHeader;
using stored_format::ParseValueLine;
using stored_format::SectionHeaderName;

constexpr std::string_view kCrLf = "\r\n";

// Sections of at most this many lines, header included, are walked for a key
// instead of indexed (see IndexSections).
constexpr std::size_t kWalkedSectionLines = 32;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// An empty line counts as blank too, since all_of is true for an empty range.
bool IsBlankLine(std::string_view content)
{
    return std::all_of(content.begin(), content.end(), IsBlank);
}

std::string SplicedText(std::string_view text, std::size_t begin, std::size_t end, std::string_view replacement,
                        std::string memory)
{
    std::string result = std::move(memory);
    result.clear();
    result.reserve(text.size() - (end - begin) + replacement.size());
    result.append(text.substr(0, begin)).append(replacement).append(text.substr(end));
    return result;
}

bool EndsBefore(const stored_format::IniLine& line, std::size_t position)
{
    return line.end < position;
}

bool BeginsBefore(const stored_format::IniLine& line, std::size_t position)
{
    return line.begin < position;
}

// What makes the last line end with CR LF, added without touching its bytes:
// a lone CR becomes CR LF by an LF after it. A lone LF already ends the line
// for every reader and stays.
std::string_view LineEndRepair(std::string_view lineEnd)
{
    if (lineEnd.empty()) {
        return kCrLf;
    }
    return lineEnd == "\r" ? std::string_view("\n") : std::string_view();
}

}  // namespace

IniDocument::IniDocument() : IniDocument(std::string()) {}

IniDocument::IniDocument(std::string text) : m_text(std::make_shared<std::string>(std::move(text)))
{
    SplitLines();
    IndexSections();
}

IniDocument::IniDocument(std::string text, std::vector<Line> lineMemory, const IniDocument& before,
                         std::size_t begin, std::size_t end, std::size_t replacementSize)
    : m_text(std::make_shared<std::string>(std::move(text))), m_lines(std::move(lineMemory))
{
    CarryLinesOver(before, begin, end, replacementSize);
    m_sections.reserve(before.m_sections.size() + 1);
    IndexSections();
}

// A document and its copies live in one thread at a time (the store's under
// its copy's guard), so the count of the text's owners cannot change meanwhile.
IniDocument::Storage IniDocument::TakeStorage() &&
{
    Storage storage;
    if (m_text && m_text.use_count() == 1) {
        storage.m_text = std::move(*m_text);
    }
    storage.m_lines = std::move(m_lines);
    m_text.reset();
    m_lines.clear();
    m_sections.clear();
    m_keys.clear();
    return storage;
}

const std::string& IniDocument::Text() const
{
    static const std::string empty;
    return m_text ? *m_text : empty;  // a moved-from document reads as empty
}

std::size_t IniDocument::KeyInSectionHash::operator()(const KeyInSection& entry) const
{
    // Mixing in the header keeps a key that many sections share from landing on one hash value.
    // Unsigned overflow in the product merely wraps.
    return std::hash<std::string_view>()(entry.key) ^ (entry.header * static_cast<std::size_t>(0x9E3779B97F4A7C15ull));
}

void IniDocument::SplitLines()
{
    stored_format::IniLineReader lines(Text());
    while (const std::optional<Line> line = lines.Next()) {
        m_lines.push_back(*line);
    }
}

// Whether a position starts a line depends only on the bytes just before it
// and at it (after an LF, or after a CR that no LF follows). Lines that end
// before the byte ahead of the change therefore stay, and from the first line
// end past the changed bytes on, every old line stands where it stood, moved
// by the change in size: only the lines between are split again.
void IniDocument::CarryLinesOver(const IniDocument& before, std::size_t begin, std::size_t end,
                                 std::size_t replacementSize)
{
    const std::vector<Line>& old = before.m_lines;
    // The line holding the byte before the change: its end may join the changed bytes.
    const auto first = begin == 0 ? old.begin() : std::lower_bound(old.begin(), old.end(), begin, EndsBefore);
    const std::size_t resume = first == old.end() ? (old.empty() ? 0 : old.back().end) : first->begin;
    const std::size_t changedEnd = begin + replacementSize;  // in the new text
    m_lines.clear();
    m_lines.reserve(old.size() + 1);
    m_lines.assign(old.begin(), first);
    const std::string_view text = Text();
    stored_format::IniLineReader reader(text.substr(resume));
    while (std::optional<Line> line = reader.Next()) {
        line->begin += resume;
        line->contentEnd += resume;
        line->end += resume;
        m_lines.push_back(*line);
        if (line->end > changedEnd && line->end < text.size()) {
            // An old line begins at line->end less the change in size.
            const std::size_t oldBegin = line->end + (end - begin) - replacementSize;
            const auto kept = std::lower_bound(old.begin(), old.end(), oldBegin, BeginsBefore);
            if (kept == old.end() || kept->begin != oldBegin) {
                continue;  // not reached: read on all the same
            }
            for (auto moved = kept; moved != old.end(); ++moved) {
                m_lines.push_back(Line{moved->begin - oldBegin + line->end, moved->contentEnd - oldBegin + line->end,
                                       moved->end - oldBegin + line->end});
            }
            return;
        }
    }
}

// Only the first section of a name is ever searched, so only its keys are
// indexed, and only where the section is long: in a short one, such as a key
// map's section of sixteen values, a walk over its lines is as quick as a
// lookup and costs nothing to build.
void IniDocument::IndexSections()
{
    const std::string_view text = Text();
    Section* open = nullptr;  // the indexed section that the current line belongs to
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        if (line.contentEnd == line.begin || text[line.begin] != '[') {
            continue;  // no header: only the first byte is looked at
        }
        const std::string_view content = Content(line);
        if (open != nullptr) {
            open->end = index;
            open = nullptr;
        }
        if (const std::optional<std::string_view> name = SectionHeaderName(content)) {
            const auto [entry, first] = m_sections.try_emplace(*name, Section{index, index + 1});
            open = first ? &entry->second : nullptr;
        }
    }
    if (open != nullptr) {
        open->end = m_lines.size();
    }
    for (const auto& [name, section] : m_sections) {
        if (section.end - section.header > kWalkedSectionLines) {
            for (std::size_t index = section.header + 1; index < section.end; ++index) {
                if (const std::optional<IniValueLine> entry = ParseValueLine(Content(m_lines[index]))) {
                    m_keys.try_emplace(KeyInSection{section.header, entry->name}, index);
                }
            }
        }
    }
}

std::string_view IniDocument::Content(const Line& line) const
{
    return std::string_view(Text()).substr(line.begin, line.contentEnd - line.begin);
}

// Empty when the text stops without a line end.
std::string_view IniDocument::LineEnd(const Line& line) const
{
    return std::string_view(Text()).substr(line.contentEnd, line.end - line.contentEnd);
}

std::optional<IniDocument::Section> IniDocument::FindSection(std::string_view name) const
{
    const auto found = m_sections.find(name);
    return found == m_sections.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::size_t> IniDocument::FindKeyLine(const Section& section, std::string_view key) const
{
    if (section.end - section.header > kWalkedSectionLines) {
        const auto found = m_keys.find(KeyInSection{section.header, key});
        return found == m_keys.end() ? std::nullopt : std::optional(found->second);
    }
    for (std::size_t index = section.header + 1; index < section.end; ++index) {
        const std::optional<IniValueLine> entry = ParseValueLine(Content(m_lines[index]));
        if (entry && entry->name == key) {
            return index;
        }
    }
    return std::nullopt;
}

std::size_t IniDocument::LastNonBlankLine(const Section& section) const
{
    std::size_t last = section.end - 1;
    while (last > section.header && IsBlankLine(Content(m_lines[last]))) {
        --last;
    }
    return last;
}

std::optional<std::string_view> IniDocument::FindValue(std::string_view section, std::string_view key) const
{
    const std::optional<Section> found = FindSection(section);
    const std::optional<std::size_t> line = found ? FindKeyLine(*found, key) : std::nullopt;
    if (!line) {
        return std::nullopt;
    }
    // The optional is read unchecked because FindKeyLine returns only lines that parse as a value
    // line.
    return ParseValueLine(Content(m_lines[*line]))->value;
}

std::optional<IniDocument> IniDocument::WithValueSet(std::string_view section, std::string_view key,
                                                     std::string_view value, Storage& reuse) const
{
    std::string line;
    line.append(key).append("=").append(value).append(kCrLf);
    const std::optional<Section> found = FindSection(section);
    if (!found) {
        return WithSectionAppended(section, line, reuse);
    }
    const std::optional<std::size_t> existing = FindKeyLine(*found, key);
    if (!existing) {
        return InsertedAfter(LastNonBlankLine(*found), line, reuse);
    }
    const Line& old = m_lines[*existing];
    if (ParseValueLine(Content(old))->value == value) {
        return std::nullopt;
    }
    return Spliced(old.begin, old.end, line, reuse);
}

std::optional<IniDocument> IniDocument::WithValueRemoved(std::string_view section, std::string_view key,
                                                         Storage& reuse) const
{
    const std::optional<Section> found = FindSection(section);
    if (!found || !FindKeyLine(*found, key)) {
        return std::nullopt;
    }
    std::string result = std::move(reuse.m_text);
    result.clear();
    result.reserve(Text().size());
    std::optional<std::size_t> firstRemoved;
    std::size_t kept = 0;  // text before this position is in result or dropped
    for (std::size_t index = found->header + 1; index < found->end; ++index) {
        const Line& line = m_lines[index];
        const std::optional<IniValueLine> entry = ParseValueLine(Content(line));
        if (entry && entry->name == key) {
            firstRemoved = firstRemoved.value_or(line.begin);
            result.append(Text(), kept, line.begin - kept);
            kept = line.end;
        }
    }
    // One change from the first removed line to the end of the last.
    const std::size_t begin = *firstRemoved;
    const std::size_t keptBetween = result.size() - begin;
    const std::size_t end = kept;
    result.append(Text(), kept);
    return IniDocument(std::move(result), std::move(reuse.m_lines), *this, begin, end, keptBetween);
}

std::optional<std::string> IniDocument::WithValue(std::string_view section, std::string_view key,
                                                  std::string_view value) const
{
    Storage fresh;
    std::optional<IniDocument> changed = WithValueSet(section, key, value, fresh);
    return changed ? std::optional<std::string>(changed->Text()) : std::nullopt;
}

std::optional<std::string> IniDocument::WithoutValue(std::string_view section, std::string_view key) const
{
    Storage fresh;
    std::optional<IniDocument> changed = WithValueRemoved(section, key, fresh);
    return changed ? std::optional<std::string>(changed->Text()) : std::nullopt;
}

IniDocument IniDocument::Spliced(std::size_t begin, std::size_t end, std::string_view replacement,
                                 Storage& reuse) const
{
    return IniDocument(SplicedText(Text(), begin, end, replacement, std::move(reuse.m_text)),
                       std::move(reuse.m_lines), *this, begin, end, replacement.size());
}

IniDocument IniDocument::InsertedAfter(std::size_t lineIndex, std::string_view line, Storage& reuse) const
{
    const Line& before = m_lines[lineIndex];
    std::string insertion = LineEnd(before).empty() ? std::string(kCrLf) : std::string();
    insertion.append(line);
    return Spliced(before.end, before.end, insertion, reuse);
}

IniDocument IniDocument::WithSectionAppended(std::string_view section, std::string_view line, Storage& reuse) const
{
    std::string appended;
    if (!m_lines.empty()) {
        appended.append(LineEndRepair(LineEnd(m_lines.back())));
        if (!IsBlankLine(Content(m_lines.back()))) {
            appended.append(kCrLf);
        }
    }
    appended.append("[").append(section).append("]").append(kCrLf).append(line);
    return Spliced(Text().size(), Text().size(), appended, reuse);
}

}  // namespace refhost::settings
