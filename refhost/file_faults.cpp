#include "refhost/file_faults.h"

#include <mutex>

#include "refhost/reference_host.h"

namespace refhost {

namespace {

struct FaultHook {
    RefHostFileFaultHook function = nullptr;
    void* context = nullptr;
};

// A file call costs far more than this lock.
std::mutex g_mutex;
FaultHook g_hook;

FaultHook CurrentHook()
{
    const std::lock_guard<std::mutex> guard(g_mutex);
    return g_hook;
}

}  // namespace

bool FileCallGoesAhead(FileCall call, const WideString& path)
{
    const FaultHook hook = CurrentHook();
    // The hook is called without the lock, so that it may itself work with files.
    if (hook.function == nullptr || hook.function(hook.context, static_cast<RefHostFileCall>(call), path.c_str()) != FALSE) {
        return true;
    }
    SetLastError(call == FileCall::Read ? ERROR_READ_FAULT : ERROR_WRITE_FAULT);
    return false;
}

}  // namespace refhost

extern "C" void RefHost_SetFileFaultHook(RefHostFileFaultHook pfnHook, void* pContext)
{
    const std::lock_guard<std::mutex> guard(refhost::g_mutex);
    refhost::g_hook = refhost::FaultHook{pfnHook, pContext};
}
