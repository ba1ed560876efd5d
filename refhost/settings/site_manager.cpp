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

// A host that never set the base folder reads no factory settings, and every
// key then dispatches to nothing: FileOf tells it once, by this line.
void TraceNoBasePath()
{
    wPrintf(10, 2,
            TEXT("Settings store: the factory settings were asked for, but the host has set no base folder ")
                TEXT("(CSiteManager::SetBasePath); they read as empty\r\n"));
}

struct FoundFile {
    SettingsFile* file = nullptr;  // null while the scope has none
    bool tellNoBasePath = false;   // send TraceNoBasePath, after the store's mutex
};

// The scope's settings file. Call with the store's mutex held.
FoundFile FileOf(DWORD scope, StoreState& state)
{
    const WCHAR* source = SourceOf(scope, state);
    if (source == nullptr || *source == 0) {
        const bool tell = scope == SETTINGS_SCOPE_ALL_USERS && !state.toldNoBasePath;
        state.toldNoBasePath = state.toldNoBasePath || tell;
        return FoundFile{nullptr, tell};
    }
    StoreState::RecentFile& recent = state.recent[scope];
    if (recent.file == nullptr || recent.source != source) {
        const std::optional<WideString> folder = SettingsFolderOf(scope, state);
        if (!folder) {
            return FoundFile{};
        }
        SettingsFile& file = state.FileIn(*folder);
        recent.source = source;
        recent.file = &file;
    }
    return FoundFile{recent.file, false};
}

// Runs action on the scope's settings file, with the store's mutex held only
// to find it; nothing when the scope has no file.
template <typename Action>
auto WithSettingsFile(DWORD scope, Action action) -> std::optional<decltype(action(std::declval<SettingsFile&>()))>
{
    StoreState& state = TheStoreState();
    FoundFile found;
    {
        const std::lock_guard<std::mutex> guard(state.mutex);
        found = FileOf(scope, state);
    }
    if (found.tellNoBasePath) {
        TraceNoBasePath();
    }
    if (found.file == nullptr) {
        return std::nullopt;
    }
    return action(*found.file);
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
               return file.Visit([&](const IniDocument* document) {
                   if (document == nullptr) {
                       ++TheStoreState().readFailures;
                       return ReadResult::Unreadable;
                   }
                   const std::optional<std::string_view> value = document->FindValue(address->section, address->key);
                   return value && DeliverValue(kind, *value, buffer, size) ? ReadResult::Delivered
                                                                            : ReadResult::Absent;
               });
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
        return file.Update([&](const IniDocument& document, IniDocument::Storage& reuse) {
            return document.WithValueSet(address->section, address->key, *value, reuse);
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
        return file.Update([&](const IniDocument& document, IniDocument::Storage& reuse) {
            return document.WithValueRemoved(address->section, address->key, reuse);
        });
    }));
}

// The wait for the lock holds none of the store's mutex: reads, and holds
// and changes of other files, go on meanwhile. A hold is recorded once Done.
FileResult Lock(DWORD scope)
{
    StoreState& state = TheStoreState();
    std::optional<WideString> folder;
    SettingsFile* file = nullptr;
    {
        const std::lock_guard<std::mutex> guard(state.mutex);
        folder = SettingsFolderOf(scope, state);
        if (!folder) {
            return Refused();
        }
        file = &state.FileIn(*folder);
    }
    const FileResult result = file->Hold();
    if (result != FileResult::Done) {
        return result;
    }
    try {
        const std::lock_guard<std::mutex> guard(state.mutex);
        state.holds[scope].push_back(std::move(*folder));
    } catch (...) {
        file->Release();  // a hold that no UnlockSettings could find would keep the lock for good
        throw;
    }
    return result;
}

void Unlock(DWORD scope)
{
    StoreState& state = TheStoreState();
    SettingsFile* file = nullptr;
    {
        const std::lock_guard<std::mutex> guard(state.mutex);
        const auto found = state.holds.find(scope);
        if (found == state.holds.end() || found->second.empty()) {
            return;
        }
        const auto held = state.files.find(found->second.back());
        found->second.pop_back();
        if (held == state.files.end()) {
            return;
        }
        file = &held->second;
    }
    file->Release();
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
        return TheStoreState().readFailures.load();
    } catch (...) {
        return 0;  // nothing is known to have failed
    }
}
