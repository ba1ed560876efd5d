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
#include <vector>

#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "tools/kmdemo/demo_host.h"
#include "tools/kmdemo/key_script.h"
#include "tools/common/command_line.h"
#include "tools/common/library_loader.h"
#include "tools/common/mapper_api.h"
#include "tools/kmdemo/session_steps.h"
#include "tools/common/wide_text.h"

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
    const std::vector<std::string> arguments = kmtools::Utf8Arguments(argc, argv);
    if (arguments.size() > 0) {
        options.factoryFolder = kmtools::PathFromUtf8(arguments[0]);
    }
    if (arguments.size() > 1) {
        options.workFolder = kmtools::PathFromUtf8(arguments[1]);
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
    kmtools::UseUtf8Console();
    const Options options = ReadOptions(argc, argv);
    const fs::path libraryPath = kmtools::ProgramFolder() / kmtools::KeymapperFileName();
    std::printf("Key mapper demonstration host\n   library: %s\n   factory settings: %s\n   settings folder: %s\n",
                kmtools::Utf8Path(libraryPath).c_str(), kmtools::Utf8Path(options.factoryFolder).c_str(),
                kmtools::Utf8Path(options.workFolder).c_str());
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
