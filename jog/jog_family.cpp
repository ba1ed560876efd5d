#include "jog/jog_family.h"

// Constant-initialised, so it is empty before any code of the library runs.
constinit CKeyMapList s_JogKeyMapList;
