// One settings file held in memory by the profile cache: its text, read from
// disk once and never changed, and the index of its sections.
#pragma once

#include <memory>

#include "platform/win32.h"
#include "settings/heap_text.h"
#include "settings/settings_text.h"

namespace kmsettings {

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

}  // namespace kmsettings
