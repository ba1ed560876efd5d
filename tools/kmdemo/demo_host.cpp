/*
 * Sets up the host surroundings that the demonstration's key mapper runs in, and collects the
 * commands it fires. Start lays out the work folder, points the site and session managers at it,
 * fills the host record and registers FireCommand with this object as its context. FireCommand
 * then prints and queues each command until TakeFired hands the queue over. The destructor undoes
 * the setup only if Start got to its end.
 */
#include "tools/kmdemo/demo_host.h"

#include <cstdio>
#include <iterator>
#include <system_error>

#include "host/session.h"
#include "host/settings_store.h"
#include "refhost/reference_host.h"
#include "tools/common/wide_text.h"

namespace kmdemo {

namespace {

namespace fs = std::filesystem;

bool LayOutFolder(const fs::path& factoryFolder, const fs::path& workFolder, std::string& error)
{
    // Checked before anything is removed, so a wrong factory folder leaves the old work folder as
    // it was.
    const fs::path factoryFile = factoryFolder / "All users" / "Settings" / "Settings.ini";
    if (!fs::is_regular_file(factoryFile)) {
        error = "no factory settings at " + kmtools::Utf8Path(factoryFile);
        return false;
    }
    std::error_code failure;
    fs::remove_all(workFolder, failure);
    // The result of this copy replaces that of remove_all. Without an overwrite option, a factory
    // file still present in the work folder makes the copy fail, and that is reported.
    fs::copy(factoryFolder, workFolder, fs::copy_options::recursive, failure);
    if (!failure) {
        fs::create_directories(workFolder / "Users" / "demo" / "Settings", failure);
    }
    if (failure) {
        error = "cannot lay out " + kmtools::Utf8Path(workFolder) + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace

DemoHost::~DemoHost()
{
    if (m_started) {
        RefHost_Reset();
        CSessionManager::SetCurrentUserPath(nullptr);
        CSiteManager::SetBasePath(nullptr);
    }
}

bool DemoHost::Start(const fs::path& factoryFolder, const fs::path& workFolder, std::string& error)
{
    if (!LayOutFolder(factoryFolder, workFolder, error)) {
        return false;
    }
    const kmtools::WideString base = kmtools::ToWide(workFolder);
    // A path that exactly fills the array is refused too, since the terminating zero needs the
    // last place. The test comes before the host's services are changed, so a failed Start leaves
    // nothing to undo.
    if (base.size() >= std::size(m_record.szBasePath)) {
        error = "the folder's path is too long for the host record: " + kmtools::Utf8Path(workFolder);
        return false;
    }
    m_userFolder = workFolder / "Users" / "demo";
    CSiteManager::SetBasePath(base.c_str());
    CSessionManager::SetCurrentUserPath(kmtools::ToWide(m_userFolder).c_str());
    m_record.cbSize = sizeof m_record;
    m_record.dwVersion = KQMAIN_VERSION;
    // WideString's copy writes no terminating zero; the record's zero initialisation provides it.
    base.copy(m_record.szBasePath, std::size(m_record.szBasePath) - 1);
    // The handler keeps this object's address, which is why the class can be neither copied nor
    // moved.
    RefHost_SetCommandHandler(&DemoHost::FireCommand, this);
    m_started = true;
    return true;
}

std::vector<FiredCommand> DemoHost::TakeFired()
{
    std::vector<FiredCommand> fired;
    // The swap leaves the queue empty, so a command is handed over once.
    fired.swap(m_fired);
    return fired;
}

// The command service's part: carry the command out, here by printing it.
int DemoHost::FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int, MSG* message)
{
    const FiredCommand fired{kmtools::ToUtf8(module), cmd, toggle};
    // The message may be null, and its number and key are then printed as 0.
    std::printf("   fired: %s command 0x%04X, toggle %d (message 0x%X, key 0x%08X)\n", fired.module.c_str(),
                cmd, static_cast<int>(toggle), message != nullptr ? message->message : 0u,
                message != nullptr ? static_cast<unsigned>(message->wParam) : 0u);
    static_cast<DemoHost*>(context)->m_fired.push_back(fired);
    return 1;
}

}  // namespace kmdemo
