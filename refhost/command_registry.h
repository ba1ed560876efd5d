// The reference host's command registry: the installed command handler, the
// checked state of each module's commands and the module that has the focus.
#pragma once

#include <mutex>
#include <set>
#include <utility>

#include "refhost/reference_host.h"
#include "refhost/wide_string.h"

namespace refhost {

class CommandRegistry {
public:
    // The one registry of the process.
    static CommandRegistry& Instance();

    void SetHandler(RefHostCommandHandler handler, void* context);
    void SetChecked(const WideString& module, UINT command, bool checked);
    bool IsChecked(const WideString& module, UINT command) const;

    // Calls the handler with the arguments as given; 0 when none is installed.
    // The handler runs without the registry's lock, so it may call back in.
    int Fire(const WideString& module, UINT command, LONG toggle, int reserved, MSG* msg) const;

    void SetFocus(const WideString& module);
    WideString Focus() const;

    void Reset();

private:
    mutable std::mutex m_mutex;
    RefHostCommandHandler m_handler = nullptr;
    void* m_handlerContext = nullptr;
    std::set<std::pair<WideString, UINT>> m_checked;
    WideString m_focus;
};

}  // namespace refhost
