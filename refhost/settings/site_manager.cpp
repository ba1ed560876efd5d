// The host's settings store, CSiteManager: the exported calls check their
// arguments, turn scope, section and name into a settings file and a line key,
// and leave the file work to SettingsFile. Nothing throws out of them.
#include "host/settings_store.h"

#include <optional>
#include <string>

#include "host/session.h"
#include "refhost/settings/code_page_1252.h"
#include "refhost/settings/setting_value_codec.h"
#include "refhost/settings/settings_name_rules.h"
#include "refhost/settings/store_state.h"

namespace {

using refhost::JoinPath;
using refhost::WideString;
using namespace refhost::settings;

// Where one value stands: its section and its line key, in code page 1252.
struct ValueAddress {
    std::string section;
    std::string key;  // the name with its kind suffix
};

std::optional<WideString> TextOf(const WCHAR* text)
{
    if (text == nullptr || *text == 0) {
        return std::nullopt;
    }
    return WideString(text);
}

std::optional<ValueAddress> AddressOf(const WCHAR* section, const WCHAR* name, DWORD kind)
{
    if (section == nullptr || name == nullptr || (kind != SETTINGS_KIND_NUMBER && kind != SETTINGS_KIND_TEXT) ||
        !IsSafeSectionName(section) || !IsSafeValueName(name)) {
        return std::nullopt;
    }
    std::optional<std::string> sectionBytes = ToCodePage1252(section);
    std::optional<std::string> nameBytes = ToCodePage1252(name);
    if (!sectionBytes || !nameBytes) {
        return std::nullopt;
    }
    nameBytes->append(kind == SETTINGS_KIND_NUMBER ? "_DW" : "_SZ");
    return ValueAddress{std::move(*sectionBytes), std::move(*nameBytes)};
}

// The folder of the scope's settings file, or nothing while the scope has none.
// Call with the store's mutex held (for the base path).
std::optional<WideString> SettingsFolderOf(DWORD scope, const StoreState& state)
{
    if (scope == SETTINGS_SCOPE_CURRENT_USER) {
        const std::optional<WideString> user = TextOf(CSessionManager::GetCurrentUserPath());
        return user ? std::optional(JoinPath(*user, TEXT("Settings"))) : std::nullopt;
    }
    if (scope == SETTINGS_SCOPE_ALL_USERS && state.basePath) {
        return JoinPath(JoinPath(*state.basePath, TEXT("All users")), TEXT("Settings"));
    }
    return std::nullopt;
}

// Runs action on the scope's settings file under the store's mutex; false
// when the scope has no file.
template <typename Action>
bool WithSettingsFile(DWORD scope, Action action)
{
    StoreState& state = TheStoreState();
    const std::lock_guard<std::mutex> guard(state.mutex);
    const std::optional<WideString> folder = SettingsFolderOf(scope, state);
    return folder && action(state.FileIn(*folder));
}

bool Read(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD kind, void* buffer, DWORD size)
{
    const std::optional<ValueAddress> address = AddressOf(section, name, kind);
    if (!address || buffer == nullptr || !BufferCanHold(kind, size)) {
        return false;
    }
    return WithSettingsFile(scope, [&](SettingsFile& file) {
        const std::optional<std::string_view> value = file.Current().FindValue(address->section, address->key);
        return value && DeliverValue(kind, *value, buffer, size);
    });
}

bool Write(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD kind, const void* data, DWORD size)
{
    const std::optional<ValueAddress> address = AddressOf(section, name, kind);
    const std::optional<std::string> value = address ? EncodeValue(kind, data, size) : std::nullopt;
    if (!value) {
        return false;
    }
    return WithSettingsFile(scope, [&](SettingsFile& file) {
        return file.Update([&](const IniDocument& document) {
            return document.WithValue(address->section, address->key, *value);
        });
    });
}

bool Delete(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD kind)
{
    const std::optional<ValueAddress> address = AddressOf(section, name, kind);
    if (!address) {
        return false;
    }
    return WithSettingsFile(scope, [&](SettingsFile& file) {
        return file.Update([&](const IniDocument& document) {
            return document.WithoutValue(address->section, address->key);
        });
    });
}

}  // namespace

LONG CSiteManager::ReadSetting(DWORD dwScope, DWORD /*dwFlags*/, const WCHAR* /*pszLocation*/,
                               const WCHAR* pszSection, const WCHAR* pszName, DWORD dwKind, void* pBuffer,
                               DWORD nSize, DWORD* /*pReserved*/, DWORD /*nReserved*/)
{
    try {
        return Read(dwScope, pszSection, pszName, dwKind, pBuffer, nSize) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

LONG CSiteManager::WriteSetting(DWORD dwScope, const WCHAR* /*pszLocation*/, const WCHAR* pszSection,
                                const WCHAR* pszName, DWORD dwKind, const void* pData, DWORD nSize)
{
    try {
        return Write(dwScope, pszSection, pszName, dwKind, pData, nSize) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

LONG CSiteManager::DeleteSetting(DWORD dwScope, const WCHAR* /*pszLocation*/, const WCHAR* pszSection,
                                 const WCHAR* pszName, DWORD dwKind)
{
    try {
        return Delete(dwScope, pszSection, pszName, dwKind) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void CSiteManager::SetBasePath(const WCHAR* pszFolder)
{
    try {
        StoreState& state = TheStoreState();
        std::optional<WideString> folder = TextOf(pszFolder);
        const std::lock_guard<std::mutex> guard(state.mutex);
        state.basePath = std::move(folder);
    } catch (...) {
        // Out of memory: the base folder stays as it was.
    }
}
