// The page that 'keymap render' writes: one self-contained HTML file (inline
// SVG and CSS, no script, nothing fetched) with one drawing per modifier
// combination of a key map, and the index page of --all-modules. The page's
// bytes depend on the key map alone: "\n" line ends, no path, date or build
// detail, nothing in hash order; text is UTF-8 and every outside text is
// escaped.
//
// Each physical key (each jog code of the grid) is one SVG element
//   <g class="key src-SOURCE" data-key=... data-code=... data-modifiers=...
//      data-source=... [data-command=...] [data-name=...] [data-owner=...]
//      [data-own-command=...]>
// with, in this order:
//   class             "key" and one of src-none, src-factory, src-user,
//                     src-removed, src-top-layer
//   data-key          the key's stable name: the tool's name of its code
//                     ("F5", "Space", ";", "Num7"; "Jog 0x01" in a jog grid),
//                     or for keys that share a code "LeftShift",
//                     "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",
//                     "RightAlt", "Enter", "NumEnter"; "LeftWin", "RightWin"
//   data-code         the key code, "0x20" (the jog code without its
//                     modifier bits)
//   data-modifiers    the combination: none, Shift, Ctrl, Alt, Ctrl+Shift,
//                     Shift+Alt, Ctrl+Alt, Ctrl+Shift+Alt
//   data-source       none, factory, user (the user's own, also where it
//                     replaces the factory's), removed (a factory key the
//                     user took away), top-layer (the top layer takes the
//                     key first in this module)
//   data-command      the command the key shows, "0x0101": the one it fires,
//                     or for a removed key the factory's that it no longer
//                     fires; absent for src-none
//   data-name         that command's name, where the settings name it
//   data-owner        the module whose command it is, for a layer's entry
//                     (a layer's page, or a key the top layer takes)
//   data-own-command  a key the top layer takes: the module's own
//                     assignment, which never fires
// and an SVG <title> with the whole text. Assignments of keys that the
// keyboard lacks (F13, media keys) follow the drawing as list items of class
// "off-board-key src-SOURCE" with the same data- attributes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tools/keymap/mapper_host.h"

namespace keymap_tool {

// Removed: a removal entry takes a factory key away; NewInFactory: the
// user's own list lacks a factory key that it was copied without.
enum class KeySource { None, Factory, User, Removed, NewInFactory, TopLayer };

// What one key shows under one combination.
struct DrawnKey {
    KeySource source = KeySource::None;
    UINT cmd = 0;
    std::string name;          // cmd's name, or empty
    std::string owner;         // a layer entry's owner module, else empty
    std::string ownerLayer;    // for TopLayer: the layer that takes the key
    UINT replacedCmd = 0;      // User: the factory's command it replaces, or 0
    UINT ownCmd = 0;           // TopLayer: the module's own command, or 0
    std::string ownName;
};

// One drawing: a modifier combination and what its keys show, by key code.
struct Board {
    UINT modifier;
    std::map<UINT, DrawnKey> keys;
    std::vector<UINT> otherJogCodes;  // jog: codes assigned in other key maps at this combination
};

struct Page {
    std::string keyMap;
    std::string title;
    Family family;
    bool layer;  // a global layer, whose entries name their owners
    std::vector<Board> boards;
};

std::string PageHtml(const Page& page);

struct IndexEntry {
    std::string keyMap;
    std::string title;
    std::string file;  // the page's file name beside the index
};

std::string IndexHtml(const std::vector<IndexEntry>& entries, Family family);

// The page's file name for a key map: the family, then the name with every
// character that some system's file names cannot hold as "_"
// ("keyboard-Timeline.html"); the family's prefix also keeps "CON" and "NUL"
// from naming Windows devices.
std::string PageFileName(Family family, const std::string& keyMap);

// The text with &, <, >, " and ' as character references.
std::string EscapeHtml(const std::string& text);

}  // namespace keymap_tool
