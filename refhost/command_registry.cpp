#include "refhost/command_registry.h"

#include <algorithm>

namespace refhost {

CommandRegistry& CommandRegistry::Instance()
{
    static CommandRegistry registry;
    return registry;
}

// A sequence lock over two atomics: a reader that saw the same even version
// before and after its reads has a handler and context set together.
CommandRegistry::Binding CommandRegistry::ReadBinding() const noexcept
{
    for (;;) {
        const unsigned before = m_handlerVersion.load(std::memory_order_acquire);
        const Binding binding{m_handler.load(std::memory_order_relaxed),
                              m_handlerContext.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && m_handlerVersion.load(std::memory_order_relaxed) == before) {
            return binding;
        }
    }
}

// Called with m_mutex held, so that writers do not interleave.
void CommandRegistry::WriteBinding(Binding binding) noexcept
{
    const unsigned version = m_handlerVersion.load(std::memory_order_relaxed);
    m_handlerVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_handler.store(binding.handler, std::memory_order_relaxed);
    m_handlerContext.store(binding.context, std::memory_order_relaxed);
    m_handlerVersion.store(version + 2, std::memory_order_release);
}

void CommandRegistry::SetHandler(RefHostCommandHandler handler, void* context)
{
    const std::lock_guard lock(m_mutex);
    WriteBinding(Binding{handler, context});
}

void CommandRegistry::SetChecked(WideView module, UINT command, bool checked)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_checked.find(CheckedProbe{module, command});
    if (checked && found == m_checked.end()) {
        m_checked.insert(CheckedCommand{WideString(module), command});
    } else if (!checked && found != m_checked.end()) {
        m_checked.erase(found);
    }
    // Stored with the mutex still held, so a concurrent change cannot leave the flag disagreeing
    // with the set.
    m_anyChecked.store(!m_checked.empty());
}

bool CommandRegistry::IsChecked(WideView module, UINT command) const
{
    if (!m_anyChecked.load()) {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    return m_checked.find(CheckedProbe{module, command}) != m_checked.end();
}

int CommandRegistry::Fire(const WCHAR* module, UINT command, LONG toggle, int reserved, MSG* msg) const
{
    const Binding binding = ReadBinding();
    return binding.handler ? binding.handler(binding.context, module, command, toggle, reserved, msg) : 0;
}

void CommandRegistry::SetFocus(WideView module)
{
    WideString focus(module);  // allocated before the lock is taken
    const std::lock_guard lock(m_mutex);
    m_focus.swap(focus);
}

std::size_t CommandRegistry::CopyFocus(WCHAR* buffer, std::size_t capacity) const
{
    const std::lock_guard lock(m_mutex);
    // Leaves room for the terminator: capacity 4 cuts a six-character name to 3. Capacity 0 would
    // wrap around here, so callers must exclude it.
    const std::size_t length = std::min(m_focus.size(), capacity - 1);
    std::copy_n(m_focus.begin(), length, buffer);
    buffer[length] = 0;
    return length;
}

void CommandRegistry::Reset()
{
    const std::lock_guard lock(m_mutex);
    WriteBinding(Binding{nullptr, nullptr});
    m_checked.clear();
    m_anyChecked.store(false);
    m_focus.clear();
}

}  // namespace refhost
