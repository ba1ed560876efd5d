// km_generate_settings FOLDER MODULES [USER]: lays out a settings folder of
// MODULES generated modules for user USER (default "user"), to time the tool
// on settings at scale. About 31000 modules make 100 MB.
#include <cstdio>
#include <exception>
#include <string>

#include "tests/tools/generated_settings.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: km_generate_settings FOLDER MODULES [USER]\n");
        return 2;
    }
    try {
        const kmtest::GeneratedSettings settings =
            kmtest::WriteGeneratedSettings(argv[1], argc == 4 ? argv[3] : "user", std::stoi(argv[2]));
        std::size_t assignments = 0;
        for (const auto* family : {&settings.keyboard, &settings.jog}) {
            for (const kmtest::GeneratedKeyMap& keyMap : *family) {
                assignments += keyMap.loaded.size();
            }
        }
        const std::string summary = std::to_string(settings.keyboard.size()) + " keyboard and " +
                                    std::to_string(settings.jog.size()) + " jog key maps with " +
                                    std::to_string(assignments) + " assignments in " +
                                    std::to_string(settings.bytes) + " bytes";
        std::printf("%s\n", summary.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "km_generate_settings: %s\n", failure.what());
        return 1;
    }
    return 0;
}
