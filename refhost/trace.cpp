// The host's trace function and the reference host's control of its sink.
#include <cstdarg>
#include <mutex>

#include "host/utility_library.h"
#include "refhost/boundary.h"
#include "refhost/reference_host.h"
#include "refhost/wide_format.h"

namespace refhost {
namespace {

struct TraceSink {
    RefHostTraceSink function = nullptr;
    void* context = nullptr;
};

class TraceSinkSlot {
public:
    static TraceSinkSlot& Instance()
    {
        static TraceSinkSlot slot;
        return slot;
    }
    void Set(TraceSink sink)
    {
        const std::lock_guard lock(m_mutex);
        m_sink = sink;
    }
    TraceSink Get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sink;
    }

private:
    mutable std::mutex m_mutex;
    TraceSink m_sink;
};

}  // namespace
}  // namespace refhost

extern "C" {

void wPrintf(UINT nChannel, UINT nLevel, const WCHAR* pszFormat, ...)
{
    std::va_list arguments;
    va_start(arguments, pszFormat);
    refhost::CallGuarded([&] {
        // The sink is called without the lock held, so that it may trace itself.
        const refhost::TraceSink sink = refhost::TraceSinkSlot::Instance().Get();
        if (sink.function && pszFormat) {
            const refhost::WideString line = refhost::FormatWide(pszFormat, arguments);
            sink.function(sink.context, nChannel, nLevel, line.c_str());
        }
    });
    va_end(arguments);
}

void RefHost_SetTraceSink(RefHostTraceSink pfnSink, void* pContext)
{
    refhost::CallGuarded([&] { refhost::TraceSinkSlot::Instance().Set({pfnSink, pContext}); });
}

}  // extern "C"
