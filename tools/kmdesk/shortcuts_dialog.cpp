/*
 * Lets the user view and change which command each key fires, in a modal dialog that runs its own
 * message loop. The key map list and the modifier box choose what is shown; the assignment list is
 * then rebuilt by asking the live key map manager about each candidate key and comparing the
 * answers with the factory's stored lists. Set, Remove and Restore act on the manager at once and
 * mark the key map as touched; Save writes the touched maps out, reloads them and reports what did
 * not survive. List box positions double as indices into the vectors behind them, so list and
 * vector are filled in the same order.
 */
#include "tools/kmdesk/shortcuts_dialog.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keymap/input_families.h"
#include "tools/common/mapper_api.h"
#include "tools/common/utf8_text.h"
#include "tools/kmdesk/desk_host.h"
#include "tools/keymap/command_numbers.h"
#include "tools/keymap/file_snapshot.h"
#include "tools/keymap/ini_file.h"
#include "tools/keymap/key_names.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/settings_folder.h"
#include "tools/keymap/stored_lists.h"

namespace kmdesk {

// A named namespace rather than an anonymous one: the build joins several
// sources of the program into one unit.
namespace shortcuts_dialog_detail {

using keymap_tool::Family;
using keymap_tool::KeyChord;
using kmtools::WideString;

// The ids count up from 100, which keeps them apart from IDOK (1) and IDCANCEL (2), the ids that
// the dialog manager sends by itself for Enter and Esc.
enum ControlId : int {
    kKeyMapsLabel = 100,
    kKeyMaps,
    kModifierLabel,
    kModifier,
    kAssignmentsLabel,
    kAssignments,
    kKeyLabel,
    kKey,
    kCapture,
    kCommandLabel,
    kCommand,
    kOwnerLabel,
    kOwner,
    kSet,
    kRemove,
    kRestore,
    kSave,
    kStatus,
};

// One key map as the manager's enumeration describes it.
struct KeyMapItem {
    Family family;
    WideString name;
    WideString title;
    // True for the top layer and for the bottom layer. Entries of such a key map carry an owner
    // module, so this flag decides whether an owner is asked for, shown and passed on.
    bool layer;
    bool top;  // the top layer
};

// Factory: command and owner both equal the factory's entry. User: one of them differs, or the
// factory has no entry for the key. RemovedFactory: the factory lists the key, but the manager
// answered no command for it.
enum class Origin { Factory, User, RemovedFactory };

// One line of the assignment list: what the key map assigns now under the
// shown combination, or a factory assignment that it no longer holds.
struct Row {
    // Without modifier bits; the combination is the one chosen in the modifier box when the rows
    // were built.
    UINT key;
    UINT cmd;
    WideString owner;
    Origin origin;
    UINT factoryCmd;  // the factory's command of the key when it differs, else 0
};

// An assignment as the manager reports it, to tell whether a save and
// reload kept a key map as it was.
struct Assignment {
    UINT modifier;
    UINT key;
    UINT cmd;
    WideString owner;
    // Two probes are compared as whole vectors, so they are equal only if they hold the same
    // entries in the same order.
    friend bool operator==(const Assignment&, const Assignment&) = default;
};

// One past the highest virtual key code, 0xFF, so a loop below this bound covers the whole byte
// range.
constexpr UINT kEveryVirtualKey = 0x100;
// In characters, with the terminating zero: an owner name of at most 127 characters fits.
constexpr UINT kOwnerCapacity = 128;

// The keyboard's key maps, then the jog controller's.
std::vector<KeyMapItem> EnumerateKeyMaps(const keymap_tool::MapperHost& mapper)
{
    // The order built here becomes the order of the list box, whose selected position is later
    // used as an index into this vector.
    std::vector<KeyMapItem> items;
    for (const Family family : {Family::Keyboard, Family::Jog}) {
        for (const keymap_tool::KeyMapRecord& record : keymap_tool::EnumerateKeyMaps(mapper, family)) {
            items.push_back(KeyMapItem{family, kmtools::FromUtf8(record.name), kmtools::FromUtf8(record.title),
                                       (record.flags & (KMF_TOPLAYER | KMF_BOTTOMLAYER)) != 0,
                                       (record.flags & KMF_TOPLAYER) != 0});
        }
    }
    return items;
}

WideString Widen(const std::string& text) { return kmtools::FromUtf8(text); }

using keymap_tool::KeyName;

// Modifier index 0 leaves the modifiers out of the name, for the key field, beside which the
// modifier box already shows them.
std::string PlainKeyName(Family family, UINT key) { return KeyName(family, 0, key); }

std::string ModifierName(UINT modifier)
{
    if (modifier == 0) {
        return "None";
    }
    const KeyChord chord = keymap_tool::ChordOfIndex(modifier, 0);
    std::string name;
    // The order is fixed, so a combination has one spelling: with shift and ctrl held, the first
    // round gives "Shift" and the second appends "+Ctrl", for "Shift+Ctrl".
    for (const auto& [held, word] : {std::pair{chord.shift, "Shift"}, std::pair{chord.ctrl, "Ctrl"},
                                     std::pair{chord.alt, "Alt"}}) {
        if (held) {
            name += name.empty() ? word : std::string("+") + word;
        }
    }
    return name;
}

using keymap_tool::Hex4;

// "0x0205" or "517", blanks around it allowed, as keymap reads a command:
// what the dialog saves, keymap's export and import carry.
std::optional<UINT> ParseCommand(std::string_view text)
{
    // Only spaces are trimmed; a tab stays in the text and is left to the number reader. " 517 "
    // becomes "517", which is the same command as 0x0205.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    const std::optional<UINT> value = keymap_tool::ReadCommandNumber(text);
    // Zero is refused because a lookup that returns 0 is taken throughout the dialog as "no
    // command".
    if (!value || *value == 0 || *value > keymap_tool::kLastCommand) {
        return std::nullopt;
    }
    return value;
}

// The chord that the key field names: a keyboard key's name, or a jog key's
// ("Jog 0x01", or the code alone).
std::optional<KeyChord> ParseKeyField(Family family, const std::string& text)
{
    if (family == Family::Keyboard) {
        return keymap_tool::ParseKeyboardKey(text);
    }
    // The text is tried as typed first, so that one which already begins with "Jog" does not get
    // the prefix twice.
    if (auto chord = keymap_tool::ParseJogKey(text)) {
        return chord;
    }
    return keymap_tool::ParseJogKey("Jog " + text);
}

bool IsModifierKey(WPARAM key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    // Not a modifier: an input method has taken the key, and the message does not say which one it
    // was. Counting it here makes a capture wait for the next key.
    case VK_PROCESSKEY:
        return true;
    default:
        return false;
    }
}

// The high bit tells whether the key is down; the low bit, the toggle state, is masked off.
// GetKeyState answers for the moment of the last message taken from the queue, so it matches the
// key message being handled.
bool Held(int key) { return (static_cast<unsigned short>(GetKeyState(key)) & 0x8000u) != 0; }

// A dialog template without controls: they are created with the dialog,
// laid out in dialog units.
std::vector<WORD> DialogTemplate(std::wstring_view title, short width, short height)
{
    std::vector<WORD> words;
    // The template is a run of 16-bit words, so a 32-bit value goes in low word first: 0x00010002
    // is stored as 0x0002, then 0x0001.
    const auto add32 = [&words](DWORD value) {
        words.push_back(static_cast<WORD>(value & 0xFFFFu));
        words.push_back(static_cast<WORD>(value >> 16));
    };
    const auto addText = [&words](std::wstring_view text) {
        words.insert(words.end(), text.begin(), text.end());
        words.push_back(0);
    };
    // DS_SETFONT obliges the template to end with a point size and a typeface name after the
    // title. WS_VISIBLE is left out, so the dialog stays hidden until its controls are filled.
    add32(static_cast<DWORD>(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    add32(0);                                          // extended style
    // The fields from here on are positional: item count, x, y, width, height, menu, class, title,
    // font. Adding or dropping one word shifts the meaning of the rest.
    words.insert(words.end(), {0, 0, 0});              // no items; x, y
    words.push_back(static_cast<WORD>(width));
    words.push_back(static_cast<WORD>(height));
    words.insert(words.end(), {0, 0});                 // no menu, the standard class
    addText(title);
    words.push_back(8);                                // font size in points
    addText(L"MS Shell Dlg");
    return words;
}

struct ControlLayout {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
    // Relative to the dialog's client area and in dialog units, so the layout grows with the
    // dialog font; CreateControls turns them into pixels.
    short x, y, width, height;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// In creation order, which is the tab order: each label's mnemonic moves the
// focus to the control after it.
const std::array<ControlLayout, 19> kControls{{
    {kKeyMapsLabel, L"STATIC", L"Ke&y maps:", kLabel, 7, 7, 140, 9},
    {kKeyMaps, L"LISTBOX", L"", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     7, 18, 140, 190},
    {kModifierLabel, L"STATIC", L"&Modifiers:", kLabel, 155, 7, 45, 9},
    {kModifier, L"COMBOBOX", L"", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 203, 5, 100, 120},
    {kAssignmentsLabel, L"STATIC", L"&Assignments:", kLabel, 155, 22, 140, 9},
    {kAssignments, L"LISTBOX", L"",
     kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 155, 33,
     238, 106},
    {kKeyLabel, L"STATIC", L"&Key:", kLabel, 155, 148, 45, 9},
    {kKey, L"EDIT", L"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 203, 146, 110, 12},
    {kCapture, L"BUTTON", L"&Press new key", kButton, 318, 145, 75, 14},
    {kCommandLabel, L"STATIC", L"&Command:", kLabel, 155, 164, 45, 9},
    {kCommand, L"EDIT", L"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 203, 162, 60, 12},
    {kOwnerLabel, L"STATIC", L"&Owner:", kLabel, 155, 180, 45, 9},
    {kOwner, L"EDIT", L"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 203, 178, 110, 12},
    {kSet, L"BUTTON", L"&Set", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 155, 196, 50, 14},
    {kRemove, L"BUTTON", L"&Remove", kButton, 210, 196, 50, 14},
    {kRestore, L"BUTTON", L"Restore &factory", kButton, 265, 196, 70, 14},
    {kStatus, L"STATIC", L"", kLabel | SS_NOPREFIX, 7, 214, 386, 18},
    {kSave, L"BUTTON", L"Sa&ve", kButton, 285, 236, 50, 14},
    {IDCANCEL, L"BUTTON", L"Close", kButton, 343, 236, 50, 14},
}};

// Holds the state of one showing of the dialog. m_done is never set back to false, so an object
// serves a single Run. Every handler runs on the thread of that loop, either from the window
// procedure or, for a captured key, from the loop itself.
class ShortcutsDialog {
public:
    explicit ShortcutsDialog(DeskHost& host) : m_host(host) {}

    void Run(HWND owner);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void OnInit();
    void OnCommand(int id, int code);
    void CreateControls();
    void ReadStoredLists();

    const KeyMapItem* Current() const;
    CBaseKeyMapManager& Manager(Family family) { return m_host.Manager(family); }
    UINT CurrentModifier() const;
    void SelectModifier(UINT modifier);

    void FillKeyMaps();
    void OnKeyMapChanged();
    // Rebuilds the list for the current key map and modifier; with a key given, its line is
    // selected afterwards if there is one.
    void RefreshAssignments(std::optional<UINT> selectKey = std::nullopt);
    void OnAssignmentSelected();
    std::vector<Assignment> Probe(const KeyMapItem& map, const std::vector<UINT>& modifiers);
    std::vector<UINT> KeysToProbe(const KeyMapItem& map) const;
    std::vector<keymap_tool::StoredEntry> Factory(const KeyMapItem& map) const;

    void StartCapture();
    void EndCapture(const std::string& status);
    bool TakeCapturedKey(const MSG& message);

    // The key and combination that the fields name; false with the reason shown.
    bool ReadKeyFields(const KeyMapItem& map, UINT& modifier, UINT& key);
    void OnSet();
    UINT TopLayerCommand(const KeyMapItem& map, UINT modifier, UINT key);
    void OnRemove();
    void OnRestore();
    void OnSave();

    HWND Control(int id) const { return GetDlgItem(m_window, id); }
    std::string FieldText(int id) const;
    void SetField(int id, const std::string& text);
    void SetStatus(const std::string& text);
    void Touch(const KeyMapItem& map);

    // Held by reference, so the host must outlive the dialog.
    DeskHost& m_host;
    // Set at WM_INITDIALOG, before OnInit runs, because Control looks up the children through it.
    HWND m_window = nullptr;
    bool m_done = false;
    bool m_capturing = false;
    // Filled once in OnInit and not changed afterwards, which keeps the pointers that Current
    // returns valid while the dialog is open.
    std::vector<KeyMapItem> m_keyMaps;
    // Line n of the assignment list shows element n, so both are cleared and filled together.
    std::vector<Row> m_rows;
    // A copy of the two settings files, read when the dialog opens and again after a save. Edits
    // made in between live in the manager and do not show here.
    keymap_tool::StoredFiles m_stored;
    // Key maps changed since the dialog opened or last saved, by family and name.
    std::set<std::pair<Family, WideString>> m_touched;
    // Jog codes given a command in this session: a jog key map cannot be
    // asked for every code, so these are asked for besides the stored ones.
    std::set<UINT> m_sessionJogKeys;
};

void ShortcutsDialog::Run(HWND owner)
{
    const std::vector<WORD> dialogTemplate = DialogTemplate(L"Keyboard Shortcuts", 400, 257);
    // WM_INITDIALOG is sent during this call, so m_window is set and the controls are filled when
    // it returns. The template vector has to live until then.
    const HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), owner,
                                                   &ShortcutsDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (window == nullptr) {
        return;
    }
    // Modal: the owner takes no input while the dialog is open, and the keys
    // pressed in the dialog never reach the host's dispatch, whose loop does
    // not run meanwhile. Messages posted to the owner (jog keys) are still
    // delivered to it, except a jog key that a capture takes.
    if (owner != nullptr) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(Control(kKeyMaps));
    MSG message{};
    while (!m_done) {
        // No window filter: the loop serves the whole thread, which is how jog keys posted to the
        // owner come through here and can be captured.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageW has already removed WM_QUIT from the queue. Unless it is posted again
            // with the same exit code, the outer loop would keep waiting.
            PostQuitMessage(static_cast<int>(message.wParam));  // for the host's own loop
            break;
        }
        if (got == -1) {
            break;
        }
        // This comes before IsDialogMessageW, which would otherwise use up Tab, Enter, Esc and the
        // mnemonics before a capture could see them.
        if (TakeCapturedKey(message)) {
            continue;
        }
        // When it returns true the message has been handled, dispatch included; dispatching it
        // again would deliver it twice.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The owner is enabled before the dialog goes, so that it is activated again.
    if (owner != nullptr) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    DestroyWindow(window);
}

INT_PTR CALLBACK ShortcutsDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<ShortcutsDialog*>(lParam);
        // The pointer is kept in the window, since later messages do not carry it.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_window = window;
        dialog->OnInit();
        return FALSE;  // the focus is set once the dialog shows
    }
    auto* dialog = reinterpret_cast<ShortcutsDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG, when no pointer is stored
    // yet. They get the default handling.
    if (dialog == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND:
        // The low word is the control id, the high word the notification code: 0x00010065 is id
        // 101, kKeyMaps, with code 1, LBN_SELCHANGE.
        dialog->OnCommand(static_cast<int>(wParam & 0xFFFFu), static_cast<int>((wParam >> 16) & 0xFFFFu));
        return TRUE;
    case WM_CLOSE:
        // Only the flag is set here. Run leaves its loop, enables the owner and then destroys the
        // window, in that order.
        dialog->m_done = true;
        return TRUE;
    default:
        return FALSE;
    }
}

void ShortcutsDialog::CreateControls()
{
    // The font that the dialog made from its template. Child windows created by hand do not
    // inherit it and would show the system font, so each one is told.
    const auto font = static_cast<WPARAM>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    for (const ControlLayout& layout : kControls) {
        // MapDialogRect converts edges, not sizes, so width and height go in as right and bottom
        // and come back out as differences. The Set button at 155, 196 of size 50 by 14 goes in as
        // 155, 196, 205, 210.
        RECT box{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height};
        MapDialogRect(m_window, &box);
        const HWND control =
            CreateWindowExW(0, layout.windowClass, layout.text, layout.style, box.left, box.top, box.right - box.left,
                            box.bottom - box.top, m_window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), GetModuleHandleW(nullptr),
                            nullptr);
        SendMessageW(control, WM_SETFONT, font, FALSE);
    }
    // Columns of the assignment list, in dialog units: key, command, owner, origin.
    std::array<INT, 3> stops{72, 112, 162};
    SendMessageW(Control(kAssignments), LB_SETTABSTOPS, stops.size(), reinterpret_cast<LPARAM>(stops.data()));
}

// The order matters: the controls must exist before they are filled, and the stored lists must be
// read before OnKeyMapChanged, which compares with them.
void ShortcutsDialog::OnInit()
{
    CreateControls();
    ReadStoredLists();
    m_keyMaps = EnumerateKeyMaps(m_host.Mapper());
    FillKeyMaps();
    // The focused module's keyboard key map is the one shown first.
    const auto focused = std::find_if(m_keyMaps.begin(), m_keyMaps.end(), [this](const KeyMapItem& map) {
        return map.family == Family::Keyboard && map.name == m_host.FocusedModule();
    });
    // With no key map for the focused module the first one is shown. In an empty list position 0
    // selects nothing, and Current then returns null.
    const auto index = focused == m_keyMaps.end() ? 0 : focused - m_keyMaps.begin();
    SendMessageW(Control(kKeyMaps), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Selecting by message sends no LBN_SELCHANGE, so the work that follows a selection is started
    // by hand.
    OnKeyMapChanged();
    SetStatus(m_keyMaps.empty() ? "The key mapper reports no key maps." : "");
}

// The factory's lists and the user's as they are now: the marks compare with
// the factory's, and a jog key map is asked for the codes that either names.
void ShortcutsDialog::ReadStoredLists()
{
    // A file that yields no content is parsed as empty text: the dialog still opens, and the lists
    // read from that file simply have no entries.
    const keymap_tool::SettingsFolder& folder = m_host.Folder();
    m_stored = keymap_tool::StoredFiles{
        keymap_tool::IniFile(keymap_tool::ReadFileBytes(folder.FactoryFile()).value_or(std::string())),
        keymap_tool::IniFile(keymap_tool::ReadFileBytes(folder.UserFile()).value_or(std::string()))};
}

void ShortcutsDialog::OnCommand(int id, int code)
{
    switch (id) {
    case kKeyMaps:
        if (code == LBN_SELCHANGE) {
            OnKeyMapChanged();
        }
        break;
    case kModifier:
        if (code == CBN_SELCHANGE) {
            RefreshAssignments();
        }
        break;
    case kAssignments:
        if (code == LBN_SELCHANGE) {
            OnAssignmentSelected();
        }
        break;
    case kCapture:
        if (code == BN_CLICKED) {
            StartCapture();
        }
        break;
    case kSet:
    case IDOK:  // Enter: the default button
        OnSet();
        break;
    case kRemove:
        OnRemove();
        break;
    case kRestore:
        OnRestore();
        break;
    case kSave:
        OnSave();
        break;
    case IDCANCEL:
        // Reached by the Close button and by Esc. While a capture waits, Esc is taken earlier and
        // ends only the capture.
        m_done = true;
        break;
    default:
        break;
    }
}

const KeyMapItem* ShortcutsDialog::Current() const
{
    const LRESULT index = SendMessageW(Control(kKeyMaps), LB_GETCURSEL, 0, 0);
    // LB_ERR, which means no selection, is negative. The null returned here is what the handlers
    // test for.
    if (index < 0 || static_cast<std::size_t>(index) >= m_keyMaps.size()) {
        return nullptr;
    }
    return &m_keyMaps[static_cast<std::size_t>(index)];
}

UINT ShortcutsDialog::CurrentModifier() const
{
    const HWND combo = Control(kModifier);
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index < 0) {
        // Nothing is selected, as when OnKeyMapChanged first asks before the box has been filled;
        // 0 stands for no modifiers.
        return 0;
    }
    // The modifier index comes from the item data, not from the position in the box, so the two
    // need not agree.
    return static_cast<UINT>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// If the box has no such modifier, the selection stays as it was. No CBN_SELCHANGE follows from
// this, so the caller has to refresh the list.
void ShortcutsDialog::SelectModifier(UINT modifier)
{
    const HWND combo = Control(kModifier);
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        if (static_cast<UINT>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)) == modifier) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            return;
        }
    }
}

void ShortcutsDialog::FillKeyMaps()
{
    const HWND list = Control(kKeyMaps);
    for (const KeyMapItem& map : m_keyMaps) {
        // The list box has no sort style, so the lines keep the order of m_keyMaps. A key map
        // without a title is listed by its name.
        WideString text = map.title.empty() ? map.name : map.title;
        text += map.family == Family::Jog ? L" (jog)" : L" (keyboard)";
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void ShortcutsDialog::OnKeyMapChanged()
{
    const KeyMapItem* map = Current();
    // Read before the box is emptied, so that the chosen combination carries over to the next key
    // map.
    const UINT kept = CurrentModifier();
    const HWND combo = Control(kModifier);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const Family family = map != nullptr ? map->family : Family::Keyboard;
    for (const UINT modifier : keymap_tool::ModifierIndices(family)) {
        const WideString name = Widen(ModifierName(modifier));
        const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), modifier);
    }
    // The first entry is selected beforehand as a fallback: SelectModifier changes nothing if the
    // new family does not offer the kept combination.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SelectModifier(kept);
    EnableWindow(Control(kOwner), map != nullptr && map->layer ? TRUE : FALSE);
    // What the fields held belonged to the previous key map; left in place, it could be set in the
    // new one by a press of Enter.
    SetField(kKey, "");
    SetField(kCommand, "");
    SetField(kOwner, "");
    RefreshAssignments();
}

std::vector<keymap_tool::StoredEntry> ShortcutsDialog::Factory(const KeyMapItem& map) const
{
    return keymap_tool::FactoryEntries(m_stored, map.family, keymap_tool::StoredSpelling(kmtools::ToUtf8(map.name)));
}

// Every virtual key for the keyboard. A jog key map answers for any code, so
// it is asked for the codes that its stored lists or this session name,
// without the modifier bits that its lookups ignore.
std::vector<UINT> ShortcutsDialog::KeysToProbe(const KeyMapItem& map) const
{
    std::vector<UINT> keys;
    if (map.family == Family::Keyboard) {
        for (UINT key = 0; key < kEveryVirtualKey; ++key) {
            keys.push_back(key);
        }
        return keys;
    }
    const std::string stored = keymap_tool::StoredSpelling(kmtools::ToUtf8(map.name));
    // Both lists are needed: the factory's for codes that may since have been removed, the loaded
    // one for codes that the user added.
    for (const auto& entries : {keymap_tool::FactoryEntries(m_stored, map.family, stored),
                                keymap_tool::LoadedEntries(m_stored, map.family, stored)}) {
        for (const keymap_tool::StoredEntry& entry : entries) {
            keys.push_back(entry.key & JOGKEY_CODEMASK);
        }
    }
    // These codes are not kept per key map, so a code set in one jog key map is asked of the
    // others too. Where it has no command the answer is 0 and Probe drops it.
    keys.insert(keys.end(), m_sessionJogKeys.begin(), m_sessionJogKeys.end());
    // Sorting comes first because unique drops only equal neighbours: 5, 1, 5 becomes 1, 5, 5 and
    // then 1, 5.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Asks the manager for each pair of modifier and key and keeps those with a command. The result
// reflects unsaved edits too. It is ordered by the given modifiers, then by ascending key, which
// makes two probes comparable.
std::vector<Assignment> ShortcutsDialog::Probe(const KeyMapItem& map, const std::vector<UINT>& modifiers)
{
    CBaseKeyMapManager& manager = Manager(map.family);
    std::vector<Assignment> found;
    const std::vector<UINT> keys = KeysToProbe(map);
    for (const UINT modifier : modifiers) {
        for (const UINT key : keys) {
            // Made afresh and zeroed for each lookup, so that an owner from an earlier key cannot
            // show up on a later one.
            std::array<WCHAR, kOwnerCapacity> owner{};
            const UINT cmd = manager.GetCmdFromVKeyCode(map.name.c_str(), modifier, key,
                                                        map.layer ? owner.data() : nullptr,
                                                        map.layer ? kOwnerCapacity : 0);
            // Ends the text even if the buffer was filled to its last character.
            owner.back() = 0;
            if (cmd != 0) {
                found.push_back(Assignment{modifier, key, cmd, map.layer ? WideString(owner.data()) : WideString()});
            }
        }
    }
    return found;
}

void ShortcutsDialog::RefreshAssignments(std::optional<UINT> selectKey)
{
    const HWND list = Control(kAssignments);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    m_rows.clear();
    const KeyMapItem* map = Current();
    if (map == nullptr) {
        return;
    }
    const UINT modifier = CurrentModifier();
    std::vector<keymap_tool::StoredEntry> factory = Factory(*map);
    // The factory's entries span the combinations; only those of the shown one may mark or add
    // lines.
    std::erase_if(factory, [modifier](const keymap_tool::StoredEntry& entry) { return entry.modifier != modifier; });
    const auto factoryOf = [&factory](UINT key) -> const keymap_tool::StoredEntry* {
        const auto found = std::find_if(factory.begin(), factory.end(), [key](const keymap_tool::StoredEntry& entry) {
            // Stored jog codes may carry modifier bits while the probed keys do not, so the bits
            // are dropped before comparing.
            return (entry.key & JOGKEY_CODEMASK) == key;
        });
        return found == factory.end() ? nullptr : &*found;
    };
    for (const Assignment& now : Probe(*map, {modifier})) {
        const keymap_tool::StoredEntry* stored = factoryOf(now.key);
        // The owner counts as well: an entry with the factory's command but another owner is
        // marked as the user's, and its factoryCmd stays 0 because the commands agree.
        const bool same = stored != nullptr && stored->cmd == now.cmd &&
                          kmtools::FromCodePage1252(stored->owner) == now.owner;
        // If the factory has 0x0205 for the key and the manager answers 0x0210, the row is User
        // with factoryCmd 0x0205, and the line names both commands.
        m_rows.push_back(Row{now.key, now.cmd, now.owner, same ? Origin::Factory : Origin::User,
                             stored != nullptr && stored->cmd != now.cmd ? stored->cmd : 0});
    }
    for (const keymap_tool::StoredEntry& stored : factory) {
        const UINT key = stored.key & JOGKEY_CODEMASK;
        // The search includes the rows added by this loop, so a key that the factory lists twice
        // gets one line, from its first entry.
        const bool held = std::any_of(m_rows.begin(), m_rows.end(), [key](const Row& row) { return row.key == key; });
        if (!held) {
            m_rows.push_back(Row{key, stored.cmd, kmtools::FromCodePage1252(stored.owner), Origin::RemovedFactory, 0});
        }
    }
    // Puts removed factory keys among the held ones by key. It must happen before the lines are
    // added, since a line's position is its index in m_rows.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    std::optional<std::size_t> selected;
    for (const Row& row : m_rows) {
        std::string origin = row.origin == Origin::Factory ? "factory" : "user";
        if (row.origin == Origin::RemovedFactory) {
            origin = "factory, removed";
        } else if (row.factoryCmd != 0) {
            origin += " (factory " + Hex4(row.factoryCmd) + ")";
        }
        // Parentheses show that the command is the factory's and does not fire at present.
        const std::string cmd = row.origin == Origin::RemovedFactory ? "(" + Hex4(row.cmd) + ")" : Hex4(row.cmd);
        const WideString text = Widen(KeyName(map->family, modifier, row.key) + "\t" + cmd + "\t") + row.owner +
                                Widen("\t" + origin);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (selectKey && *selectKey == row.key) {
            selected = static_cast<std::size_t>(&row - m_rows.data());
        }
    }
    // Selecting here raises no LBN_SELCHANGE, so the command and owner fields keep what the user
    // typed. A key without a line leaves the list unselected.
    if (selected) {
        SendMessageW(list, LB_SETCURSEL, *selected, 0);
    }
}

void ShortcutsDialog::OnAssignmentSelected()
{
    const KeyMapItem* map = Current();
    const LRESULT index = SendMessageW(Control(kAssignments), LB_GETCURSEL, 0, 0);
    if (map == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) {
        return;
    }
    const Row& row = m_rows[static_cast<std::size_t>(index)];
    SetField(kKey, PlainKeyName(map->family, row.key));
    // For a removed factory line this is the factory's command, so selecting the line and pressing
    // Set assigns it again.
    SetField(kCommand, Hex4(row.cmd));
    SetField(kOwner, kmtools::ToUtf8(row.owner));
}

void ShortcutsDialog::StartCapture()
{
    const KeyMapItem* map = Current();
    if (map == nullptr) {
        return;
    }
    // Only arms the capture. The loop in Run then passes each message to TakeCapturedKey until a
    // key is taken or Esc cancels.
    m_capturing = true;
    SetStatus(map->family == Family::Jog ? "Press the new jog key on the controller (Esc cancels)."
                                         : "Press the new key with its modifiers (Esc cancels).");
}

void ShortcutsDialog::EndCapture(const std::string& status)
{
    m_capturing = false;
    SetStatus(status);
}

// While a capture waits, every key message of the dialog is taken here, so
// that neither the dialog's keys (mnemonics, Tab, Enter) nor a menu see it:
// modifier keys alone are waited past, Esc cancels, the first other key is
// the new key. A jog key map takes the next jog key posted to the host.
bool ShortcutsDialog::TakeCapturedKey(const MSG& message)
{
    if (!m_capturing) {
        return false;
    }
    const KeyMapItem* map = Current();
    const bool keyMessage = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool otherKeyMessage = message.message == WM_KEYUP || message.message == WM_SYSKEYUP ||
                                 message.message == WM_CHAR || message.message == WM_SYSCHAR;
    // The code holds the key and its modifier bits together; the first goes to the key field, the
    // second to the modifier box. Returning true keeps the message from being dispatched, so the
    // host does not act on it.
    if (message.message == WM_JOGKEY && map != nullptr && map->family == Family::Jog) {
        const auto code = static_cast<DWORD>(message.wParam);
        SelectModifier(keymap::JogModifierIndex(code));
        // After SelectModifier, because the list is built for the combination that the box shows.
        RefreshAssignments(code & JOGKEY_CODEMASK);
        SetField(kKey, PlainKeyName(Family::Jog, code & JOGKEY_CODEMASK));
        EndCapture("New key: " + KeyName(Family::Jog, keymap::JogModifierIndex(code), code & JOGKEY_CODEMASK) +
                   ". Enter the command (Alt+C) and set it (Alt+S).");
        return true;
    }
    if (otherKeyMessage) {
        // Releases and characters are swallowed, so that letting go of Alt, for one, does not open
        // the system menu while the capture waits.
        return true;
    }
    if (!keyMessage) {
        // Mouse, paint and timer messages go on as usual, and so does a jog key while a keyboard
        // key map is being edited.
        return false;
    }
    if (message.wParam == VK_ESCAPE) {
        EndCapture("Capture cancelled.");
        return true;
    }
    // For a jog key map the keyboard is ignored apart from Esc, and the capture keeps waiting for
    // the controller.
    if (IsModifierKey(message.wParam) || map == nullptr || map->family == Family::Jog) {
        return true;
    }
    const auto key = static_cast<UINT>(message.wParam);
    // For Ctrl+Shift+K the presses of Ctrl and Shift were waited past above. When K arrives, code
    // 0x4B, both are still down and are read into the chord.
    const UINT modifier = keymap_tool::ModifierIndex(KeyChord{key, Held(VK_SHIFT), Held(VK_CONTROL), Held(VK_MENU)});
    SelectModifier(modifier);
    RefreshAssignments(key);
    SetField(kKey, PlainKeyName(Family::Keyboard, key));
    EndCapture("New key: " + KeyName(Family::Keyboard, modifier, key) +
               ". Enter the command (Alt+C) and set it (Alt+S).");
    return true;
}

bool ShortcutsDialog::ReadKeyFields(const KeyMapItem& map, UINT& modifier, UINT& key)
{
    const std::string text = FieldText(kKey);
    const std::optional<KeyChord> chord = ParseKeyField(map.family, text);
    if (!chord) {
        SetStatus(text.empty() ? "Press the new key first (Alt+P), or name it in the key field."
                               : "\"" + text + "\" names no key.");
        return false;
    }
    // The results are written only once the text has been understood; after a false return the
    // caller must not use them.
    key = chord->key;
    modifier = CurrentModifier();
    // Modifiers written into the key field choose the combination.
    if (chord->shift || chord->ctrl || chord->alt) {
        modifier = keymap_tool::ModifierIndex(*chord);
        SelectModifier(modifier);
        // The field is reduced to the plain key. If the modifiers stayed in it, they would
        // override a combination chosen in the box later.
        SetField(kKey, PlainKeyName(map.family, key));
    }
    return true;
}

void ShortcutsDialog::OnSet()
{
    const KeyMapItem* map = Current();
    UINT modifier = 0;
    UINT key = 0;
    if (map == nullptr || !ReadKeyFields(*map, modifier, key)) {
        return;
    }
    const std::string commandText = FieldText(kCommand);
    const std::optional<UINT> cmd = ParseCommand(commandText);
    if (!cmd) {
        SetStatus("The command must be a number from 1 to 0xFFFF, as 0x0205 or 517.");
        return;
    }
    const std::string ownerText = FieldText(kOwner);
    if (map->layer && ownerText.empty()) {
        SetStatus("A layer's entry needs its owner module (Alt+O).");
        return;
    }
    const WideString owner = Widen(ownerText);
    const std::string chord = KeyName(map->family, modifier, key);
    CBaseKeyMapManager& manager = Manager(map->family);
    // Asked before the change, as the manager gives only the current command; the status line uses
    // it to tell what was replaced.
    const UINT before = manager.GetCmdFromVKeyCode(map->name.c_str(), modifier, key, nullptr, 0);
    // Any answer but 1 counts as a refusal: nothing is marked as changed, and the fields stay for
    // another try. Outside a layer a null owner is passed.
    if (manager.SetKeyCode(map->name.c_str(), modifier, map->layer ? owner.c_str() : nullptr, key, *cmd) != 1) {
        SetStatus("The key mapper refused " + chord + " for " + Hex4(*cmd) + ".");
        return;
    }
    if (map->family == Family::Jog) {
        // Before the refresh, which asks for stored and session codes only: a code new to this key
        // map would otherwise be missing from the list right after it was set.
        m_sessionJogKeys.insert(key);
    }
    Touch(*map);
    RefreshAssignments(key);
    std::string status = chord + " now fires " + Hex4(*cmd);
    // Setting the same command again, or a key that had none, adds no "instead of" part.
    status += before != 0 && before != *cmd ? " instead of " + Hex4(before) : "";
    status += " (not saved yet: Alt+V saves).";
    if (const UINT first = TopLayerCommand(*map, modifier, key); first != 0) {
        status += " The top layer fires " + Hex4(first) + " for it first while it is on.";
    }
    SetStatus(status);
}

// What the top layer of the key map's family fires for the key while it is
// switched on: the top layer takes a key before any module does. 0 for a
// layer's own key map, or when the top layer is off or does not assign it.
UINT ShortcutsDialog::TopLayerCommand(const KeyMapItem& map, UINT modifier, UINT key)
{
    CBaseKeyMapManager& manager = Manager(map.family);
    // A layer's own key map is left out, so the top layer is not reported as coming before itself.
    if (map.layer || manager.IsGlobalLayerEnabled(KMF_TOPLAYER) == 0) {
        return 0;
    }
    const auto top = std::find_if(m_keyMaps.begin(), m_keyMaps.end(), [&map](const KeyMapItem& item) {
        return item.family == map.family && item.top;
    });
    return top == m_keyMaps.end() ? 0 : manager.GetCmdFromVKeyCode(top->name.c_str(), modifier, key, nullptr, 0);
}

void ShortcutsDialog::OnRemove()
{
    const KeyMapItem* map = Current();
    UINT modifier = 0;
    UINT key = 0;
    if (map == nullptr || !ReadKeyFields(*map, modifier, key)) {
        return;
    }
    const std::string chord = KeyName(map->family, modifier, key);
    if (Manager(map->family).RemoveCmdAtVKey(map->name.c_str(), modifier, key) != 1) {
        SetStatus(chord + " has no assignment to remove.");
        return;
    }
    Touch(*map);
    // If the factory assigns the key, its line returns as removed and is selected; otherwise the
    // key has no line any more.
    RefreshAssignments(key);
    SetStatus(chord + " is no longer assigned (not saved yet: Alt+V saves).");
}

void ShortcutsDialog::OnRestore()
{
    const KeyMapItem* map = Current();
    if (map == nullptr) {
        return;
    }
    // The call names the key map alone, so the restore is not limited to the combination on show;
    // the refresh still lists just that one.
    Manager(map->family).RestoreFactorySettings(map->name.c_str());
    Touch(*map);
    RefreshAssignments();
    SetStatus("The factory assignments are back (not saved yet: Alt+V saves).");
}

// Saves each changed key map and loads it again, as the host's next start
// will: the settings store reports nothing back, so only the reloaded key
// map shows whether the settings kept every change. A combination left
// without entries, for one, takes the factory's list again.
void ShortcutsDialog::OnSave()
{
    std::vector<std::string> changedOnReload;
    for (const auto& touched : m_touched) {
        const Family family = touched.first;
        const WideString& name = touched.second;
        const auto found = std::find_if(m_keyMaps.begin(), m_keyMaps.end(), [&](const KeyMapItem& map) {
            return map.family == family && map.name == name;
        });
        if (found == m_keyMaps.end()) {
            continue;
        }
        CBaseKeyMapManager& manager = Manager(family);
        const std::vector<UINT> modifiers = keymap_tool::ModifierIndices(family);
        // Taken over all combinations of the family, not just the shown one, and before the save,
        // since the reload replaces what the manager holds.
        const std::vector<Assignment> before = Probe(*found, modifiers);
        manager.SaveKeyMaps(name.c_str());
        manager.ReloadKeyMaps(name.c_str());
        // Both probes use the same m_stored, which is read again only after the loop. The keys
        // asked for are therefore the same, and a difference comes from the manager's answers.
        if (Probe(*found, modifiers) != before) {
            changedOnReload.push_back(kmtools::ToUtf8(found->title.empty() ? name : found->title));
        }
    }
    const std::size_t count = m_touched.size();
    // Cleared even if a reload lost changes: the manager now holds what the settings gave back, so
    // nothing is left unsaved.
    m_touched.clear();
    // Before the refresh, so that the list is compared with the files as they are after the save.
    ReadStoredLists();
    RefreshAssignments();
    m_host.Log("saved");
    if (!changedOnReload.empty()) {
        std::string names;
        for (const std::string& name : changedOnReload) {
            names += (names.empty() ? "" : ", ") + name;
        }
        SetStatus("Saved, but the settings did not keep every change of " + names +
                  " (a combination without entries takes the factory's again); the list shows what they kept.");
        return;
    }
    SetStatus(count == 0 ? "Nothing changed since the last save." : "Saved to " +
              kmtools::Utf8Path(m_host.Folder().UserFile()) + ".");
}

std::string ShortcutsDialog::FieldText(int id) const
{
    const HWND control = Control(id);
    const int length = GetWindowTextLengthW(control);
    // One character more than the text, for the terminator that GetWindowTextW writes: five
    // characters need a buffer of six. The final size is the count actually copied, without the
    // terminator.
    WideString text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return kmtools::ToUtf8(text);
}

void ShortcutsDialog::SetField(int id, const std::string& text)
{
    SetWindowTextW(Control(id), Widen(text).c_str());
}

void ShortcutsDialog::SetStatus(const std::string& text) { SetField(kStatus, text); }

// The set keeps one entry per family and name, so a key map edited several times is saved once.
// The family belongs to the entry because both families may use the same name.
void ShortcutsDialog::Touch(const KeyMapItem& map) { m_touched.emplace(map.family, map.name); }

}  // namespace shortcuts_dialog_detail

void ShowShortcutsDialog(HWND owner, DeskHost& host)
{
    // Lives on the stack for one showing. Run returns after the dialog has closed, so the window
    // never outlasts the object it points to.
    shortcuts_dialog_detail::ShortcutsDialog dialog(host);
    dialog.Run(owner);
}

}  // namespace kmdesk
