// A second process writing the all-users settings, for the tests of writers
// that run at the same time:
//
//   km_settings_writer BASE_FOLDER PREFIX COUNT
//
// writes the numbers 0 to COUNT-1 under the names PREFIX0, PREFIX1, ... into
// section "Shared". The exit code is 0 when every write succeeded, 1 when one
// failed and 2 for wrong arguments.
#include <string>

#include "host/settings_store.h"

int wmain(int argc, WCHAR** argv)
{
    if (argc != 4) {
        return 2;
    }
    const std::basic_string<WCHAR> prefix = argv[2];
    int count = 0;
    try {
        count = std::stoi(argv[3]);
    } catch (...) {
        return 2;
    }
    CSiteManager::SetBasePath(argv[1]);
    int failures = 0;
    for (int index = 0; index < count; ++index) {
        const std::basic_string<WCHAR> name = prefix + std::to_wstring(index);
        const auto number = static_cast<DWORD>(index);
        failures += CSiteManager::WriteSetting(SETTINGS_SCOPE_ALL_USERS, nullptr, TEXT("Shared"), name.c_str(),
                                               SETTINGS_KIND_NUMBER, &number, sizeof number) != 1;
    }
    return failures == 0 ? 0 : 1;
}
