#include "tools/keymap/settings_folder.h"

#include <algorithm>
#include <functional>
#include <set>
#include <system_error>

#include "stored_format/stored_names.h"
#include "tools/common/utf8_text.h"

namespace keymap_tool {

namespace fs = std::filesystem;

namespace {

// The module a section names for the family, or empty.
std::string_view ModuleOfSection(std::string_view section, std::string_view factoryPrefix, std::string_view userPrefix)
{
    // The factory prefix has to be tried first: it begins with the user prefix, so a factory
    // section would otherwise match that one and give a module name with the infix still in front.
    for (const std::string_view prefix : {factoryPrefix, userPrefix}) {
        if (section.size() > prefix.size() && section.starts_with(prefix)) {
            return section.substr(prefix.size());
        }
    }
    return {};
}

}  // namespace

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
    // Each later step runs only while failure is clear, because a filesystem call that succeeds
    // would clear an earlier error and the check below would miss it.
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

namespace {

// The modules that the sections named in both files name for a family.
std::vector<std::string> ModulesNamed(const std::vector<std::string_view>& factorySections,
                                      const std::vector<std::string_view>& userSections, const std::string& family)
{
    const std::string factoryPrefix = family + "_" + std::string(stored_format::kFactoryInfix.Narrow());
    const std::string userPrefix = family + "_";
    std::set<std::string, std::less<>> modules;
    for (const std::vector<std::string_view>* sections : {&factorySections, &userSections}) {
        for (const std::string_view section : *sections) {
            const std::string_view module = ModuleOfSection(section, factoryPrefix, userPrefix);
            if (!module.empty() && module != stored_format::kTopLayerName.Narrow() &&
                module != stored_format::kBottomLayerName.Narrow()) {
                modules.emplace(module);
            }
        }
    }
    return {modules.begin(), modules.end()};
}

}  // namespace

std::vector<std::string> DiscoverModules(const StoredFiles& files, const std::string& family)
{
    return ModulesNamed(files.factory.SectionNames(), files.user.SectionNames(), family);
}

std::vector<std::string> DiscoverModules(std::string_view factoryText, std::string_view userText,
                                         const std::string& family)
{
    return ModulesNamed(IniFile::SectionNamesIn(factoryText), IniFile::SectionNamesIn(userText), family);
}

}  // namespace keymap_tool
