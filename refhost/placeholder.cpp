#include "host/command_service.h"
