#include "refhost/command_registry.h"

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

void CommandRegistry::SetChecked(const WideString& module, UINT command, bool checked)
{
    const std::lock_guard lock(m_mutex);
    if (checked) {
        m_checked.emplace(module, command);
    } else {
        m_checked.erase({module, command});
    }
}

bool CommandRegistry::IsChecked(const WideString& module, UINT command) const
{
    const std::lock_guard lock(m_mutex);
    return m_checked.contains({module, command});
}

int CommandRegistry::Fire(const WideString& module, UINT command, LONG toggle, int reserved,
                          MSG* msg) const
{
    RefHostCommandHandler handler = nullptr;
    void* context = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        handler = m_handler;
        context = m_handlerContext;
    }
    return handler ? handler(context, module.c_str(), command, toggle, reserved, msg) : 0;
}

void CommandRegistry::SetFocus(const WideString& module)
{
    const std::lock_guard lock(m_mutex);
    m_focus = module;
}

WideString CommandRegistry::Focus() const
{
    const std::lock_guard lock(m_mutex);
    return m_focus;
}

void CommandRegistry::Reset()
{
    const std::lock_guard lock(m_mutex);
    m_handler = nullptr;
    m_handlerContext = nullptr;
    m_checked.clear();
    m_focus.clear();
}

}  // namespace refhost
