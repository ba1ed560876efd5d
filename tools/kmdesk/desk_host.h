// The desktop host's side of the key mapper: one settings folder and user,
// the key mapper loaded by its file name and started, the modules registered
// with the keyboard's and the jog controller's managers (top layers on), the
// focused module as the command service reports it, and the log of what the
// host did (fired commands, focus changes, the dialog's steps) kept in the
// window's log pane and in a log file.
//
// A load of key maps whose settings reads failed (a file that is there but
// cannot be read, which is no absence) leaves key maps that may lack what the
// user's file holds; saving them could write over it. The host counts the
// reference host's failed reads around every load, reload and restore it
// makes, and from the first that failed it saves no more until it restarts.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "manager/base_key_map_manager.h"
#include "platform/win32.h"
#include "tools/common/mapper_api.h"
#include "tools/common/utf8_text.h"
#include "tools/kmdesk/key_map_edits.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/settings_folder.h"

namespace kmdesk {

struct DeskOptions {
    std::filesystem::path settings;  // the base folder; laid out from the sample when it holds no settings
    std::string user = "user";       // UTF-8; the user folder is settings/Users/user
    std::filesystem::path logFile;   // empty: the log pane only
};

class DeskHost {
public:
    explicit DeskHost(DeskOptions options);
    ~DeskHost();
    DeskHost(const DeskHost&) = delete;
    DeskHost& operator=(const DeskHost&) = delete;

    // Lays out the settings folder when needed, opens the log file, loads and
    // starts the key mapper and registers the modules; false with the reason
    // in error when any of it fails.
    bool Start(std::string& error);

    CBaseKeyMapManager& Keyboard() { return Manager(keymap_tool::Family::Keyboard); }
    CBaseKeyMapManager& Jog() { return Manager(keymap_tool::Family::Jog); }
    CBaseKeyMapManager& Manager(keymap_tool::Family family) { return m_mapper->Manager(family); }
    // The started key mapper, whose key maps the dialog lists.
    const keymap_tool::MapperHost& Mapper() const { return *m_mapper; }

    // The host's modules in the order of the window's panes, as the managers
    // know them (wide) and as the log prints them (UTF-8).
    const std::vector<kmtools::WideString>& Modules() const { return m_modules; }
    const std::vector<std::string>& ModuleNames() const { return m_moduleNames; }

    // The focused module: an index into Modules(); the command service is
    // told of every change, and the log gets "focus MODULE".
    std::size_t FocusIndex() const { return m_focus; }
    const kmtools::WideString& FocusedModule() const { return m_modules[m_focus]; }
    void SetFocus(std::size_t index);

    // Offers a key message (WM_KEYDOWN or WM_SYSKEYDOWN) to the top layer,
    // then to the focused module; true when a command fired.
    bool DispatchKey(UINT message, WPARAM key, LPARAM keyData);
    // Offers a jog key (WM_JOGKEY) to the jog manager for the focused module.
    bool DispatchJog(WPARAM code, LPARAM keyData);

    // One line to the log file (flushed) and to the log pane's viewer.
    void Log(const std::string& line);
    // Where the window shows the log lines; empty: the file only.
    void SetLogViewer(std::function<void(const std::string&)> viewer) { m_viewer = std::move(viewer); }

    // Loads the named key map again from the settings, or puts the factory's
    // assignments in its place in memory; either counts the settings reads
    // that failed meanwhile, as Start does.
    void ReloadKeyMap(keymap_tool::Family family, const kmtools::WideString& name);
    void RestoreFactory(keymap_tool::Family family, const kmtools::WideString& name);
    // False once a load of key maps met a settings file it could not read:
    // the host then saves nothing (the log said so when it happened).
    bool SavingAllowed() const { return !m_readsFailed; }

    // The removal entries in memory and the key maps changed since the last save.
    KeyMapEdits& Edits() { return m_edits; }

    // The settings folder: its FactoryFile() and UserFile() among others.
    const keymap_tool::SettingsFolder& Folder() const { return m_folder; }

private:
    // Logs and remembers a load during which settings reads failed, given
    // the count of failed reads from before it.
    void CheckReads(DWORD failedBefore, const std::string& load);

    static int FireCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int reserved, MSG* message);

    DeskOptions m_options;
    keymap_tool::SettingsFolder m_folder;
    std::optional<keymap_tool::MapperHost> m_mapper;
    std::vector<kmtools::WideString> m_modules;
    std::vector<std::string> m_moduleNames;
    std::size_t m_focus = 0;
    std::ofstream m_log;
    std::function<void(const std::string&)> m_viewer;
    KeyMapEdits m_edits;
    bool m_readsFailed = false;
};

}  // namespace kmdesk
