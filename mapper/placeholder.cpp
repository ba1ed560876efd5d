/*
 * Exports one function, which takes nothing and always answers 1.
 */
#include "mapper/keymapper_api.h"
KEYMAPPER_API int KmPlaceholder() { return 1; }
