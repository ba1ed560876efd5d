// The host's main record, handed to the key mapper at start-up.
//
// The key mapper uses four slots, in this order: szBasePath (the installation's
// base folder, below which the all-users settings lie), pKeyMapManager,
// dwSettingsTick and pJogKeyMapManager. Everything around them belongs to the host.
#pragma once

#include "platform/win32.h"

class CKeyMapManager;
class CJogKeyMapManager;

constexpr DWORD KQMAIN_VERSION = 1;

struct tagKQMain {
    DWORD cbSize;                           // host: sizeof(tagKQMain)
    DWORD dwVersion;                        // host: KQMAIN_VERSION
    HWND hMainWnd;                          // host: main window, null for a windowless host
    HINSTANCE hHostInstance;                // host: the host program's module
    WCHAR szBasePath[260];                  // base folder of the installation
    WCHAR szProductName[100];               // host: display name of the host
    CKeyMapManager* pKeyMapManager;         // keyboard manager, owned by the key mapper
    DWORD dwHostFlags;                      // host: flags of its own
    DWORD dwSettingsTick;                   // tick of the last cached settings read, 0 when cleared
    CJogKeyMapManager* pJogKeyMapManager;   // jog manager, owned by the key mapper
    void* pHostData;                        // host: private data
};
