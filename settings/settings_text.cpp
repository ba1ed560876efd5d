#include "settings/settings_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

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

// A section name's hash, eight bytes at a time.
std::uint64_t HashName(std::string_view name) noexcept
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    if (at < name.size()) {
        std::memcpy(&tail, name.data() + at, name.size() - at);
    }
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 32);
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

// The next CR and the next LF are each found once: most lines end in both,
// and each of them begins a line for the forward search.
BodyIndex::BodyIndex(std::string_view body) noexcept
    : m_body(body), m_nextCr(std::min(body.find('\r'), body.size())), m_nextLf(std::min(body.find('\n'), body.size()))
{
}

bool BodyIndex::IndexNextLine() noexcept
{
    const std::string_view body = m_body;
    const std::size_t lineStart = m_next;
    if (m_nextCr < lineStart) {
        m_nextCr = std::min(body.find('\r', lineStart), body.size());
    }
    if (m_nextLf < lineStart) {
        m_nextLf = std::min(body.find('\n', lineStart), body.size());
    }
    const std::size_t lineEnd = std::min(m_nextCr, m_nextLf);
    // Plain loops: the name and its '=' stand within the first bytes.
    std::size_t nameStart = lineStart;
    while (nameStart < lineEnd && (body[nameStart] == ' ' || body[nameStart] == '\t')) {
        ++nameStart;
    }
    std::size_t equals = nameStart;
    while (equals < lineEnd && body[equals] != '=') {
        ++equals;
    }
    if (equals < lineEnd) {
        if (m_count == kMaxLines) {
            m_complete = false;
            return false;
        }
        std::size_t nameEnd = equals;
        while (nameEnd > nameStart && body[nameEnd - 1] == ' ') {
            --nameEnd;
        }
        const std::string_view name = body.substr(nameStart, nameEnd - nameStart);
        m_lines[m_count++] = {HeadOf(name), name, body.substr(equals + 1, lineEnd - equals - 1)};
    }
    m_next = lineEnd + 1;
    return true;
}

std::uint64_t BodyIndex::HeadOf(std::string_view name) noexcept
{
    std::uint64_t head = 0;
    if (!name.empty()) {
        std::memcpy(&head, name.data(), std::min(name.size(), sizeof head));
    }
    return head;
}

// A line's first eight bytes and length tell almost every other name apart
// without comparing the rest.
bool BodyIndex::Names(const ValueLine& line, std::string_view lookupName, std::uint64_t head) noexcept
{
    constexpr std::size_t kHeadBytes = sizeof head;
    return line.head == head && line.name.size() == lookupName.size() &&
           (lookupName.size() <= kHeadBytes ||
            std::memcmp(line.name.data() + kHeadBytes, lookupName.data() + kHeadBytes,
                        lookupName.size() - kHeadBytes) == 0);
}

std::optional<std::string_view> BodyIndex::Find(std::string_view lookupName) noexcept
{
    if (!m_complete || lookupName.empty() || lookupName.find_first_of(" \t=") != std::string_view::npos) {
        return FindValueInBody(m_body, lookupName);
    }
    const std::uint64_t head = HeadOf(lookupName);
    for (std::size_t line = 0; line < m_count; ++line) {
        if (Names(m_lines[line], lookupName, head)) {
            return m_lines[line].value;
        }
    }
    // Not among the lines indexed so far: the first line of the name, if
    // any, stands further on.
    while (m_next < m_body.size()) {
        const std::size_t indexed = m_count;
        if (!IndexNextLine()) {
            return FindValueInBody(m_body, lookupName);
        }
        if (m_count != indexed && Names(m_lines[indexed], lookupName, head)) {
            return m_lines[indexed].value;
        }
    }
    return std::nullopt;
}

SettingsText::SettingsText(std::string_view text) : m_text(text)
{
    // Starts of the lines that begin with '[' (a line begins at the start of
    // the text or after LF), and the markers they begin. A line "[a]b]"
    // begins the markers "[a]" and "[a]b]" alike, so every ']' within the
    // longest name the index serves closes a name of its own.
    std::vector<std::size_t> bracketLines;
    std::vector<Slot> markers;
    for (std::size_t at = m_text.find('['); at != std::string_view::npos; at = m_text.find('[', at + 1)) {
        if (at != 0 && m_text[at - 1] != '\n') {
            continue;
        }
        bracketLines.push_back(at);
        const std::size_t nameStart = at + 1;
        const std::size_t scanEnd = std::min(m_text.size(), nameStart + kMaxSectionNameBytes + 1);
        for (std::size_t close = nameStart; close < scanEnd; ++close) {
            if (m_text[close] == ']') {
                markers.push_back({m_text.substr(nameStart, close - nameStart), close + 1, 0});
            }
        }
    }
    // A body ends where the first line that begins with '[' after its marker
    // starts; a name may run over a line break, past such a line.
    for (Slot& marker : markers) {
        const auto next = std::lower_bound(bracketLines.begin(), bracketLines.end(), marker.bodyBegin);
        marker.bodyEnd = next == bracketLines.end() ? m_text.size() : *next;
    }
    if (markers.empty()) {
        return;
    }
    std::size_t capacity = 16;
    while (capacity < markers.size() * 2) {
        capacity *= 2;
    }
    m_slots.resize(capacity);
    for (const Slot& marker : markers) {
        Slot* const slot = SlotFor(marker.name);
        // An earlier section of the same name keeps its place.
        if (slot->name.data() == nullptr) {
            *slot = marker;
        }
    }
}

// The slot that holds name, or the empty slot where it would go.
const SettingsText::Slot* SettingsText::SlotFor(std::string_view name) const noexcept
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(HashName(name)) & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.name.data() == nullptr || slot.name == name) {
            return &slot;
        }
    }
}

SettingsText::Slot* SettingsText::SlotFor(std::string_view name) noexcept
{
    return const_cast<Slot*>(std::as_const(*this).SlotFor(name));
}

std::optional<std::string_view> SettingsText::FindSectionBody(std::string_view sectionName) const
{
    if (m_slots.empty()) {
        return std::nullopt;
    }
    const Slot* const slot = SlotFor(sectionName);
    if (slot->name.data() == nullptr) {
        return std::nullopt;
    }
    return m_text.substr(slot->bodyBegin, slot->bodyEnd - slot->bodyBegin);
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
