/*
 * Shows a row of module panes above a log list and routes keys to the DeskHost. Create builds the
 * windows and hooks the log list to the host; Run then offers key presses to PreTranslate before
 * they are dispatched, while posted jog keys arrive through Handle. The focused module is kept in
 * the host, and the panes only paint it. Both window procedures reach the MainWindow through a
 * pointer stored in the window at WM_NCCREATE, so the object must stay at its address as long as
 * its windows exist.
 */
#include "tools/kmdesk/main_window.h"

#include "keymap/input_families.h"
#include "tools/common/utf8_text.h"
#include "tools/kmdesk/shortcuts_dialog.h"

namespace kmdesk {

namespace {

constexpr const wchar_t* kPaneClass = L"KmDeskPane";
constexpr UINT kReadyMessage = WM_APP + 1;
constexpr UINT_PTR kShortcutsItem = 1001;
constexpr UINT_PTR kExitItem = 1002;
constexpr int kPaneHeight = 120;
constexpr int kMargin = 8;

// GetKeyState gives the state as of the message last taken from the queue, so the modifiers match
// the key being handled even if they have been released since.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

MainWindow::MainWindow(DeskHost& host) : m_host(host) {}

MainWindow::~MainWindow()
{
    // The viewer captures this, and the host outlives the window: a later log line would call into
    // a dead object.
    m_host.SetLogViewer({});
    if (m_window != nullptr) {
        DestroyWindow(m_window);
    }
    if (m_font != nullptr) {
        DeleteObject(m_font);
    }
}

bool MainWindow::Create(HINSTANCE instance)
{
    WNDCLASSEXW mainClass{};
    mainClass.cbSize = sizeof mainClass;
    mainClass.lpfnWndProc = &MainWindow::WindowProc;
    mainClass.hInstance = instance;
    mainClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    mainClass.lpszClassName = kMainWindowClass;
    WNDCLASSEXW paneClass = mainClass;
    paneClass.lpfnWndProc = &MainWindow::PaneProc;
    // No background brush, because PaneProc fills the whole pane when it paints; erasing first
    // would only flicker.
    paneClass.hbrBackground = nullptr;
    paneClass.lpszClassName = kPaneClass;
    if (RegisterClassExW(&mainClass) == 0 || RegisterClassExW(&paneClass) == 0) {
        return false;
    }
    HMENU menu = CreateMenu();
    HMENU settings = CreatePopupMenu();
    // The shortcut after the tab is only menu text; PreTranslate is what acts on Ctrl+Alt+K.
    AppendMenuW(settings, MF_STRING, kShortcutsItem, L"&Keyboard Shortcuts...\tCtrl+Alt+K");
    AppendMenuW(settings, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(settings, MF_STRING, kExitItem, L"E&xit");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(settings), L"&Settings");
    m_window = CreateWindowExW(0, kMainWindowClass, kMainWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                               760, 480, nullptr, menu, instance, this);
    if (m_window == nullptr) {
        // No window has taken over the menu, so it is freed here, together with the popup inside
        // it.
        DestroyMenu(menu);
        return false;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        m_font = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    for (const kmtools::WideString& module : m_host.Modules()) {
        HWND pane = CreateWindowExW(WS_EX_CLIENTEDGE, kPaneClass, module.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                    m_window, nullptr, instance, this);
        m_panes.push_back(pane);
    }
    m_logPane = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"Log",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 0, 0, 0, 0,
                                m_window, nullptr, instance, nullptr);
    if (m_font != nullptr) {
        SendMessageW(m_logPane, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    }
    m_host.SetLogViewer([this](const std::string& line) { AddLogLine(line); });
    // The host logged its first focus line in Start, before a viewer was set. It goes straight to
    // the list, since Log would write it to the log file a second time.
    AddLogLine("focus " + m_host.ModuleNames()[m_host.FocusIndex()]);
    Layout();
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
    SetForegroundWindow(m_window);
    SetFocus(m_window);
    // After the messages of showing and activation: then the window takes keys.
    PostMessageW(m_window, kReadyMessage, 0, 0);
    return true;
}

int MainWindow::Run()
{
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 is WM_QUIT, whose wParam is the exit code; -1 is an error, which a plain test for
        // non-zero would take for a message.
        if (got == 0 || got == -1) {
            break;
        }
        if (PreTranslate(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

bool MainWindow::PreTranslate(const MSG& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    // Only keys of this window and its panes: a dialog runs its own loop.
    if (message.hwnd != m_window && GetParent(message.hwnd) != m_window) {
        return false;
    }
    // Bit 30 is set when the key was already down, so the repeats of a held Alt do not clear the
    // mark.
    if (message.wParam == VK_MENU && (message.lParam & 0x40000000) == 0) {
        m_altSpent = false;  // a fresh press of Alt
    }
    if (m_host.DispatchKey(message.message, message.wParam, message.lParam)) {
        if (message.message == WM_SYSKEYDOWN) {
            // The key never reaches DefWindowProcW, which then takes the release of Alt for Alt
            // pressed alone and asks for the menu bar. The mark lets Handle drop that request.
            m_altSpent = true;
        }
        return true;
    }
    // The host's own keys, for what the key maps leave free.
    if (message.wParam == VK_TAB && Held(VK_CONTROL) && !Held(VK_MENU)) {
        const std::size_t count = m_panes.size();
        // A step of count - 1 goes one pane back without a negative number: with three panes, 0
        // gives (0 + 2) % 3 = 2, and 2 gives 1.
        const std::size_t step = Held(VK_SHIFT) ? count - 1 : 1;
        MoveFocus((m_host.FocusIndex() + step) % count);
        return true;
    }
    if (message.wParam == 'K' && Held(VK_CONTROL) && Held(VK_MENU) && !Held(VK_SHIFT)) {
        OpenShortcuts();
        return true;
    }
    return false;
}

void MainWindow::MoveFocus(std::size_t index)
{
    if (index == m_host.FocusIndex()) {
        return;
    }
    // Read before SetFocus changes it: the old pane must be repainted too, or it would stay
    // highlighted. The index serves both the host's modules and m_panes, which Create fills in the
    // same order.
    const std::size_t before = m_host.FocusIndex();
    m_host.SetFocus(index);
    InvalidateRect(m_panes[before], nullptr, TRUE);
    InvalidateRect(m_panes[index], nullptr, TRUE);
}

void MainWindow::OpenShortcuts()
{
    m_host.Log("dialog open");
    ShowShortcutsDialog(m_window, m_host);
    m_host.Log("dialog closed");
    SetFocus(m_window);
}

void MainWindow::Layout()
{
    RECT client{};
    GetClientRect(m_window, &client);
    const int count = static_cast<int>(m_panes.size());
    // A size message can come before Create has made the panes, and the width below divides by
    // their count.
    if (count == 0) {
        return;
    }
    // One margin goes before each pane and one after the last. For a client width of 744 and three
    // panes, (744 - 32) / 3 gives 237, with panes at 8, 253 and 498; the pixels lost to rounding
    // stay at the right.
    const int width = (client.right - kMargin * (count + 1)) / count;
    for (int i = 0; i < count; ++i) {
        MoveWindow(m_panes[static_cast<std::size_t>(i)], kMargin + i * (width + kMargin), kMargin, width, kPaneHeight,
                   TRUE);
    }
    const int logTop = kPaneHeight + 2 * kMargin;
    MoveWindow(m_logPane, kMargin, logTop, client.right - 2 * kMargin, client.bottom - logTop - kMargin, TRUE);
}

void MainWindow::AddLogLine(const std::string& line)
{
    if (m_logPane == nullptr) {
        return;
    }
    const kmtools::WideString text = kmtools::FromUtf8(line);
    const LRESULT index = SendMessageW(m_logPane, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative result means the line was not added; otherwise the list scrolls to show the
    // newest line.
    if (index >= 0) {
        SendMessageW(m_logPane, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        // Set here because Handle already needs the handle for messages that arrive before
        // CreateWindowExW returns.
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_JOGKEY:
        m_host.DispatchJog(wParam, lParam);
        return 0;
    case kReadyMessage:
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        m_host.Log("ready");
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kShortcutsItem) {
            OpenShortcuts();
        } else if (LOWORD(wParam) == kExitItem) {
            DestroyWindow(m_window);
        }
        return 0;
    // The system uses the low four bits of wParam itself, so they are masked off. lParam is 0 for
    // Alt alone and holds the character for Alt with a letter, so Alt+S still opens Settings.
    case WM_SYSCOMMAND:
        // Alt alone opens the menu bar; Alt that belonged to a fired command does not.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && m_altSpent) {
            m_altSpent = false;
            return 0;
        }
        break;
    case WM_DESTROY:
        // The Exit item and the close box, whose default handling destroys the window, both end
        // here; the quit message then ends Run with 0.
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
        // The window's last message: it still needs the default handling,
        // and the destructor then has no window left to destroy.
        const HWND window = m_window;
        m_window = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(pane, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(pane, message, wParam, lParam);
    }
    // A pane still being created is not in m_panes yet. Its index then equals the size, so a click
    // moves no focus and it does not paint as focused.
    std::size_t index = 0;
    while (index < self->m_panes.size() && self->m_panes[index] != pane) {
        ++index;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        if (index < self->m_panes.size()) {
            self->MoveFocus(index);
        }
        // The keyboard focus stays with the main window; a click changes only which module the
        // host treats as focused.
        SetFocus(self->m_window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(pane, &paint);
        RECT area{};
        GetClientRect(pane, &area);
        const bool focused = index == self->m_host.FocusIndex();
        FillRect(dc, &area, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        HGDIOBJ before = self->m_font != nullptr ? SelectObject(dc, self->m_font) : nullptr;
        wchar_t title[100] = {};
        GetWindowTextW(pane, title, 100);
        DrawTextW(dc, title, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The font goes out of the device context before painting ends, since the destructor
        // deletes it and a font must not be deleted while selected.
        if (before != nullptr) {
            SelectObject(dc, before);
        }
        EndPaint(pane, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(pane, message, wParam, lParam);
}

}  // namespace kmdesk
