// A kmhost.dll that someone else left in a folder a program might search:
// the reference host's services, so that a program taking it starts as it
// would with the real one, plus a mark that it was loaded. On load it leaves
// "kmhost.dll.loaded" beside itself and ends the process with kPlantedExit.
#include "platform/win32.h"

namespace {

constexpr UINT kPlantedExit = 86;

void MarkLoaded(HINSTANCE self)
{
    WCHAR path[MAX_PATH + 16] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    lstrcatW(path, L".loaded");
    const HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE) {
        CloseHandle(mark);
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        MarkLoaded(self);
        TerminateProcess(GetCurrentProcess(), kPlantedExit);
    }
    return TRUE;
}
