// The desktop host's main window: one pane per module, the focused one
// marked, a log pane below them listing what the host did, a menu that opens
// the keyboard shortcuts, and the message loop that offers every key to the
// key mapper before the window system translates it.
#pragma once

#include <vector>

#include "platform/win32.h"
#include "tools/kmdesk/desk_host.h"
#include "tools/kmdesk/main_window_class.h"

namespace kmdesk {

constexpr const wchar_t* kMainWindowTitle = L"Key Mapper Desktop Host";

class MainWindow {
public:
    explicit MainWindow(DeskHost& host);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates, shows and focuses the window; false when the window system refused.
    bool Create(HINSTANCE instance);

    // Runs the message loop until the window closes; the exit code of WM_QUIT.
    int Run();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // A key message before translation: true when it is spent (a command
    // fired, or the host's own key acted) and goes no further.
    bool PreTranslate(const MSG& message);
    void MoveFocus(std::size_t index);
    void OpenShortcuts();
    void Layout();
    void AddLogLine(const std::string& line);

    DeskHost& m_host;
    HWND m_window = nullptr;
    HWND m_logPane = nullptr;
    std::vector<HWND> m_panes;
    HFONT m_font = nullptr;
    // A command fired by an Alt combination: the release of Alt that follows
    // must not open the menu bar as a lone Alt would.
    bool m_altSpent = false;
};

}  // namespace kmdesk
