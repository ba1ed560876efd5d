#include "tools/kmdesk/shortcuts_dialog.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keymap/input_families.h"
#include "tools/common/mapper_api.h"
#include "tools/common/utf8_text.h"
#include "tools/kmdesk/desk_host.h"
#include "tools/kmdesk/key_map_edits.h"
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

// Removed: the key map holds a removal entry for the key, which fires
// nothing and keeps the factory's key from coming back. NewInFactory: the
// factory assigns the key, but the user's own list of the combination, a copy
// made before the factory had it, holds no entry of it, so it fires nothing.
enum class Origin { Factory, User, Removed, NewInFactory };

// One line of the assignment list: what the key map assigns now under the
// shown combination, a removal entry, or a factory key the user's list lacks.
struct Row {
    UINT key;
    UINT cmd;  // what fires; 0 for a removal entry or a key new in the factory
    WideString owner;
    Origin origin;
    UINT factoryCmd;  // the factory's command of the key when cmd is not it, else 0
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
    void RefreshAssignments(std::optional<UINT> selectKey = std::nullopt);
    void OnAssignmentSelected();
    std::vector<Assignment> Probe(const KeyMapItem& map, const std::vector<UINT>& modifiers);
    std::vector<UINT> KeysToProbe(const KeyMapItem& map) const;
    // The factory's entries of the key map under one modifier combination.
    std::vector<keymap_tool::StoredEntry> Factory(const KeyMapItem& map, UINT modifier) const;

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
    // Saves one changed key map and loads it again; false with the status
    // shown when the save failed.
    bool SaveOne(const KeyMapItem& map, std::vector<std::string>& changedOnReload);
    // True, with the refusal logged and shown, once a load of key maps could
    // not read the settings; saved: the key maps this Save wrote before.
    bool RefusedAfterUnreadLoad(std::size_t saved);
    const KeyMapItem* Find(Family family, const WideString& name) const;

    HWND Control(int id) const { return GetDlgItem(m_window, id); }
    std::string FieldText(int id) const;
    void SetField(int id, const std::string& text);
    void SetStatus(const std::string& text);
    void Touch(const KeyMapItem& map) { m_host.Edits().Touch(map.family, map.name); }
    KeyMapEdits& Edits() { return m_host.Edits(); }

    DeskHost& m_host;
    HWND m_window = nullptr;
    bool m_done = false;
    bool m_capturing = false;
    std::vector<KeyMapItem> m_keyMaps;
    std::vector<Row> m_rows;
    keymap_tool::StoredFiles m_stored;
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
    const auto font = static_cast<WPARAM>(SendMessageW(m_window, WM_GETFONT, 0, 0));
    for (const ControlLayout& layout : kControls) {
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
    std::array<INT, 3> stops{72, 100, 145};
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
// A file that is there but cannot be read keeps the copy read before: it is
// no empty file.
void ShortcutsDialog::ReadStoredLists()
{
    const auto reread = [](const std::filesystem::path& file, keymap_tool::IniFile& copy) {
        std::error_code failure;
        if (std::optional<std::string> bytes = keymap_tool::ReadFileBytes(file)) {
            copy = keymap_tool::IniFile(*bytes);
        } else if (!std::filesystem::exists(file, failure) && !failure) {
            copy = keymap_tool::IniFile(std::string());
        }
    };
    const keymap_tool::SettingsFolder& folder = m_host.Folder();
    reread(folder.FactoryFile(), m_stored.factory);
    reread(folder.UserFile(), m_stored.user);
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

std::vector<keymap_tool::StoredEntry> ShortcutsDialog::Factory(const KeyMapItem& map, UINT modifier) const
{
    std::vector<keymap_tool::StoredEntry> entries =
        keymap_tool::FactoryEntries(m_stored, map.family, keymap_tool::StoredSpelling(kmtools::ToUtf8(map.name)));
    std::erase_if(entries, [modifier](const keymap_tool::StoredEntry& entry) { return entry.modifier != modifier; });
    return entries;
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
    for (const auto& entries : {keymap_tool::FactoryEntries(m_stored, map.family, stored),
                                keymap_tool::LoadedEntries(m_stored, map.family, stored)}) {
        for (const keymap_tool::StoredEntry& entry : entries) {
            keys.push_back(entry.key & JOGKEY_CODEMASK);
        }
    }
    keys.insert(keys.end(), m_host.Edits().SessionJogKeys().begin(), m_host.Edits().SessionJogKeys().end());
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
    const std::vector<keymap_tool::StoredEntry> factory = Factory(*map, modifier);
    const auto factoryOf = [&factory](UINT key) -> const keymap_tool::StoredEntry* {
        const auto found = std::find_if(factory.begin(), factory.end(), [key](const keymap_tool::StoredEntry& entry) {
            return (entry.key & JOGKEY_CODEMASK) == key;
        });
        return found == factory.end() ? nullptr : &*found;
    };
    for (const Assignment& now : Probe(*map, {modifier})) {
        const keymap_tool::StoredEntry* stored = factoryOf(now.key);
        const bool same = stored != nullptr && stored->cmd == now.cmd &&
                          kmtools::FromCodePage1252(stored->owner) == now.owner;
        m_rows.push_back(Row{now.key, now.cmd, now.owner, same ? Origin::Factory : Origin::User,
                             stored != nullptr && stored->cmd != now.cmd ? stored->cmd : 0});
    }
    const auto held = [this](UINT key) {
        return std::any_of(m_rows.begin(), m_rows.end(), [key](const Row& row) { return row.key == key; });
    };
    // A removal entry fires nothing, so the lookup above never lists it.
    for (const UINT key : Edits().Removed(map->family, map->name, modifier)) {
        if (!held(key)) {
            const keymap_tool::StoredEntry* stored = factoryOf(key);
            m_rows.push_back(Row{key, 0, stored != nullptr ? kmtools::FromCodePage1252(stored->owner) : WideString(),
                                 Origin::Removed, stored != nullptr ? stored->cmd : 0});
        }
    }
    for (const keymap_tool::StoredEntry& stored : factory) {
        const UINT key = stored.key & JOGKEY_CODEMASK;
        if (!held(key) && stored.cmd != 0) {
            m_rows.push_back(
                Row{key, 0, kmtools::FromCodePage1252(stored.owner), Origin::NewInFactory, stored.cmd});
        }
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    std::optional<std::size_t> selected;
    for (const Row& row : m_rows) {
        std::string origin;
        switch (row.origin) {
        case Origin::Factory:
            origin = "factory";
            break;
        case Origin::User:
            origin = "user";
            break;
        case Origin::Removed:
            origin = "removed";
            break;
        case Origin::NewInFactory:
            origin = "new in the factory (" + Hex4(row.factoryCmd) + ")";
            break;
        }
        if (row.factoryCmd != 0 && row.origin != Origin::NewInFactory) {
            origin += " (factory " + Hex4(row.factoryCmd) + ")";
        }
        // Only a key that fires shows a command in the command column.
        const std::string cmd = row.cmd != 0 ? Hex4(row.cmd) : "none";
        const WideString text = Widen(KeyName(map->family, modifier, row.key) + "\t" + cmd + "\t") + row.owner +
                                Widen("\t" + origin);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (selectKey && *selectKey == row.key) {
            selected = static_cast<std::size_t>(&row - m_rows.data());
        }
    }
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
    // For a key that fires nothing, the factory's command: Set brings it back.
    const UINT cmd = row.cmd != 0 ? row.cmd : row.factoryCmd;
    SetField(kCommand, cmd != 0 ? Hex4(cmd) : "");
    const std::string chord = KeyName(map->family, CurrentModifier(), row.key);
    if (row.origin == Origin::Removed) {
        const std::string factory =
            row.factoryCmd != 0 ? " and keeps the factory's " + Hex4(row.factoryCmd) + " from coming back" : "";
        SetStatus(chord + " is removed: its removal entry fires nothing" + factory + ". Set gives it a command.");
    } else if (row.origin == Origin::NewInFactory) {
        SetStatus(chord + " is new in the factory, not in your copy: your list of the combination was made before "
                  "the factory assigned it " + Hex4(row.factoryCmd) + ", so it fires nothing. Set takes it in.");
    } else {
        SetStatus("");
    }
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
    const UINT before = manager.GetCmdFromVKeyCode(map->name.c_str(), modifier, key, nullptr, 0);
    if (manager.SetKeyCode(map->name.c_str(), modifier, map->layer ? owner.c_str() : nullptr, key, *cmd) != 1) {
        SetStatus("The key mapper refused " + chord + " for " + Hex4(*cmd) + ".");
        return;
    }
    if (map->family == Family::Jog) {
        Edits().NoteJogKey(key);
    }
    // The assignment took the place of a removal entry of the key, if any.
    Edits().Unmark(map->family, map->name, modifier, key);
    Touch(*map);
    RefreshAssignments(key);
    std::string status = chord + " now fires " + Hex4(*cmd);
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

// A key that the factory assigns under the combination gets a removal entry
// (command 0), so that it stays removed after a save: without an entry the
// factory's key would come back whenever the user's list of the combination
// is empty. So does the last key of a combination whose factory list is not
// empty. Any other key the user set leaves the key map.
void ShortcutsDialog::OnRemove()
{
    const KeyMapItem* map = Current();
    UINT modifier = 0;
    UINT key = 0;
    if (map == nullptr || !ReadKeyFields(*map, modifier, key)) {
        return;
    }
    const std::string chord = KeyName(map->family, modifier, key);
    CBaseKeyMapManager& manager = Manager(map->family);
    std::array<WCHAR, kOwnerCapacity> owner{};
    const UINT cmd = manager.GetCmdFromVKeyCode(map->name.c_str(), modifier, key, map->layer ? owner.data() : nullptr,
                                                map->layer ? kOwnerCapacity : 0);
    owner.back() = 0;
    if (cmd == 0) {
        SetStatus(Edits().IsRemoved(map->family, map->name, modifier, key) ? chord + " is removed already."
                                                                            : chord + " has no assignment to remove.");
        return;
    }
    const std::vector<keymap_tool::StoredEntry> factory = Factory(*map, modifier);
    const bool factoryKey = std::any_of(factory.begin(), factory.end(), [key](const keymap_tool::StoredEntry& entry) {
        return (entry.key & JOGKEY_CODEMASK) == key && entry.cmd != 0;
    });
    const bool lastKey =
        Probe(*map, {modifier}).size() == 1 && Edits().Removed(map->family, map->name, modifier).empty();
    const bool entryStays = factoryKey || (lastKey && !factory.empty());
    const int removed = entryStays ? manager.SetKeyCode(map->name.c_str(), modifier,
                                                        map->layer ? owner.data() : nullptr, key, 0)
                                   : manager.RemoveCmdAtVKey(map->name.c_str(), modifier, key);
    if (removed != 1) {
        SetStatus("The key mapper refused to remove " + chord + ".");
        return;
    }
    if (entryStays) {
        Edits().MarkRemoved(map->family, map->name, modifier, key);
    }
    Touch(*map);
    RefreshAssignments(key);
    SetStatus(chord + " is removed" +
              (entryStays ? "; its removal entry keeps the factory's keys from coming back" : "") +
              " (not saved yet: Alt+V saves).");
}

void ShortcutsDialog::OnRestore()
{
    const KeyMapItem* map = Current();
    if (map == nullptr) {
        return;
    }
    m_host.RestoreFactory(map->family, map->name);
    Edits().AdoptFactory(m_stored, map->family, map->name);
    Touch(*map);
    RefreshAssignments();
    SetStatus("The factory assignments are back (not saved yet: Alt+V saves).");
}

const KeyMapItem* ShortcutsDialog::Find(Family family, const WideString& name) const
{
    const auto found = std::find_if(m_keyMaps.begin(), m_keyMaps.end(), [&](const KeyMapItem& map) {
        return map.family == family && map.name == name;
    });
    return found == m_keyMaps.end() ? nullptr : &*found;
}

// What a failed save's error means to the user.
std::string SaveErrorText(DWORD error)
{
    switch (error) {
    case ERROR_TIMEOUT:
        return "another program holds the settings lock and did not give it up in time";
    case ERROR_READ_FAULT:
        return "the settings could not be read, so the key map was not written over them";
    default:
        return "the settings could not be written (error " + std::to_string(error) + ")";
    }
}

bool ShortcutsDialog::SaveOne(const KeyMapItem& map, std::vector<std::string>& changedOnReload)
{
    const std::vector<UINT> modifiers = keymap_tool::ModifierIndices(map.family);
    const std::vector<Assignment> before = Probe(map, modifiers);
    const auto removedBefore = Edits().RemovedOf(map.family, map.name);
    const std::string title = kmtools::ToUtf8(map.title.empty() ? map.name : map.title);
    SetLastError(ERROR_SUCCESS);
    Manager(map.family).SaveKeyMaps(map.name.c_str());
    if (const DWORD error = GetLastError(); error != ERROR_SUCCESS) {
        m_host.Log("save failed " + title + ": error " + std::to_string(error));
        SetStatus("Not saved: " + SaveErrorText(error) + ". " + title +
                  " keeps its changes here; Save again (Alt+V) to write them.");
        return false;
    }
    Edits().Saved(map.family, map.name);
    // The reloaded key map is what the host's next start loads: it tells
    // whether the settings kept every change.
    m_host.ReloadKeyMap(map.family, map.name);
    ReadStoredLists();
    Edits().AdoptLoaded(m_stored, map.family, map.name);
    if (Probe(map, modifiers) != before || Edits().RemovedOf(map.family, map.name) != removedBefore) {
        changedOnReload.push_back(title);
    }
    return true;
}

// Saves each changed key map and loads it again, as the host's next start
// will. Nothing is written after a load that could not read the settings,
// and the first save that fails stops the rest, which keep their changes.
void ShortcutsDialog::OnSave()
{
    const auto touched = Edits().Touched();
    std::vector<std::string> changedOnReload;
    std::size_t saved = 0;
    if (RefusedAfterUnreadLoad(saved)) {
        return;
    }
    for (const auto& [family, name] : touched) {
        const KeyMapItem* map = Find(family, name);
        if (map == nullptr) {
            continue;
        }
        // The reload of a key map saved before may have met unreadable settings.
        if (RefusedAfterUnreadLoad(saved) || !SaveOne(*map, changedOnReload)) {
            RefreshAssignments();
            return;
        }
        ++saved;
    }
    RefreshAssignments();
    m_host.Log("saved");
    if (!changedOnReload.empty()) {
        std::string names;
        for (const std::string& name : changedOnReload) {
            names += (names.empty() ? "" : ", ") + name;
        }
        SetStatus("Saved, but the settings did not keep every change of " + names +
                  "; the list shows what they kept.");
        return;
    }
    SetStatus(saved == 0 ? "Nothing changed since the last save." : "Saved to " +
              kmtools::Utf8Path(m_host.Folder().UserFile()) + ".");
}

bool ShortcutsDialog::RefusedAfterUnreadLoad(std::size_t saved)
{
    if (m_host.SavingAllowed()) {
        return false;
    }
    m_host.Log("save refused: the key maps loaded without reading all settings");
    SetStatus("Not saved: the settings could not be read when the key maps loaded, so a save could write over "
              "assignments they never saw. " +
              std::string(saved == 0 ? "Nothing was written" : "The rest of the changes were not written") +
              "; restart the host once the settings can be read.");
    return true;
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

}  // namespace shortcuts_dialog_detail

void ShowShortcutsDialog(HWND owner, DeskHost& host)
{
    // Lives on the stack for one showing. Run returns after the dialog has closed, so the window
    // never outlasts the object it points to.
    shortcuts_dialog_detail::ShortcutsDialog dialog(host);
    dialog.Run(owner);
}

}  // namespace kmdesk
