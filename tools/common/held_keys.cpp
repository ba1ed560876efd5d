/*
 * Sends one SendInput event per key and records the accepted ones, so destruction releases exactly
 * those.
 */
#include "tools/common/held_keys.h"

namespace kmtools {

namespace {

bool SendKey(WORD key, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0u : static_cast<DWORD>(KEYEVENTF_KEYUP);
    return SendInput(1, &input, static_cast<int>(sizeof(INPUT))) == 1;
}

}  // namespace

HeldKeys::HeldKeys(const std::vector<WORD>& keys)
{
    for (const WORD key : keys) {
        if (!SendKey(key, true)) {
            m_pressed = false;
            return;
        }
        // Recorded only once the press succeeded: when a later key is refused, the destructor
        // still releases the earlier ones.
        m_held.push_back(key);
    }
}

HeldKeys::~HeldKeys()
{
    while (!m_held.empty()) {
        SendKey(m_held.back(), false);
        m_held.pop_back();
    }
}

}  // namespace kmtools
