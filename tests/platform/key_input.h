// Single key events through SendInput and the key state they leave, for the
// tests of the key state itself.
#pragma once

#include "platform/win32.h"

namespace kmtest {

inline INPUT KeyInput(WORD vk, WORD scan, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

// The number of events the system took: 1, or 0 when it refused the key.
inline UINT SendKeyInput(WORD vk, DWORD flags)
{
    INPUT input = KeyInput(vk, 0, flags);
    return SendInput(1, &input, sizeof(INPUT));
}

// The most significant bit of the asynchronous state: held now.
inline bool IsKeyDown(int vk)
{
    return GetAsyncKeyState(vk) < 0;
}

}  // namespace kmtest
