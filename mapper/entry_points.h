// How the host starts and stops the key mapper. Each function takes the
// host's main record; the host binds them by their plain names.
//
// The expected order: InitMapper once after loading the library, any number
// of manager calls through the record's two slots, UnregisterMapper whenever
// all keyboard registrations are to go, RemoveMapper once before unloading.
// InitMapper may be called again after RemoveMapper.
#pragma once

#include "host/host_record.h"
#include "keymapper_export.h"

extern "C" {

// Keeps the record as the library's host record (also a null one), creates
// the keyboard manager and the jog manager and stores them in pKeyMapManager
// and pJogKeyMapManager, without looking at what the slots held; a manager
// that cannot be created leaves its slot null. 1, or 0 for a null record.
KEYMAPPER_API int InitMapper(tagKQMain* pMain);

// Empties and destroys both managers, nulls both slots and clears the
// settings cache. 1, or 0 (doing nothing) when the keyboard slot is empty or
// the record is null.
KEYMAPPER_API int RemoveMapper(tagKQMain* pMain);

// Empties the keyboard manager, which stays in its slot; the jog manager is
// not touched. 1, or 0 when the keyboard slot is empty or the record is null.
KEYMAPPER_API int UnregisterMapper(tagKQMain* pMain);

}  // extern "C"
