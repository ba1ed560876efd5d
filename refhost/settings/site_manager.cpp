// The host's settings store, CSiteManager: the exported calls check their
// arguments, turn scope, section and name into a settings file and a line key,
// and leave the file work to SettingsFile. Nothing throws out of them.
//
// A call that writes, deletes or locks starts with a clear last error, so that
// after its failure GetLastError() never tells of an earlier call: refused input
// gives ERROR_INVALID_PARAMETER, a lock that another program kept
// ERROR_TIMEOUT, a failure on disk what the system reported, if anything.
#include "host/settings_store.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/session.h"
#include "host/utility_library.h"
#include "refhost/reference_host.h"
#include "refhost/settings/code_page_1252.h"
#include "refhost/settings/setting_value_codec.h"
#include "refhost/settings/store_state.h"
#include "stored_format/stored_names.h"
#include "stored_format/stored_text.h"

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
        !stored_format::IsStorableSectionName(WideView(section)) ||
        !stored_format::IsStorableValueName(WideView(name))) {
        return std::nullopt;
    }
    std::optional<std::string> sectionBytes = ToCodePage1252(section);
    std::optional<std::string> nameBytes = ToCodePage1252(name);
    if (!sectionBytes || !nameBytes) {
        return std::nullopt;
    }
    nameBytes->append(kind == SETTINGS_KIND_NUMBER ? stored_format::kNumberSuffix.Narrow()
                                                    : stored_format::kTextSuffix.Narrow());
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

// The folder text that the scope's settings folder is built from, or null.
// Call with the store's mutex held.
const WCHAR* SourceOf(DWORD scope, const StoreState& state)
{
    if (scope == SETTINGS_SCOPE_CURRENT_USER) {
        return CSessionManager::GetCurrentUserPath();
    }
    return scope == SETTINGS_SCOPE_ALL_USERS && state.basePath ? state.basePath->c_str() : nullptr;
}

// The scope's settings file, or null while the scope has none. Call with the
// store's mutex held.
SettingsFile* FileOf(DWORD scope, StoreState& state)
{
    const WCHAR* source = SourceOf(scope, state);
    if (source == nullptr || *source == 0) {
        // A host that never set the base folder reads no factory settings,
        // and every key then dispatches to nothing: say so, once.
        if (scope == SETTINGS_SCOPE_ALL_USERS && !state.toldNoBasePath) {
            state.toldNoBasePath = true;
            wPrintf(10, 2,
                    TEXT("Settings store: the factory settings were asked for, but the host has set no base folder ")
                        TEXT("(CSiteManager::SetBasePath); they read as empty\r\n"));
        }
        return nullptr;
    }
    StoreState::RecentFile& recent = state.recent[scope];
    if (recent.file == nullptr || recent.source != source) {
        const std::optional<WideString> folder = SettingsFolderOf(scope, state);
        if (!folder) {
            return nullptr;
        }
        SettingsFile& file = state.FileIn(*folder);
        recent.source = source;
        recent.file = &file;
    }
    return recent.file;
}

// Runs action on the scope's settings file under the store's mutex; nothing
// when the scope has no file.
template <typename Action>
auto WithSettingsFile(DWORD scope, Action action) -> std::optional<decltype(action(std::declval<SettingsFile&>()))>
{
    StoreState& state = TheStoreState();
    const std::lock_guard<std::mutex> guard(state.mutex);
    SettingsFile* file = FileOf(scope, state);
    if (file == nullptr) {
        return std::nullopt;
    }
    return action(*file);
}

FileResult Refused()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FileResult::Failed;
}

// A change's result; a scope without a file refuses it.
FileResult ResultOf(const std::optional<FileResult>& result)
{
    return result ? *result : Refused();
}

// How a read ended: a value that is not there differs from one that could
// not be read, which a caller must not take for absent.
enum class ReadResult { Delivered, Absent, Unreadable };

ReadResult Read(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD kind, void* buffer, DWORD size)
{
    const std::optional<ValueAddress> address = AddressOf(section, name, kind);
    if (!address || buffer == nullptr || !BufferCanHold(kind, size)) {
        return ReadResult::Absent;
    }
    return WithSettingsFile(scope, [&](SettingsFile& file) {
               const IniDocument* document = file.CurrentIfReadable();
               if (document == nullptr) {
                   ++TheStoreState().readFailures;  // the store's mutex is held here
                   return ReadResult::Unreadable;
               }
               const std::optional<std::string_view> value = document->FindValue(address->section, address->key);
               return value && DeliverValue(kind, *value, buffer, size) ? ReadResult::Delivered : ReadResult::Absent;
           })
        .value_or(ReadResult::Absent);
}

FileResult Write(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD kind, const void* data, DWORD size)
{
    const std::optional<ValueAddress> address = AddressOf(section, name, kind);
    const std::optional<std::string> value = address ? EncodeValue(kind, data, size) : std::nullopt;
    if (!value) {
        return Refused();
    }
    return ResultOf(WithSettingsFile(scope, [&](SettingsFile& file) {
        return file.Update([&](const IniDocument& document) {
            return document.WithValue(address->section, address->key, *value);
        });
    }));
}

FileResult Delete(DWORD scope, const WCHAR* section, const WCHAR* name, DWORD kind)
{
    const std::optional<ValueAddress> address = AddressOf(section, name, kind);
    if (!address) {
        return Refused();
    }
    return ResultOf(WithSettingsFile(scope, [&](SettingsFile& file) {
        return file.Update([&](const IniDocument& document) {
            return document.WithoutValue(address->section, address->key);
        });
    }));
}

FileResult Lock(DWORD scope)
{
    StoreState& state = TheStoreState();
    const std::lock_guard<std::mutex> guard(state.mutex);
    const std::optional<WideString> folder = SettingsFolderOf(scope, state);
    if (!folder) {
        return Refused();
    }
    SettingsFile& file = state.FileIn(*folder);
    std::vector<WideString>& held = state.holds[scope];
    held.push_back(*folder);  // before the hold, which is then always recorded
    FileResult result = FileResult::Failed;
    try {
        result = file.Hold();
    } catch (...) {
        held.pop_back();
        throw;
    }
    if (result != FileResult::Done) {
        held.pop_back();
    }
    return result;
}

void Unlock(DWORD scope)
{
    StoreState& state = TheStoreState();
    const std::lock_guard<std::mutex> guard(state.mutex);
    const auto found = state.holds.find(scope);
    if (found == state.holds.end() || found->second.empty()) {
        return;
    }
    const auto file = state.files.find(found->second.back());
    found->second.pop_back();
    if (file != state.files.end()) {
        file->second.Release();
    }
}

// The exported result of a change. The last error is clear on entry (see above).
LONG Reported(FileResult result)
{
    if (result == FileResult::LockTimedOut) {
        SetLastError(ERROR_TIMEOUT);
    }
    return result == FileResult::Done ? 1 : 0;
}

LONG OutOfMemory()
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

}  // namespace

LONG CSiteManager::ReadSetting(DWORD dwScope, DWORD /*dwFlags*/, const WCHAR* /*pszLocation*/,
                               const WCHAR* pszSection, const WCHAR* pszName, DWORD dwKind, void* pBuffer,
                               DWORD nSize, DWORD* /*pReserved*/, DWORD /*nReserved*/)
{
    try {
        switch (Read(dwScope, pszSection, pszName, dwKind, pBuffer, nSize)) {
        case ReadResult::Delivered:
            return 1;
        case ReadResult::Absent:
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        case ReadResult::Unreadable:
            SetLastError(ERROR_READ_FAULT);
            return 0;
        }
        return 0;
    } catch (...) {
        return OutOfMemory();
    }
}

LONG CSiteManager::WriteSetting(DWORD dwScope, const WCHAR* /*pszLocation*/, const WCHAR* pszSection,
                                const WCHAR* pszName, DWORD dwKind, const void* pData, DWORD nSize)
{
    SetLastError(ERROR_SUCCESS);
    try {
        return Reported(Write(dwScope, pszSection, pszName, dwKind, pData, nSize));
    } catch (...) {
        return OutOfMemory();
    }
}

LONG CSiteManager::DeleteSetting(DWORD dwScope, const WCHAR* /*pszLocation*/, const WCHAR* pszSection,
                                 const WCHAR* pszName, DWORD dwKind)
{
    SetLastError(ERROR_SUCCESS);
    try {
        return Reported(Delete(dwScope, pszSection, pszName, dwKind));
    } catch (...) {
        return OutOfMemory();
    }
}

LONG CSiteManager::LockSettings(DWORD dwScope)
{
    SetLastError(ERROR_SUCCESS);
    try {
        return Reported(Lock(dwScope));
    } catch (...) {
        return OutOfMemory();
    }
}

void CSiteManager::UnlockSettings(DWORD dwScope)
{
    try {
        Unlock(dwScope);
    } catch (...) {
        // Nothing above allocates; the lock of a hold that cannot be ended goes with the process.
    }
}

void CSiteManager::SetBasePath(const WCHAR* pszFolder)
{
    try {
        StoreState& state = TheStoreState();
        std::optional<WideString> folder = TextOf(pszFolder);
        const std::lock_guard<std::mutex> guard(state.mutex);
        state.toldNoBasePath = state.toldNoBasePath && !(folder && !folder->empty());
        state.basePath = std::move(folder);
    } catch (...) {
        // Out of memory: the base folder stays as it was.
    }
}

DWORD RefHost_SettingsReadFailures(void)
{
    try {
        StoreState& state = TheStoreState();
        const std::lock_guard<std::mutex> guard(state.mutex);
        return state.readFailures;
    } catch (...) {
        return 0;  // the mutex could not be taken: nothing is known to have failed
    }
}
