#include "tools/keymap/ini_file.h"

#include <algorithm>

#include "stored_format/ini_lines.h"

namespace keymap_tool {

IniFile::IniFile(std::string text) : m_text(std::make_unique<const std::string>(std::move(text)))
{
    stored_format::IniLineReader lines(*m_text);
    Section* open = nullptr;  // the section that the lines belong to, when the store reads them
    while (const std::optional<stored_format::IniLine> line = lines.Next()) {
        const std::string_view content = lines.Content(*line);
        if (stored_format::IsSectionHeader(content)) {
            const std::optional<std::string_view> name = stored_format::SectionHeaderName(content);
            // Cleared before the name is checked, so lines after a malformed header cannot land in
            // the previous section.
            open = nullptr;
            if (name) {
                const auto [section, first] = m_sections.try_emplace(*name);
                // For a repeated name try_emplace keeps the existing section, and the null pointer
                // makes the loop drop the repeat's lines.
                open = first ? &section->second : nullptr;
            }
            continue;
        }
        const std::optional<stored_format::IniValueLine> value = stored_format::ParseValueLine(content);
        if (open != nullptr && value) {
            // Duplicate names are all stored, in file order.
            open->emplace_back(value->name, value->value);
        }
    }
}

const IniFile::Section* IniFile::Find(std::string_view name) const
{
    const auto found = m_sections.find(name);
    return found == m_sections.end() ? nullptr : &found->second;
}

std::vector<std::string_view> IniFile::SectionNames() const
{
    std::vector<std::string_view> names;
    names.reserve(m_sections.size());
    for (const auto& [name, values] : m_sections) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string_view> IniFile::SectionNamesIn(std::string_view text)
{
    std::vector<std::string_view> names;
    stored_format::IniLineReader lines(text);
    while (const std::optional<stored_format::IniLine> line = lines.Next()) {
        const std::string_view content = lines.Content(*line);
        if (stored_format::IsSectionHeader(content)) {
            if (const std::optional<std::string_view> name = stored_format::SectionHeaderName(content)) {
                names.push_back(*name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool IniFile::ReadAlikeByTheCache(std::string_view text)
{
    if (text.find('\0') != text.npos) {
        return false;
    }
    for (std::size_t cr = text.find('\r'); cr != text.npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != '\n') {
            return false;
        }
    }
    stored_format::IniLineReader lines(text);
    while (const std::optional<stored_format::IniLine> line = lines.Next()) {
        const std::string_view content = lines.Content(*line);
        if (stored_format::IsSectionHeader(content) && content.find(']') + 1 != content.size()) {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> IniFile::Value(const Section& section, std::string_view name)
{
    // The forward search makes the first duplicate win: with A=1 before A=2, the result is 1.
    const auto found =
        std::find_if(section.begin(), section.end(), [name](const auto& value) { return value.first == name; });
    return found == section.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace keymap_tool
