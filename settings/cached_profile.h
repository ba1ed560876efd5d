// One settings file held in memory by the profile cache: its text, read from
// disk once and never changed, and the index of its sections.
#pragma once

#include <memory>

#include "platform/win32.h"
#include "settings/settings_text.h"

namespace settings {

// Ownership of a text that the host allocated on the process heap for us,
// such as the file contents that ReadStringFromFileA returns.
struct ProcessHeapFree {
    void operator()(char* text) const noexcept { HeapFree(GetProcessHeap(), 0, text); }
};
using HeapText = std::unique_ptr<char, ProcessHeapFree>;

class CachedProfile {
public:
    // Reads the whole file at path in the settings code page; null when the
    // file cannot be read.
    static std::unique_ptr<CachedProfile> Load(const WCHAR* path);

    const SettingsText& Text() const { return m_text; }

    CachedProfile(const CachedProfile&) = delete;
    CachedProfile& operator=(const CachedProfile&) = delete;

private:
    explicit CachedProfile(HeapText bytes);

    HeapText m_bytes;     // declared first: the index views these bytes
    SettingsText m_text;
};

}  // namespace settings
