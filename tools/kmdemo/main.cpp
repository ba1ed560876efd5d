// kmdemo: a small host program around the key mapper.
//
// It loads the library by its file name, as a host does, lays out a settings
// folder from the factory settings shipped beside the program, starts the key
// mapper, registers a few modules with the keyboard and the jog manager,
// switches both top layers on, plays a short script of keyboard and jog keys
// and prints what fired; then it edits and saves one assignment and stops.
//
// Usage: kmdemo [factory-settings-folder [work-folder]]
// By default both lie beside the program: kmdemo-sample and kmdemo-settings.
// The exit code is 0 when every step did what the script expects.
#include <cstdio>
#include <filesystem>
#include <string>

#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "tools/kmdemo/demo_host.h"
#include "tools/kmdemo/key_script.h"
#include "tools/common/library_loader.h"
#include "tools/common/mapper_api.h"
#include "tools/kmdemo/session_steps.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path factoryFolder;
    fs::path workFolder;
};

Options ReadOptions(int argc, char** argv)
{
    const fs::path programFolder = kmtools::ProgramFolder();
    Options options{programFolder / "kmdemo-sample", programFolder / "kmdemo-settings"};
    if (argc > 1) {
        options.factoryFolder = argv[1];
    }
    if (argc > 2) {
        options.workFolder = argv[2];
    }
    return options;
}

int PlayScript(kmdemo::DemoHost& host, CBaseKeyMapManager& keyboard, CBaseKeyMapManager& jog)
{
    int failures = 0;
    for (const kmdemo::ScriptStep& step : kmdemo::DemoScript()) {
        kmdemo::PrintHeader(step.title);
        failures += kmdemo::RunStep(step, host, keyboard, jog) ? 0 : 1;
    }
    return failures;
}

int Run(const kmtools::MapperApi& api, kmdemo::DemoHost& host)
{
    tagKQMain& record = host.Record();
    if (!kmdemo::StartMapper(api, record)) {
        return 1;
    }
    CBaseKeyMapManager& keyboard = *record.pKeyMapManager;
    CBaseKeyMapManager& jog = *record.pJogKeyMapManager;
    int failures = kmdemo::RegisterModules(api, record, keyboard, jog) ? 0 : 1;
    failures += PlayScript(host, keyboard, jog);
    failures += kmdemo::EditAndSave(host, keyboard) ? 0 : 1;
    failures += kmdemo::StopMapper(api, record) ? 0 : 1;
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ReadOptions(argc, argv);
    const fs::path libraryPath = kmtools::ProgramFolder() / kmtools::KeymapperFileName();
    std::printf("Key mapper demonstration host\n   library: %s\n   factory settings: %s\n   settings folder: %s\n",
                libraryPath.string().c_str(), options.factoryFolder.string().c_str(),
                options.workFolder.string().c_str());
    const kmtools::LoadedLibrary library(libraryPath);
    kmtools::MapperApi api;
    if (!kmdemo::BindLibrary(library, api)) {
        return 1;
    }
    kmdemo::DemoHost host;
    std::string error;
    if (!host.Start(options.factoryFolder, options.workFolder, error)) {
        std::printf("cannot set up the settings folder: %s\n", error.c_str());
        return 1;
    }
    const int failures = Run(api, host);
    std::printf("\n%s\n", failures == 0 ? "Every step went as expected." : "Some steps did NOT go as expected.");
    return failures == 0 ? 0 : 1;
}
