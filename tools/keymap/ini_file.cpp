#include "tools/keymap/ini_file.h"

#include <algorithm>

namespace keymap_tool {

namespace {

// The end of each line, found with one search for the next CR and one for
// the next LF, each searched again only once passed: a file of one kind of
// line end is not searched to its end per line.
class LineEnds {
public:
    explicit LineEnds(std::string_view text) : m_text(text), m_nextCr(Next('\r', 0)), m_nextLf(Next('\n', 0)) {}

    std::size_t After(std::size_t at)
    {
        if (m_nextCr < at) {
            m_nextCr = Next('\r', at);
        }
        if (m_nextLf < at) {
            m_nextLf = Next('\n', at);
        }
        return std::min(m_nextCr, m_nextLf);
    }

private:
    std::size_t Next(char end, std::size_t from) const { return std::min(m_text.find(end, from), m_text.size()); }

    std::string_view m_text;
    std::size_t m_nextCr;
    std::size_t m_nextLf;
};

}  // namespace

IniFile::IniFile(std::string text) : m_text(std::make_unique<const std::string>(std::move(text)))
{
    const std::string_view all = *m_text;
    Section* open = nullptr;  // the section that the lines belong to, when the store reads them
    LineEnds lineEnds(all);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = lineEnds.After(at);
        const std::string_view line = all.substr(at, end - at);
        const bool crLf = end + 1 < all.size() && all[end] == '\r' && all[end + 1] == '\n';
        at = end + (crLf ? 2 : 1);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            open = nullptr;
            if (close != std::string_view::npos) {
                const auto [section, first] = m_sections.try_emplace(line.substr(1, close - 1));
                open = first ? &section->second : nullptr;
            }
            continue;
        }
        const std::size_t nameBegin = std::min(line.find_first_not_of(" \t"), line.size());
        const std::size_t equals = line.find('=', nameBegin);
        if (open == nullptr || equals == std::string_view::npos) {
            continue;
        }
        std::string_view name = line.substr(nameBegin, equals - nameBegin);
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        open->emplace_back(name, line.substr(equals + 1));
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

std::optional<std::string_view> IniFile::Value(const Section& section, std::string_view name)
{
    const auto found =
        std::find_if(section.begin(), section.end(), [name](const auto& value) { return value.first == name; });
    return found == section.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace keymap_tool
