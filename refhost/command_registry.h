// The reference host's command registry: the installed command handler, the
// checked state of each module's commands and the module that has the focus.
// Firing, the checked-state query and the focus query copy no name and
// allocate nothing: they run for every key that fires.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <string_view>

#include "refhost/reference_host.h"
#include "refhost/wide_string.h"

namespace refhost {

class CommandRegistry {
public:
    // The one registry of the process.
    static CommandRegistry& Instance();

    using WideView = std::basic_string_view<WCHAR>;

    void SetHandler(RefHostCommandHandler handler, void* context);
    void SetChecked(WideView module, UINT command, bool checked);
    bool IsChecked(WideView module, UINT command) const;

    // Calls the handler with the arguments as given (module terminated); 0
    // when none is installed. Takes no lock: the handler may call back in,
    // and another thread may install a handler meanwhile.
    int Fire(const WCHAR* module, UINT command, LONG toggle, int reserved, MSG* msg) const;

    void SetFocus(WideView module);
    // Copies the focused module's name into buffer (capacity characters, not
    // 0), cut to fit and terminated; its length.
    std::size_t CopyFocus(WCHAR* buffer, std::size_t capacity) const;

    void Reset();

private:
    struct CheckedCommand {
        WideString module;
        UINT command;
    };
    struct CheckedProbe {
        WideView module;
        UINT command;
    };
    // Orders stored commands and probes alike, so that a query looks up
    // by the caller's own text.
    struct CheckedOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept
        {
            return a.command != b.command ? a.command < b.command : WideView(a.module) < WideView(b.module);
        }
    };

    // The handler and its context as one pair. Every fired key reads it:
    // readers take no lock but retry while a change is under way, which
    // m_handlerVersion tells (odd during a change, which m_mutex serialises).
    struct Binding {
        RefHostCommandHandler handler;
        void* context;
    };
    Binding ReadBinding() const noexcept;
    void WriteBinding(Binding binding) noexcept;

    mutable std::mutex m_mutex;
    std::atomic<unsigned> m_handlerVersion{0};
    std::atomic<RefHostCommandHandler> m_handler{nullptr};
    std::atomic<void*> m_handlerContext{nullptr};
    std::set<CheckedCommand, CheckedOrder> m_checked;
    // Whether any command is checked, readable without the lock: most hosts
    // check few commands, and every fired key asks.
    std::atomic<bool> m_anyChecked{false};
    WideString m_focus;
};

}  // namespace refhost
