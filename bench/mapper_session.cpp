#include "bench/mapper_session.h"

#include <algorithm>
#include <iterator>

#include "host/session.h"
#include "host/settings_store.h"
#include "keyboard/key_map_manager.h"
#include "mapper/entry_points.h"
#include "settings/settings_reader.h"
#include "refhost/reference_host.h"
#include "tools/common/utf8_text.h"

namespace kmbench {

WideString Widen(const std::string& text) { return WideString(text.begin(), text.end()); }

std::vector<WideString> WideModuleNames(const GeneratedSettings& settings)
{
    std::vector<WideString> names;
    for (const ExpectedKeyMap& module : settings.modules) {
        names.push_back(Widen(module.name));
    }
    return names;
}

MapperSession::MapperSession(const BenchFolder& folder)
{
    const kmtools::WideString base = kmtools::ToWide(folder.base);
    CSiteManager::SetBasePath(base.c_str());
    CSessionManager::SetCurrentUserPath(kmtools::ToWide(folder.UserFolder()).c_str());
    RefHost_SetCommandHandler(&MapperSession::CountCommand, this);
    m_record.cbSize = sizeof m_record;
    m_record.dwVersion = KQMAIN_VERSION;
    std::copy_n(base.begin(), std::min(base.size(), std::size(m_record.szBasePath) - 1), m_record.szBasePath);
}

MapperSession::~MapperSession()
{
    Unload();
    RefHost_Reset();
    CSessionManager::SetCurrentUserPath(nullptr);
    CSiteManager::SetBasePath(nullptr);
}

bool MapperSession::Load(const std::vector<WideString>& modules, bool cacheProfile)
{
    Unload();
    if (InitMapper(&m_record) != 1 || m_record.pKeyMapManager == nullptr) {
        return false;
    }
    m_loaded = true;
    MapperCacheUserProfile(cacheProfile ? 1 : 0);
    UINT id = 0;
    for (const WideString& name : modules) {
        if (m_record.pKeyMapManager->RegisterModule(++id, nullptr, name.c_str(), name.c_str(), 0) != 1) {
            return false;
        }
    }
    m_record.pKeyMapManager->EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    return true;
}

void MapperSession::Unload()
{
    if (!m_loaded) {
        return;
    }
    UnregisterMapper(&m_record);
    RemoveMapper(&m_record);
    MapperCacheUserProfile(0);
    m_loaded = false;
}

int MapperSession::CountCommand(void* context, const WCHAR*, UINT, LONG, int, MSG*)
{
    ++static_cast<MapperSession*>(context)->m_fired;
    return 1;
}

}  // namespace kmbench
