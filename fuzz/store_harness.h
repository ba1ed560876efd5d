// The keyboard manager's editing and persistence against a small model of
// what its key maps should hold: the input is a sequence of registrations,
// assignments, removals, saves, reloads, factory restores and switches of
// the profile cache, over module and owner names that a settings file
// cannot easily hold ('[', ']', '=', line breaks, tabs, control characters,
// characters outside code page 1252, names of 99, 100 and 500 characters).
// After every step the manager's lookups match the model; what a save
// accepted reloads the same, through the cache and from the store; the hand
// written comments and foreign lines of the user's file survive every save;
// and no line of the file reads as a value that no key map wrote. Some saves
// and reloads meet a failure on disk that the input picks (an open, read,
// write, flush or rename that fails, or the process ending there): after a
// save every table loads as its old or its new self and the last error tells
// a table not saved; after a reload each table holds what the file holds or
// what it held, and a save then leaves the stored values of one it could not
// read. A removal entry (command 0 for a factory key) survives save and reload.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kmfuzz {

void RunStoreInput(const std::uint8_t* data, std::size_t size);

}  // namespace kmfuzz
