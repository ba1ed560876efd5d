/*
 * Takes the key mapper through one session by way of its exports and the two managers, and folds
 * what came back into one bool per step. BindLibrary fills the api and StartMapper fills the
 * record from which the caller takes both managers, so these two run first, in that order.
 * RegisterModules registers the Browser module that EditAndSave later edits, and StopMapper ends
 * the session. The header number and the list filled by the enumeration callback are static, so
 * the steps belong on one thread.
 */
#include "tools/kmdemo/session_steps.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/common/wide_text.h"

namespace kmdemo {

namespace {

constexpr UINT kF5 = 0x74;
constexpr UINT kOpenInTimeline = 0x303;

// The enumeration callback leaves its finds here, because the DWORD handed along with it is too
// narrow for a pointer to a local list in a 64-bit build.
std::vector<std::string> g_listed;

int CollectKeyMap(tagKBMapInfo* info, DWORD)
{
    g_listed.push_back(kmtools::ToUtf8(info->szName) + " (\"" + kmtools::ToUtf8(info->szTitle) + "\")");
    return 0;
}

// The key maps that an exported enumeration reports, in list order.
std::vector<std::string> ListKeyMaps(void (*enumerate)(KeyMapEnumCallback, DWORD))
{
    // Without this the jog list in StopMapper would begin with the keyboard's entries. The caller
    // gets a copy, which the next enumeration leaves untouched.
    g_listed.clear();
    enumerate(&CollectKeyMap, 0);
    return g_listed;
}

void PrintKeyMaps(const char* family, const std::vector<std::string>& keyMaps)
{
    std::printf("   %s key maps:", family);
    for (const std::string& keyMap : keyMaps) {
        std::printf(" %s", keyMap.c_str());
    }
    std::printf("\n");
}

struct Module {
    const WCHAR* name;
    const WCHAR* title;
};

// Ids count from 1 in list order and start afresh with the next call, so Timeline is 1 and Mixer 2
// for keyboard and jog alike. A refused module does not end the loop: the rest are still tried,
// and the result is false.
bool RegisterAll(CBaseKeyMapManager& manager, const char* family, std::initializer_list<Module> modules)
{
    bool allRegistered = true;
    UINT id = 0;
    for (const Module& module : modules) {
        const int result = manager.RegisterModule(++id, nullptr, module.name, module.title, 0);
        std::printf("   %s RegisterModule(%s) gave %d\n", family, kmtools::ToUtf8(module.name).c_str(), result);
        allRegistered = allRegistered && result == 1;
    }
    return allRegistered;
}

constexpr Module kTimeline{TEXT("Timeline"), TEXT("Timeline")};
constexpr Module kMixer{TEXT("Mixer"), TEXT("Audio Mixer")};
constexpr Module kBrowser{TEXT("Browser"), TEXT("Clip Browser")};

// The lines of one section of a settings file, as written.
void PrintSection(const std::filesystem::path& file, const std::string& section)
{
    std::ifstream in(file, std::ios::binary);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Binary mode keeps the CR of a CRLF ending, which would spoil the comparison with the
        // bracketed section name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            // Decided anew at each header line, so the output starts with the header itself and
            // stops at the next section.
            inside = line == "[" + section + "]";
        }
        if (inside && !line.empty()) {
            std::printf("   | %s\n", line.c_str());
        }
    }
}

}  // namespace

void PrintHeader(const char* title)
{
    static int s_number = 0;
    std::printf("\n== %d. %s ==\n", ++s_number, title);
}

bool BindLibrary(const kmtools::LoadedLibrary& library, kmtools::MapperApi& api)
{
    PrintHeader("Load the key mapper by its file name and bind its exports");
    if (!library.IsLoaded()) {
        std::printf("   cannot load the library: %s\n", library.Error().c_str());
        return false;
    }
    const std::vector<std::string> missing = api.Bind(library);
    for (const std::string& name : missing) {
        std::printf("   missing export: %s\n", name.c_str());
    }
    std::printf("   %s\n", missing.empty() ? "every export bound" : "the library lacks exports");
    return missing.empty();
}

bool StartMapper(const kmtools::MapperApi& api, tagKQMain& record)
{
    PrintHeader("Start: InitMapper with the host record");
    const int result = api.InitMapper(&record);
    std::printf("   InitMapper gave %d; keyboard manager %s, jog manager %s\n", result,
                record.pKeyMapManager != nullptr ? "present" : "MISSING",
                record.pJogKeyMapManager != nullptr ? "present" : "MISSING");
    // The caller dereferences both managers on success, so a result of 1 alone is not enough.
    return result == 1 && record.pKeyMapManager != nullptr && record.pJogKeyMapManager != nullptr;
}

bool RegisterModules(const kmtools::MapperApi& api, tagKQMain& record, CBaseKeyMapManager& keyboard,
                     CBaseKeyMapManager& jog)
{
    PrintHeader("Register modules, loading their key maps with the profile cache on");
    // The cache is on for the registrations only and is switched off before EditAndSave writes the
    // settings. A refused module causes no early return in between.
    api.MapperCacheUserProfile(1);
    bool registered = RegisterAll(keyboard, "keyboard", {kTimeline, kMixer, kBrowser});
    // The call stands to the left of && so that the jog modules are registered even when a
    // keyboard module was refused.
    registered = RegisterAll(jog, "jog", {kTimeline, kMixer}) && registered;
    std::printf("   settings tick %s\n", record.dwSettingsTick != 0 ? "stamped by the cached reads" : "NOT stamped");
    api.MapperUserProfileTouched();
    api.MapperCacheUserProfile(0);
    PrintKeyMaps("keyboard", ListKeyMaps(api.EnumKeyboardMaps));
    PrintKeyMaps("jog", ListKeyMaps(api.EnumJogMaps));

    PrintHeader("Switch both top layers on");
    keyboard.EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    jog.EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    const int keyboardOn = keyboard.IsGlobalLayerEnabled(KMF_TOPLAYER);
    const int jogOn = jog.IsGlobalLayerEnabled(KMF_TOPLAYER);
    std::printf("   keyboard top layer %d, jog top layer %d\n", keyboardOn, jogOn);
    return registered && keyboardOn == 1 && jogOn == 1;
}

bool EditAndSave(DemoHost& host, CBaseKeyMapManager& keyboard)
{
    PrintHeader("Edit and save: F5 in Browser opens the clip in the Timeline");
    const int set = keyboard.SetKeyCode(TEXT("Browser"), 0, nullptr, kF5, kOpenInTimeline);
    keyboard.SaveKeyMaps(TEXT("Browser"));
    std::printf("   SetKeyCode gave %d; the user's settings now hold:\n", set);
    PrintSection(host.UserSettingsFile(), "KEYBOARD_Browser");
    // Reloading before the lookup makes the check cover what was saved, not just the edit in
    // memory.
    keyboard.ReloadKeyMaps(TEXT("Browser"));
    const UINT reloaded = keyboard.GetCmdFromVKeyCode(TEXT("Browser"), 0, kF5, nullptr, 0);
    std::printf("   after ReloadKeyMaps, F5 in Browser gives 0x%04X\n", reloaded);
    return set == 1 && reloaded == kOpenInTimeline;
}

bool StopMapper(const kmtools::MapperApi& api, tagKQMain& record)
{
    PrintHeader("Stop: UnregisterMapper, then RemoveMapper twice");
    const int unregistered = api.UnregisterMapper(&record);
    // Both lists are taken before RemoveMapper: by then the keyboard's must be empty, while the
    // jog's must still hold three key maps.
    const std::vector<std::string> keyboardMaps = ListKeyMaps(api.EnumKeyboardMaps);
    const std::vector<std::string> jogMaps = ListKeyMaps(api.EnumJogMaps);
    std::printf("   UnregisterMapper gave %d\n", unregistered);
    PrintKeyMaps("keyboard", keyboardMaps);
    PrintKeyMaps("jog", jogMaps);
    const int removed = api.RemoveMapper(&record);
    const int removedAgain = api.RemoveMapper(&record);
    std::printf("   RemoveMapper gave %d, then %d; slots %s\n", removed, removedAgain,
                record.pKeyMapManager == nullptr && record.pJogKeyMapManager == nullptr ? "empty" : "NOT empty");
    return unregistered == 1 && keyboardMaps.empty() && jogMaps.size() == 3 && removed == 1 && removedAgain == 0 &&
           record.pKeyMapManager == nullptr && record.pJogKeyMapManager == nullptr;
}

}  // namespace kmdemo
