// The profile cache: in-memory copies of the current user's and the
// all-users settings files, each read from disk on the first read of its
// scope while the cache is on, and kept until the cache is cleared.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "host/host_record.h"
#include "platform/win32.h"
#include "settings/cached_profile.h"

namespace settings {

// One read as the settings reader receives it, less what only the store uses.
struct SettingsRead {
    DWORD scope;
    const WCHAR* section;
    const WCHAR* valueName;
    DWORD kind;
    void* buffer;
    DWORD bufferSize;
};

class ProfileCache {
public:
    constexpr ProfileCache() = default;

    bool IsOn() const { return m_switch != 0; }
    void SetSwitch(int enable) { m_switch = enable; }

    // Answers a read of scope 1 or 2 from memory, loading the scope's file
    // on first use: 1 when the value was delivered, 0 when the loaded file
    // does not hold it. Nothing when the cache cannot answer and the read
    // belongs to the store: another scope or kind, no file, a null name, or
    // a name beyond the lookup limits or outside the settings code page.
    // mainRecord (may be null) locates the all-users file.
    std::optional<LONG> Answer(const SettingsRead& read, const tagKQMain* mainRecord);

    // A section for a reader that takes several of its values: whether the
    // cache answers reads of the section at all (as Answer would: the cache
    // is on, the scope's file is loaded, the name is within the limits), and
    // then its body, or nothing when the file lacks the section. Loads the
    // scope's file as Answer does.
    struct Section {
        bool answers = false;
        std::optional<std::string_view> body;
    };
    Section FindSection(DWORD scope, const WCHAR* section, const tagKQMain* mainRecord);

    bool HoldsText() const { return m_user != nullptr || m_allUsers != nullptr; }

    // Drops both copies; the switch keeps its value.
    void Clear();

private:
    const SettingsText* TextFor(DWORD scope, const tagKQMain* mainRecord);

    int m_switch = 0;
    std::unique_ptr<CachedProfile> m_user;
    std::unique_ptr<CachedProfile> m_allUsers;
};

// The one cache of the library.
ProfileCache& TheProfileCache() noexcept;

// Stamps the tick of a read made while the cache is on into the host's record.
void StampSettingsTick() noexcept;

}  // namespace settings
