// The host around every harness: a current user and an installation base
// whose settings files live in memory (memory_files.h), the host record as the
// library's g_pMain, and a keyboard manager. StartInput brings all of it back
// to the same state before each input, so that inputs do not depend on each
// other and a saved input replays alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fuzz/memory_files.h"
#include "host/host_record.h"
#include "keyboard/key_map_manager.h"
#include "platform/win32.h"

namespace kmfuzz {

constexpr DWORD kUserScope = 2;
constexpr DWORD kAllUsersScope = 1;

// The settings file of a scope (1 all users, 2 current user), as the store and
// the profile cache both name it.
WidePath SettingsFileOf(DWORD scope);

// Sets the file's bytes; nothing removes it.
void SetSettingsFile(DWORD scope, std::optional<std::string_view> bytes);
std::optional<std::string> SettingsFileBytes(DWORD scope);

// Before each input: the profile cache off and empty, no settings files, no
// keyboard key maps, no trace sink or command handler.
void StartInput();

// After each input: no key maps, files or cached copies left, so that a run
// holds no memory of one input into the next.
void FinishInput();

tagKQMain& HostRecord();
CKeyMapManager& KeyboardManager();

}  // namespace kmfuzz
