// The steps of the demonstration around the key script: binding the library,
// starting the key mapper, registering modules, editing and saving one
// assignment, and stopping. Each prints a header and what it saw, and gives
// false when the key mapper did not answer as a host expects.
#pragma once

#include "host/host_record.h"
#include "keyboard/base_key_map_manager.h"
#include "tools/kmdemo/demo_host.h"
#include "tools/common/library_loader.h"
#include "tools/common/mapper_api.h"

namespace kmdemo {

// A numbered header for the next step.
void PrintHeader(const char* title);

bool BindLibrary(const kmtools::LoadedLibrary& library, kmtools::MapperApi& api);

// InitMapper, and both managers in the record.
bool StartMapper(const kmtools::MapperApi& api, tagKQMain& record);

// Timeline, Mixer and Browser on the keyboard, Timeline and Mixer on the jog,
// loaded with the profile cache on; then both top layers switched on.
bool RegisterModules(const kmtools::MapperApi& api, tagKQMain& record, CBaseKeyMapManager& keyboard,
                     CBaseKeyMapManager& jog);

// Assigns F5 in Browser, saves Browser's key map, shows the user's section and reloads it.
bool EditAndSave(DemoHost& host, CBaseKeyMapManager& keyboard);

// UnregisterMapper (the jog keeps its key maps), then RemoveMapper twice.
bool StopMapper(const kmtools::MapperApi& api, tagKQMain& record);

}  // namespace kmdemo
