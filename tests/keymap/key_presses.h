// Modifier keys pressed the way a user presses them, through SendInput, so
// that the system's own key state (Wine's on Windows builds) answers
// GetAsyncKeyState and, for a thread that has read no input, GetKeyState.
// Every key pressed is released again.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/win32.h"

namespace kmtest {

class KeyPresses {
public:
    KeyPresses() = default;
    ~KeyPresses() { ReleaseAll(); }
    KeyPresses(const KeyPresses&) = delete;
    KeyPresses& operator=(const KeyPresses&) = delete;

    // Presses the keys in turn and holds them; false when the system refused one.
    bool Press(const std::vector<WORD>& keys)
    {
        for (const WORD key : keys) {
            if (!SendKey(key, true)) {
                return false;
            }
            m_held.push_back(key);
        }
        return true;
    }

    // Releases the held keys, last pressed first.
    void ReleaseAll()
    {
        while (!m_held.empty()) {
            SendKey(m_held.back(), false);
            m_held.pop_back();
        }
    }

    // Releases every Shift, Ctrl and Alt key, whatever is held.
    static void ReleaseModifierKeys()
    {
        for (const WORD key : std::initializer_list<WORD>{VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU,
                                                          VK_RMENU}) {
            SendKey(key, false);
        }
    }

private:
    // The right Ctrl and Alt keys are extended keys on a real keyboard.
    static bool IsExtendedKey(WORD key) { return key == VK_RCONTROL || key == VK_RMENU; }

    static bool SendKey(WORD key, bool down)
    {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = (down ? 0u : static_cast<DWORD>(KEYEVENTF_KEYUP)) |
                           (IsExtendedKey(key) ? static_cast<DWORD>(KEYEVENTF_EXTENDEDKEY) : 0u);
        return SendInput(1, &input, static_cast<int>(sizeof(INPUT))) == 1;
    }

    std::vector<WORD> m_held;
};

}  // namespace kmtest
