// kmdemo: a small host that exercises what the key mapper offers so far.
//
// It lays out a settings folder (the installation's base folder with the
// all-users settings, and a user's folder below it), writes factory and user
// assignments through the host's settings store, reads them back through the
// key mapper's settings reader with the profile cache off and on, and shows
// the trace lines, the files as written and the live keyboard state.
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "host/host_record.h"
#include "host/session.h"
#include "host/settings_store.h"
#include "platform/win32.h"
#include "refhost/reference_host.h"
#include "settings/settings_reader.h"

namespace {

using WideString = std::basic_string<WCHAR>;

WideString ToWide(const std::filesystem::path& path)
{
    const std::u16string text = path.u16string();
    return WideString(text.begin(), text.end());
}

std::string ToUtf8(const WCHAR* text)
{
    if (text == nullptr) {
        return "(null)";
    }
    char buffer[1024];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return length > 0 ? std::string(buffer) : std::string();
}

void PrintTraceLine(void*, UINT channel, UINT level, const WCHAR* line)
{
    std::string text = ToUtf8(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::printf("  trace %u/%u: %s\n", static_cast<unsigned>(channel), static_cast<unsigned>(level), text.c_str());
}

void PrintFile(const char* title, const std::filesystem::path& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.string().c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            bytes.append(chunk, got);
        }
        std::fclose(file);
    }
    std::printf("%s (%zu bytes):\n", title, bytes.size());
    std::string line;
    for (char ch : bytes) {
        if (ch == '\r') {
            continue;
        }
        if (ch == '\n') {
            std::printf("  | %s\n", line.c_str());
            line.clear();
        } else {
            line += ch;
        }
    }
}

void WriteNumber(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD value)
{
    CSiteManager::WriteSetting(scope, nullptr, section, name, SETTINGS_KIND_NUMBER, &value, sizeof value);
}

void WriteText(DWORD scope, const WCHAR* section, const WCHAR* name, const WCHAR* text)
{
    const auto length = static_cast<DWORD>(std::char_traits<WCHAR>::length(text));
    CSiteManager::WriteSetting(scope, nullptr, section, name, SETTINGS_KIND_TEXT, text, length);
}

void ShowReads(const char* title)
{
    std::printf("%s\n", title);
    const struct {
        DWORD scope;
        const WCHAR* section;
        const WCHAR* name;
    } reads[] = {
        {SETTINGS_SCOPE_ALL_USERS, TEXT("KEYBOARD_FACTORY_Editor"), TEXT("NONE")},
        {SETTINGS_SCOPE_CURRENT_USER, TEXT("KEYBOARD_Editor"), TEXT("NONE")},
        {SETTINGS_SCOPE_CURRENT_USER, TEXT("KEYBOARD_Editor"), TEXT("SHIFT")},
    };
    for (const auto& read : reads) {
        DWORD count = 0;
        WCHAR list[200] = {};
        const LONG gotCount = XReadSetting(read.scope, 0xFC00, nullptr, read.section, read.name,
                                           SETTINGS_KIND_NUMBER, &count, sizeof count);
        const LONG gotList = XReadSetting(read.scope, 0xFC00, nullptr, read.section, read.name,
                                          SETTINGS_KIND_TEXT, list, sizeof list);
        std::printf("  scope %u [%s] %s: count %s, list %s\n", static_cast<unsigned>(read.scope), ToUtf8(read.section).c_str(),
                    ToUtf8(read.name).c_str(), gotCount != 0 ? std::to_string(count).c_str() : "(none)",
                    gotList != 0 ? ToUtf8(list).c_str() : "(none)");
    }
}

void ShowKeyboard()
{
    INPUT press{};
    press.type = INPUT_KEYBOARD;
    press.ki.wVk = VK_LSHIFT;
    SendInput(1, &press, sizeof press);
    const bool shiftDown = GetAsyncKeyState(VK_SHIFT) < 0;
    press.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &press, sizeof press);
    const bool shiftUp = GetAsyncKeyState(VK_SHIFT) >= 0;

    WCHAR language[16] = {};
    GetLocaleInfoW(GetSystemDefaultLCID(), LOCALE_ILANGUAGE, language, 16);
    std::printf("Keyboard: Shift %s while pressed, %s after release; scan code 0x29 is key 0x%X; "
                "default language %s\n",
                shiftDown ? "down" : "NOT down", shiftUp ? "up" : "NOT up",
                static_cast<unsigned>(MapVirtualKeyExW(0x29, MAPVK_VSC_TO_VK, GetKeyboardLayout(0))),
                ToUtf8(language).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1])
                                                : std::filesystem::temp_directory_path() / "kmdemo";
    std::filesystem::remove_all(base, error);
    const std::filesystem::path user = base / "Users" / "demo";
    std::filesystem::create_directories(user, error);

    tagKQMain record{};
    record.cbSize = sizeof record;
    record.dwVersion = KQMAIN_VERSION;
    const WideString basePath = ToWide(base);
    basePath.copy(record.szBasePath, std::size(record.szBasePath) - 1);
    g_pMain = &record;

    RefHost_SetTraceSink(PrintTraceLine, nullptr);
    CSiteManager::SetBasePath(basePath.c_str());
    CSessionManager::SetCurrentUserPath(ToWide(user).c_str());

    std::printf("Settings folder: %s\n", base.string().c_str());
    WriteNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("KEYBOARD_FACTORY_Editor"), TEXT("NONE"), 1);
    WriteText(SETTINGS_SCOPE_ALL_USERS, TEXT("KEYBOARD_FACTORY_Editor"), TEXT("NONE"),
              TEXT("00000070:00000001;"));
    WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 2);
    WriteText(SETTINGS_SCOPE_CURRENT_USER, TEXT("KEYBOARD_Editor"), TEXT("NONE"),
              TEXT("0000001B:00000005;00000041:0000012C;"));

    ShowReads("Reads through the settings store (profile cache off):");
    MapperCacheUserProfile(1);
    ShowReads("Reads from the profile cache:");
    std::printf("  settings tick: %s\n", record.dwSettingsTick != 0 ? "set" : "0");
    MapperUserProfileTouched();
    std::printf("  settings tick after clearing the cache: %u\n", static_cast<unsigned>(record.dwSettingsTick));
    MapperCacheUserProfile(0);

    PrintFile("All users' settings", base / "All users" / "Settings" / "Settings.ini");
    PrintFile("User's settings", user / "Settings" / "Settings.ini");
    ShowKeyboard();

    g_pMain = nullptr;
    RefHost_SetTraceSink(nullptr, nullptr);
    return 0;
}
