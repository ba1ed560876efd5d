// A settings file's values by section and name, read as the settings store
// reads them (stored_format/ini_lines.h), so that the tool finds what the key
// mapper loads:
// - a header without ']' ends the section before it, and its lines belong to none;
// - only the first section of a name is read; lines before the first
//   section are not;
// - the first line of a name is the one read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace keymap_tool {

class IniFile {
public:
    // A section's value lines in file order: name and value of each.
    using Section = std::vector<std::pair<std::string_view, std::string_view>>;

    IniFile() = default;  // a file that holds nothing
    explicit IniFile(std::string text);

    // The section of that name, or null when the file has none. A section
    // whose lines the store does not read is there, without values.
    const Section* Find(std::string_view name) const;

    // Every section's name, in no particular order.
    std::vector<std::string_view> SectionNames() const;

    // The names of the sections of a text, each once, without the index of
    // their values that a file builds: for a look at which sections there are.
    static std::vector<std::string_view> SectionNamesIn(std::string_view text);

    // Whether the key mapper's profile cache reads the text as the store
    // (and this class) does: false for a NUL byte, a lone CR and anything
    // after a section header's ']', which the cache reads otherwise (see
    // 'keymap check'), and for a header without ']'.
    static bool ReadAlikeByTheCache(std::string_view text);

    // The value of the section's first line of that name, or nothing.
    static std::optional<std::string_view> Value(const Section& section, std::string_view name);

private:
    // The text stays in one place when the file moves: the views point into it.
    std::unique_ptr<const std::string> m_text;
    std::unordered_map<std::string_view, Section> m_sections;
};

}  // namespace keymap_tool
