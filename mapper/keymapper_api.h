// Export macro of the key mapper. Only the entry points and the two manager
// classes carry it; everything else stays inside the library. Unit tests that
// link the library's sources statically define KEYMAPPER_STATIC.
#pragma once

#include "platform/export.h"

#if defined(KEYMAPPER_STATIC)
#  define KEYMAPPER_API
#elif defined(KEYMAPPER_BUILD)
#  define KEYMAPPER_API KM_SYMBOL_EXPORT
#else
#  define KEYMAPPER_API KM_SYMBOL_IMPORT
#endif
