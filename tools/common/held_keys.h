// Keyboard keys held the way a user holds them, through SendInput, so that
// the system's key state answers the key mapper's reads of it.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace kmtools {

class HeldKeys {
public:
    // Presses the keys in turn; false from Pressed() when the system refused one.
    explicit HeldKeys(const std::vector<WORD>& keys);
    // Releases the held keys, last pressed first.
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    bool Pressed() const { return m_pressed; }

private:
    std::vector<WORD> m_held;
    bool m_pressed = true;
};

}  // namespace kmtools
