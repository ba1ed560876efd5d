#include "settings/profile_cache.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "host/session.h"
#include "host/settings_store.h"
#include "host/utility_library.h"
#include "settings/value_delivery.h"
#include "stored_format/stored_names.h"
#include "stored_format/stored_text.h"

namespace settings {

namespace {

// Kind 0 and kind 1 values stand in the file under their name and a suffix.
bool BuildLookupName(const WCHAR* valueName, DWORD kind, stored_format::NarrowName& lookupName)
{
    if (kind != SETTINGS_KIND_NUMBER && kind != SETTINGS_KIND_TEXT) {
        return false;
    }
    return lookupName.Assign(valueName, kMaxValueNameBytes) &&
           lookupName.Append(kind == SETTINGS_KIND_NUMBER ? stored_format::kNumberSuffix.Narrow()
                                                             : stored_format::kTextSuffix.Narrow());
}

// "Settings.ini" in subFolder below folder; null when there is no folder.
// An empty folder counts as none: it would name a file relative to the
// working folder.
std::unique_ptr<CachedProfile> LoadSettingsFile(const WCHAR* folder, const WCHAR* subFolder)
{
    if (folder == nullptr || folder[0] == 0) {
        return nullptr;
    }
    std::array<WCHAR, XPATH_CAPACITY> path{};
    ExtendPath(path.data(), folder, subFolder, TEXT("Settings.ini"));
    if (path[0] == 0) {
        return nullptr;
    }
    return CachedProfile::Load(path.data());
}

std::unique_ptr<CachedProfile> LoadUserFile()
{
    return LoadSettingsFile(CSessionManager::GetCurrentUserPath(), TEXT("Settings"));
}

std::unique_ptr<CachedProfile> LoadAllUsersFile(const tagKQMain& mainRecord)
{
    // The record is the host's: a base path without terminator is not read past its slot.
    const auto& basePath = mainRecord.szBasePath;
    if (std::find(std::begin(basePath), std::end(basePath), WCHAR(0)) == std::end(basePath)) {
        return nullptr;
    }
    return LoadSettingsFile(basePath, TEXT("All users\\Settings"));
}

}  // namespace

std::optional<LONG> ProfileCache::Answer(const SettingsRead& read, const tagKQMain* mainRecord)
{
    stored_format::NarrowName lookupName;
    const bool named = BuildLookupName(read.valueName, read.kind, lookupName);
    // The scope's file is loaded even when the name rules the cache out, so
    // that a scope's first read always brings its copy in.
    const Section section = FindSection(read.scope, read.section, mainRecord);
    if (!named || !section.answers) {
        return std::nullopt;
    }
    const auto value = section.body ? FindValueInBody(*section.body, lookupName.View()) : std::nullopt;
    if (!value) {
        return 0;
    }
    if (read.kind == SETTINGS_KIND_NUMBER) {
        return DeliverNumber(*value, read.buffer, read.bufferSize);
    }
    return DeliverText(*value, read.buffer, read.bufferSize);
}

ProfileCache::Section ProfileCache::FindSection(DWORD scope, const WCHAR* section, const tagKQMain* mainRecord)
{
    if (!IsOn()) {
        return {};
    }
    const SettingsText* const text = TextFor(scope, mainRecord);
    stored_format::NarrowName name;
    if (text == nullptr || !name.Assign(section, kMaxSectionNameBytes)) {
        return {};
    }
    return {true, text->FindSectionBody(name.View())};
}

const SettingsText* ProfileCache::TextFor(DWORD scope, const tagKQMain* mainRecord)
{
    if (scope == SETTINGS_SCOPE_CURRENT_USER) {
        if (!m_user) {
            m_user = LoadUserFile();
        }
        return m_user ? &m_user->Text() : nullptr;
    }
    if (scope == SETTINGS_SCOPE_ALL_USERS) {
        if (!m_allUsers && mainRecord != nullptr) {
            m_allUsers = LoadAllUsersFile(*mainRecord);
        }
        return m_allUsers ? &m_allUsers->Text() : nullptr;
    }
    return nullptr;
}

void ProfileCache::Clear()
{
    m_user.reset();
    m_allUsers.reset();
}

}  // namespace settings
