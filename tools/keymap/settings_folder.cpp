#include "tools/keymap/settings_folder.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace fs = std::filesystem;

namespace {

void TrimLineEnd(std::string& line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
}

// The module a section names for the family, or empty.
std::string ModuleOfSection(const std::string& section, const std::string& family)
{
    for (const std::string& prefix : {family + "_FACTORY_", family + "_"}) {
        if (section.size() > prefix.size() && section.compare(0, prefix.size(), prefix) == 0) {
            return section.substr(prefix.size());
        }
    }
    return {};
}

}  // namespace

IniSections ReadIni(const fs::path& file)
{
    IniSections sections;
    std::ifstream in(file, std::ios::binary);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        TrimLineEnd(line);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            sections[current];
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos && line[0] != ';') {
            // The key mapper reads the first line of a name, as the store does.
            sections[current].emplace(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return sections;
}

bool InitFolder(const SettingsFolder& folder, const fs::path& sample, std::string& error)
{
    std::error_code failure;
    if (fs::exists(folder.FactoryFile(), failure)) {
        error = "the folder " + kmtools::Utf8Path(folder.base) +
                " already holds settings; name another with --settings, or remove it first";
        return false;
    }
    const fs::path sampleFile = sample / "All users" / "Settings" / "Settings.ini";
    if (!fs::is_regular_file(sampleFile, failure)) {
        error = "no sample factory settings at " + kmtools::Utf8Path(sampleFile) + "; rebuild the tool to ship them";
        return false;
    }
    fs::create_directories(folder.FactoryFile().parent_path(), failure);
    if (!failure) {
        fs::copy_file(sampleFile, folder.FactoryFile(), failure);
    }
    if (!failure) {
        fs::create_directories(folder.UserFile().parent_path(), failure);
    }
    if (failure) {
        error = "cannot lay out " + kmtools::Utf8Path(folder.base) + ": " + failure.message() +
                "; name a writable folder with --settings";
        return false;
    }
    return true;
}

StoredFiles ReadStoredFiles(const SettingsFolder& folder)
{
    return StoredFiles{ReadIni(folder.FactoryFile()), ReadIni(folder.UserFile())};
}

std::vector<std::string> DiscoverModules(const StoredFiles& files, const std::string& family)
{
    std::set<std::string> modules;
    for (const IniSections* file : {&files.factory, &files.user}) {
        for (const auto& [section, values] : *file) {
            const std::string module = ModuleOfSection(section, family);
            if (!module.empty() && module != "TopLayer" && module != "BottomLayer") {
                modules.insert(module);
            }
        }
    }
    return {modules.begin(), modules.end()};
}

}  // namespace keymap_tool
