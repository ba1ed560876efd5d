// Collects the reference host's trace lines while it lives. The store writes
// trace lines from whichever thread waits for a lock, so collecting is guarded.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "refhost/reference_host.h"

namespace kmtest {

class TraceCapture {
public:
    struct Line {
        UINT channel;
        UINT level;
        std::basic_string<WCHAR> text;
    };

    TraceCapture() { RefHost_SetTraceSink(&TraceCapture::Collect, this); }
    ~TraceCapture() { RefHost_SetTraceSink(nullptr, nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<Line> Lines() const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

private:
    static void Collect(void* context, UINT channel, UINT level, const WCHAR* text)
    {
        auto* self = static_cast<TraceCapture*>(context);
        const std::lock_guard<std::mutex> guard(self->m_mutex);
        self->m_lines.push_back({channel, level, text});
    }

    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}  // namespace kmtest
