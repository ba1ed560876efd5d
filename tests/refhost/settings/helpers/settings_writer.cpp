// A second process using the all-users settings, for the tests of writers
// that run at the same time and of locks held by another program:
//
//   km_settings_writer BASE_FOLDER PREFIX COUNT
//
// writes the numbers 0 to COUNT-1 under the names PREFIX0, PREFIX1, ... into
// section "Shared";
//
//   km_settings_writer BASE_FOLDER --hold MILLISECONDS
//
// takes the lock with LockSettings, writes HELD=1 into "Shared" inside the
// hold (the sign that it holds the lock), waits, writes LATE=2 and ends the
// hold. The exit code is 0 when every call succeeded, 1 when one failed and 2
// for wrong arguments.
#include <string>

#include "host/settings_store.h"

namespace {

bool WriteNumber(const std::basic_string<WCHAR>& name, DWORD number)
{
    return CSiteManager::WriteSetting(SETTINGS_SCOPE_ALL_USERS, nullptr, TEXT("Shared"), name.c_str(),
                                      SETTINGS_KIND_NUMBER, &number, sizeof number) == 1;
}

int WriteCount(const std::basic_string<WCHAR>& prefix, int count)
{
    int failures = 0;
    for (int index = 0; index < count; ++index) {
        failures += !WriteNumber(prefix + std::to_wstring(index), static_cast<DWORD>(index));
    }
    return failures == 0 ? 0 : 1;
}

int Hold(DWORD milliseconds)
{
    if (CSiteManager::LockSettings(SETTINGS_SCOPE_ALL_USERS) != 1) {
        return 1;
    }
    bool done = WriteNumber(TEXT("HELD"), 1);
    Sleep(milliseconds);
    done = WriteNumber(TEXT("LATE"), 2) && done;
    CSiteManager::UnlockSettings(SETTINGS_SCOPE_ALL_USERS);
    return done ? 0 : 1;
}

}  // namespace

int wmain(int argc, WCHAR** argv)
{
    if (argc != 4) {
        return 2;
    }
    int number = 0;
    try {
        number = std::stoi(argv[3]);
    } catch (...) {
        return 2;
    }
    if (number < 0) {
        return 2;
    }
    CSiteManager::SetBasePath(argv[1]);
    const std::basic_string<WCHAR> mode = argv[2];
    return mode == TEXT("--hold") ? Hold(static_cast<DWORD>(number)) : WriteCount(mode, number);
}
