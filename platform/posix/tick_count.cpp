#include "platform/win32.h"

#include <chrono>

extern "C" {

DWORD WINAPI GetTickCount(void)
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    // Keeping the low 32 bits gives Windows' wrap-around.
    return static_cast<DWORD>(milliseconds);
}

}  // extern "C"
