// The benchmark as a host of the key mapper: the host record, the reference
// host's settings store and session pointed at one benchmark folder, and the
// command service counting what fires. Load() starts the key mapper and
// registers every module, which loads each key map; Unload() stops it again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/settings_generator.h"
#include "host/host_record.h"
#include "platform/win32.h"

class CKeyMapManager;

namespace kmbench {

using WideString = std::basic_string<WCHAR>;

// Wide text of ASCII names.
WideString Widen(const std::string& text);

class MapperSession {
public:
    // Points the host's services at the folder; the key mapper is not started.
    explicit MapperSession(const BenchFolder& folder);
    ~MapperSession();
    MapperSession(const MapperSession&) = delete;
    MapperSession& operator=(const MapperSession&) = delete;

    // InitMapper, the profile cache switched as asked, every module
    // registered in order (each loads its key map, the first also the top
    // layer) and the top layer enabled. False when any step is refused.
    bool Load(const std::vector<WideString>& modules, bool cacheProfile);
    // Unregisters everything and removes the managers; nothing when not loaded.
    void Unload();

    CKeyMapManager& Keys() { return *m_record.pKeyMapManager; }
    std::size_t Fired() const { return m_fired; }

private:
    static int CountCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int reserved, MSG* message);

    tagKQMain m_record{};
    bool m_loaded = false;
    std::size_t m_fired = 0;
};

// The module names of generated settings as the key mapper takes them.
std::vector<WideString> WideModuleNames(const GeneratedSettings& settings);

}  // namespace kmbench
