/*
 * Keeps the command handler, the checked commands and the focused module's name for the whole
 * process. One mutex guards them, and an atomic flag mirrors whether any command is checked.
 * Setters and Reset change this state; firing and queries read it.
 */
#include "refhost/command_registry.h"

#include <algorithm>

namespace refhost {

CommandRegistry& CommandRegistry::Instance()
{
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::SetHandler(RefHostCommandHandler handler, void* context)
{
    const std::lock_guard lock(m_mutex);
    m_handler = handler;
    m_handlerContext = context;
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
    RefHostCommandHandler handler = nullptr;
    void* context = nullptr;
    {
        // Copied together, so the handler always gets its own context. A call past this block can
        // still run the old pair after SetHandler or Reset returns.
        const std::lock_guard lock(m_mutex);
        handler = m_handler;
        context = m_handlerContext;
    }
    return handler ? handler(context, module, command, toggle, reserved, msg) : 0;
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
    m_handler = nullptr;
    m_handlerContext = nullptr;
    m_checked.clear();
    m_anyChecked.store(false);
    m_focus.clear();
}

}  // namespace refhost
