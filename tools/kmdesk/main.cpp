// kmdesk: the desktop host. A window with one pane per module, keys from the
// window system offered to the key mapper as a host with accelerators offers
// them, jog keys from the controller's driver, and the keyboard shortcuts
// dialog.
//
// kmdesk [--settings DIR] [--user NAME] [--log FILE]
//   DIR   the settings folder; laid out from the shipped sample when it holds
//         no settings (default: kmdesk-settings in the current folder)
//   NAME  the user whose settings are read and saved (default: user)
//   FILE  where the log's lines go as well, for tests
//
// Exit status: 0 closed, 1 the host could not start, 2 usage error.
#include <exception>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tools/common/library_search.h"
#include "tools/common/utf8_text.h"
#include "tools/kmdesk/desk_host.h"
#include "tools/kmdesk/main_window.h"

namespace {

// A program without a console tells its user in a message box.
void Tell(const std::string& text)
{
    const kmtools::WideString wide = kmtools::FromUtf8(text);
    MessageBoxW(nullptr, wide.c_str(), L"Key Mapper Desktop Host", MB_OK | MB_ICONERROR);
}

const char* const kUsage = "usage: kmdesk [--settings DIR] [--user NAME] [--log FILE]";

bool ParseOptions(const std::vector<std::string>& arguments, kmdesk::DeskOptions& options)
{
    options.settings = "kmdesk-settings";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            return false;
        }
        const std::string& value = arguments[++i];
        if (name == "--settings") {
            options.settings = kmtools::PathFromUtf8(value);
        } else if (name == "--user") {
            options.user = value;
        } else if (name == "--log") {
            options.logFile = kmtools::PathFromUtf8(value);
        } else {
            return false;
        }
    }
    options.settings = std::filesystem::absolute(options.settings);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::string error;
        if (!kmtools::LoadLibrariesFromProgramFolder(kmtools::ImportedLibraries::HostServices, error)) {
            Tell("kmdesk: " + error);
            return 1;
        }
        kmdesk::DeskOptions options;
        if (!ParseOptions(kmtools::Utf8Arguments(argc, argv), options)) {
            Tell(kUsage);
            return 2;
        }
        kmdesk::DeskHost host(options);
        if (!host.Start(error)) {
            host.Log("failed " + error);
            Tell("kmdesk: " + error);
            return 1;
        }
        kmdesk::MainWindow window(host);
        if (!window.Create(GetModuleHandleW(nullptr))) {
            host.Log("failed to create the main window");
            Tell("kmdesk: cannot create the main window");
            return 1;
        }
        return window.Run();
    } catch (const std::exception& failure) {
        Tell(std::string("kmdesk: failed: ") + failure.what());
        return 1;
    }
}
