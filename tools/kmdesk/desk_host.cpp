#include "tools/kmdesk/desk_host.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <utility>

#include "keymap/input_families.h"
#include "refhost/reference_host.h"
#include "tools/common/library_loader.h"
#include "tools/keymap/command_numbers.h"

namespace kmdesk {

namespace {

// The host's own modules, in the order of the window's panes. A program's
// modules are its own: they are registered whatever the settings name.
constexpr std::array<const char*, 3> kModuleNames = {"Timeline", "Mixer", "Browser"};

const char* MessageName(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_JOGKEY:
        return "WM_JOGKEY";
    default:
        return "WM_OTHER";
    }
}

std::string Hex(unsigned long long value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
    return text;
}

}  // namespace

DeskHost::DeskHost(DeskOptions options) : m_options(std::move(options))
{
    m_folder.base = m_options.settings;
    m_folder.user = m_options.user;
}

DeskHost::~DeskHost()
{
    // The managers fire nothing more once the key mapper has stopped.
    m_mapper.reset();
}

bool DeskHost::Start(std::string& error)
{
    if (!m_options.logFile.empty()) {
        m_log.open(m_options.logFile, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!m_log) {
            error = "cannot write the log file " + kmtools::Utf8Path(m_options.logFile);
            return false;
        }
    }
    std::error_code failure;
    if (!std::filesystem::exists(m_folder.FactoryFile(), failure) &&
        !keymap_tool::InitFolder(m_folder, kmtools::ProgramFolder() / "keymap-sample", error)) {
        return false;
    }
    // The user's folder may be new while the base folder is not.
    std::filesystem::create_directories(m_folder.UserFile().parent_path(), failure);
    const DWORD failedBefore = RefHost_SettingsReadFailures();
    m_mapper.emplace(m_folder);
    if (!m_mapper->Start(false, keymap_tool::Access::Read, error)) {
        return false;
    }
    // The host carries out the fired commands itself: it logs each with the
    // record that fired it.
    RefHost_SetCommandHandler(&DeskHost::FireCommand, this);
    for (const char* name : kModuleNames) {
        m_moduleNames.emplace_back(name);
        m_modules.push_back(kmtools::FromUtf8(name));
    }
    // The settings folder registers the modules its sections name; the host's
    // own modules join both managers, with or without sections.
    UINT id = 100;
    for (const kmtools::WideString& module : m_modules) {
        ++id;
        Keyboard().RegisterModule(id, nullptr, module.c_str(), module.c_str(), 0);
        Jog().RegisterModule(id, nullptr, module.c_str(), module.c_str(), 0);
    }
    CheckReads(failedBefore, "the key maps loaded");
    for (const keymap_tool::Family family : {keymap_tool::Family::Keyboard, keymap_tool::Family::Jog}) {
        for (const keymap_tool::KeyMapRecord& record : keymap_tool::EnumerateKeyMaps(*m_mapper, family)) {
            m_edits.AdoptLoaded(m_mapper->Stored(), family, kmtools::FromUtf8(record.name));
        }
    }
    SetFocus(0);
    return true;
}

void DeskHost::ReloadKeyMap(keymap_tool::Family family, const kmtools::WideString& name)
{
    const DWORD failedBefore = RefHost_SettingsReadFailures();
    Manager(family).ReloadKeyMaps(name.c_str());
    CheckReads(failedBefore, kmtools::ToUtf8(name) + " reloaded");
}

void DeskHost::RestoreFactory(keymap_tool::Family family, const kmtools::WideString& name)
{
    const DWORD failedBefore = RefHost_SettingsReadFailures();
    Manager(family).RestoreFactorySettings(name.c_str());
    CheckReads(failedBefore, kmtools::ToUtf8(name) + " took the factory's assignments");
}

void DeskHost::CheckReads(DWORD failedBefore, const std::string& load)
{
    if (RefHost_SettingsReadFailures() == failedBefore) {
        return;
    }
    m_readsFailed = true;
    Log("settings unreadable while " + load + ": saving is off until the host restarts");
}

void DeskHost::SetFocus(std::size_t index)
{
    if (index >= m_modules.size()) {
        return;
    }
    m_focus = index;
    RefHost_SetFocusModule(m_modules[index].c_str());
    Log("focus " + m_moduleNames[index]);
}

bool DeskHost::DispatchKey(UINT message, WPARAM key, LPARAM keyData)
{
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) {
        return false;
    }
    const UINT vkey = static_cast<UINT>(key);
    const LONG data = static_cast<LONG>(keyData);
    if (Keyboard().DispatchTopLayerVKey(message, vkey, data) != 0) {
        return true;
    }
    return Keyboard().DispatchVKey(FocusedModule().c_str(), message, vkey, data) != 0;
}

bool DeskHost::DispatchJog(WPARAM code, LPARAM keyData)
{
    return Jog().DispatchVKey(FocusedModule().c_str(), WM_JOGKEY, static_cast<UINT>(code),
                              static_cast<LONG>(keyData)) != 0;
}

void DeskHost::Log(const std::string& line)
{
    if (m_log.is_open()) {
        m_log << line << '\n';
        m_log.flush();
    }
    if (m_viewer) {
        m_viewer(line);
    }
}

int DeskHost::FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int, MSG* message)
{
    auto& host = *static_cast<DeskHost*>(context);
    std::string line = "fired " + kmtools::ToUtf8(module) + " " + keymap_tool::Hex4(cmd) + " toggle " + std::to_string(toggle);
    if (message != nullptr) {
        line += std::string(" msg ") + MessageName(message->message) + " wParam " +
                Hex(static_cast<unsigned long long>(message->wParam), 0) + " lParam " +
                Hex(static_cast<unsigned long long>(static_cast<DWORD>(message->lParam)), 8);
    }
    host.Log(line);
    return 1;
}

}  // namespace kmdesk
