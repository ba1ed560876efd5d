// keymap: the command-line host for people who keep shortcut settings. It
// loads the key mapper by its file name, points the reference host's services
// at one settings folder, registers the modules that the folder's sections
// name and runs one command through the managers' exported interfaces.
//
// Exit status: 0 done, 1 refused or failed, 2 usage error.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/common/library_search.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/commands.h"

int main(int argc, char** argv)
{
    try {
        std::string error;
        if (!kmtools::LoadLibrariesFromProgramFolder(kmtools::ImportedLibraries::HostServices, error)) {
            std::fprintf(stderr, "keymap: %s\n", error.c_str());
            return keymap_tool::kExitFailed;
        }
        kmtools::UseUtf8Console();
        const keymap_tool::Outcome outcome = keymap_tool::RunTool(kmtools::Utf8Arguments(argc, argv));
        if (!outcome) {
            return 0;
        }
        std::fprintf(stderr, "keymap: %s\n", outcome->message.c_str());
        return outcome->status;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "keymap: failed: %s\n", failure.what());
        return keymap_tool::kExitFailed;
    }
}
