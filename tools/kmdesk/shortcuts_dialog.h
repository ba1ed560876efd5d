// The "Keyboard Shortcuts" dialog of the desktop host: the key maps of both
// managers in the key mapper's order, a key map's assignments per modifier
// combination marked as the factory's or the user's, capture of a new key,
// set, remove, restore one key map's factory assignments, and save.
//
// It works on the host's own manager objects, so that every change is in
// effect in the main window at once; Save writes the key maps changed since
// the last save to the user's settings and logs "saved". Remove of a key the
// factory assigns leaves a removal entry in its place, listed as "removed",
// so that the factory's key stays off after a save. Save refuses ("save
// refused") while the host holds key maps loaded from unreadable settings,
// and tells a save that failed ("save failed"), whose changes then wait for
// the next Save.
//
// Keys (all in the dialog): Alt+Y key maps, Alt+M modifier combination,
// Alt+A assignments, Alt+K key, Alt+P press the new key (the next key pressed
// is taken with the modifiers held; a jog key map takes the next jog key; Esc
// cancels), Alt+C command (hexadecimal "0x0205" or decimal), Alt+O owner
// (layers only), Alt+S set, Alt+R remove, Alt+F restore factory, Alt+V save,
// Esc close.
#pragma once

#include "platform/win32.h"

namespace kmdesk {

class DeskHost;

// Shows the dialog modally over owner until it is closed.
void ShowShortcutsDialog(HWND owner, DeskHost& host);

}  // namespace kmdesk
