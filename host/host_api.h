// Export macro of the host's service library. The key mapper imports every
// host service by name from that library; a real host ships its own library
// with the same exports in place of the reference host. Unit tests that link
// the reference host's sources statically define KMHOST_STATIC.
#pragma once

#include "platform/export.h"

#if defined(KMHOST_STATIC)
#  define KMHOST_API
#elif defined(KMHOST_BUILD)
#  define KMHOST_API KM_SYMBOL_EXPORT
#else
#  define KMHOST_API KM_SYMBOL_IMPORT
#endif
