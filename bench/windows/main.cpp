// kmbench for Windows (run under Wine here): the key mapper's load, with
// the profile cache on and off, and its save of one key map, beside the
// system's own profile API on the same generated settings (its files
// settled, set an hour back), and the floor of one read and memchr pass. The Linux program has the full set with Google
// Benchmark; Debian ships that only as a Linux library, so this one times
// itself. Every load of the key mapper is checked against the generator; a
// wrong result makes the program exit with 1.
//
//   --sizes=10,100,1000,10000   module counts (default)
//   --quick                     sizes 10 and 100, each step run about once
//   --max-seconds=S             skip a load that would take longer (default 180)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/file_scan.h"
#include "bench/load_check.h"
#include "bench/mapper_session.h"
#include "bench/settings_generator.h"
#include "bench/size_options.h"
#include "bench/stored_command.h"
#include "bench/windows/profile_api_load.h"
#include "bench/windows/stopwatch.h"
#include "keyboard/key_map_manager.h"
#include "platform/win32.h"

namespace kmbench {

namespace {

struct Options : SizeOptions {
    double minSeconds = 0.5;
};

struct Results {
    std::map<std::string, double> seconds;  // by "what/N"
    std::vector<std::string> failures;
    std::vector<std::string> skipped;
    std::size_t checks = 0;  // results compared with the generator's
};

std::string Key(const char* what, std::size_t size) { return std::string(what) + "/" + std::to_string(size); }

void Report(Results& results, const char* what, std::size_t size, const Timing& timing)
{
    results.seconds[Key(what, size)] = timing.seconds;
    std::printf("  %-28s N=%-6zu %12.3f ms  (%zu runs)\n", what, size, timing.seconds * 1e3, timing.runs);
    std::fflush(stdout);
}

// Sets the file's creation and write times an hour back. Wine's profile API
// reads a file written moments ago on a slow path of its own, and the
// settings store compares a file changed within two seconds byte for byte;
// a host meets its settings long settled, and so they are measured.
bool BackDate(const std::filesystem::path& file)
{
    const HANDLE handle = CreateFileW(file.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 3600ULL * 10000000ULL;  // in 100-nanosecond steps
    const FILETIME earlier{time.LowPart, time.HighPart};
    const bool set = SetFileTime(handle, &earlier, &earlier, &earlier) != FALSE;
    CloseHandle(handle);
    return set;
}

// A load that can grow with the square of the size (the profile API, the
// key mapper without its cache) is skipped at the largest size when the
// size below, grown by that square, says it would run too long.
bool TooSlow(Results& results, const Options& options, const char* what, std::size_t index)
{
    if (index < 1 || index + 1 != options.sizes.size()) return false;
    const auto below = results.seconds.find(Key(what, options.sizes[index - 1]));
    if (below == results.seconds.end()) return false;
    const double growth = static_cast<double>(options.sizes[index]) / static_cast<double>(options.sizes[index - 1]);
    const double estimate = below->second * growth * growth;
    if (estimate <= options.maxSeconds) return false;
    char line[200];
    std::snprintf(line, sizeof line, "%s N=%zu skipped: estimated %.0f s (over --max-seconds=%.0f)", what,
                  options.sizes[index], estimate, options.maxSeconds);
    results.skipped.push_back(line);
    std::printf("  %s\n", line);
    return true;
}

void MeasureLoads(Results& results, const Options& options, std::size_t index, const std::filesystem::path& root)
{
    const std::size_t size = options.sizes[index];
    BenchFolder folder{root / ("N" + std::to_string(size))};
    const GeneratedSettings settings = GenerateSettings(folder, size, kDefaultSeed);
    const std::vector<WideString> modules = WideModuleNames(settings);
    std::vector<std::string> keyMaps;
    for (const ExpectedKeyMap& map : settings.modules) keyMaps.push_back(map.name);
    keyMaps.push_back(settings.topLayer.name);
    const std::size_t expected = CountLoadedAssignments(settings);

    const std::vector<std::filesystem::path> files = {folder.UserFile(), folder.FactoryFile()};
    for (const std::filesystem::path& file : files) {
        if (!BackDate(file)) {
            results.failures.push_back("cannot set back the times of " + file.string());
            return;
        }
    }
    Report(results, "read_memchr", size, TimeRuns(options.minSeconds, [&] { return ScanLines(files) > 0; }));

    if (!TooSlow(results, options, "profile_api", index)) {
        std::size_t loaded = 0;
        Report(results, "profile_api", size, TimeRuns(options.minSeconds, [&] {
                   loaded = LoadWithProfileApi(folder, keyMaps);
                   return true;
               }));
        ++results.checks;
        if (loaded != expected) {
            results.failures.push_back("profile API loaded " + std::to_string(loaded) + " assignments at N=" +
                                       std::to_string(size) + ", expected " + std::to_string(expected));
        }
    }

    for (const bool cache : {true, false}) {
        const char* what = cache ? "library_cache_on" : "library_cache_off";
        if (TooSlow(results, options, what, index)) continue;
        MapperSession session(folder);
        bool loaded = true;
        Report(results, what, size, TimeRuns(options.minSeconds, [&] { session.Unload(); }, [&] {
                   loaded = session.Load(modules, cache) && loaded;
                   return loaded;
               }));
        ++results.checks;
        const CheckResult check = loaded ? CheckLoaded(session.Keys(), settings) : CheckResult{false, 0, "refused"};
        if (!check.ok) {
            results.failures.push_back(std::string(what) + " N=" + std::to_string(size) + ": " + check.problem);
        }
    }
}

void MeasureSaves(Results& results, const Options& options, std::size_t size, const std::filesystem::path& root)
{
    BenchFolder folder{root / ("save" + std::to_string(size))};
    GeneratedSettings settings = GenerateSettings(folder, size, kDefaultSeed);
    ExpectedKeyMap& module = settings.modules.at(size / 2);
    const WideString name = Widen(module.name);
    const UINT key = module.tables[0].front().key;
    UINT command = 0x7000;
    {
        MapperSession session(folder);
        if (!session.Load(WideModuleNames(settings), true)) {
            ++results.checks;
            results.failures.push_back("a registration was refused before saving");
            return;
        }
        CKeyMapManager& keys = session.Keys();
        keys.SaveKeyMaps(name.c_str());
        Report(results, "save_library_one_changed", size, TimeRuns(options.minSeconds, [&] {
                   command ^= 1;
                   keys.SetKeyCode(name.c_str(), 0, nullptr, key, command);
                   keys.SaveKeyMaps(name.c_str());
                   return true;
               }));
        // Measured on a file that has settled, as a host meets a save that
        // changes nothing: for two seconds after a change the store compares
        // the file byte for byte on every look.
        Sleep(2100);
        Report(results, "save_library_unchanged", size, TimeRuns(options.minSeconds, [&] {
                   keys.SaveKeyMaps(name.c_str());
                   return true;
               }));
        const UINT onDisk = CommandOnDisk(folder.UserFile(), "KEYBOARD_" + module.name, key);
        keys.ReloadKeyMaps(name.c_str());
        ++results.checks;
        if (onDisk != command || keys.GetCmdFromVKeyCode(name.c_str(), 0, key, nullptr, 0) != command) {
            results.failures.push_back("the saved assignment did not reach the file or read back for " +
                                       module.name);
        }
    }
    // The peer writes the same sixteen values with the same one change.
    Report(results, "save_profile_api_one_changed", size, TimeRuns(options.minSeconds, [&] {
               command ^= 1;
               module.tables[0].front().cmd = command;
               return SaveWithProfileApi(folder, module);
           }));
}

void Ratio(const Results& results, const char* what, const std::string& a, const std::string& b, const char* target)
{
    const auto top = results.seconds.find(a);
    const auto bottom = results.seconds.find(b);
    if (top != results.seconds.end() && bottom != results.seconds.end() && bottom->second > 0) {
        std::printf("  %-60s %10.2fx   %s\n", what, top->second / bottom->second, target);
    } else {
        std::printf("  %-60s %10s    %s\n", what, "n/a", target);
    }
}

void PrintRatios(const Results& results, const Options& options, std::size_t saveSize)
{
    std::printf("\nRatios (what the reader compares; nothing here is asserted)\n");
    for (const std::size_t n : options.sizes) {
        std::printf(" load, N=%zu\n", n);
        Ratio(results, "profile API / cache off  (how much faster than the API)", Key("profile_api", n),
              Key("library_cache_off", n), "(target >= 10x at N=1000)");
        Ratio(results, "profile API / cache on", Key("profile_api", n), Key("library_cache_on", n), "");
        Ratio(results, "cache on / read+memchr", Key("library_cache_on", n), Key("read_memchr", n),
              "(target <= 10x at N=1000)");
    }
    std::printf(" load growth from N to 10*N (time ratio; 10x is linear)\n");
    for (std::size_t i = 0; i + 1 < options.sizes.size(); ++i) {
        const std::size_t n = options.sizes[i];
        if (options.sizes[i + 1] != n * 10) continue;
        for (const char* what : {"library_cache_on", "library_cache_off", "profile_api"}) {
            const std::string line = std::string(what) + " " + std::to_string(n) + " -> " + std::to_string(n * 10);
            Ratio(results, line.c_str(), Key(what, n * 10), Key(what, n), "");
        }
    }
    std::printf(" save of one key map, N=%zu\n", saveSize);
    Ratio(results, "profile API / library, one changed  (how much faster)",
          Key("save_profile_api_one_changed", saveSize),
          Key("save_library_one_changed", saveSize), "(target >= 10x)");
    for (const std::string& skip : results.skipped) std::printf(" %s\n", skip.c_str());
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            options.minSeconds = 0;  // and the quick sizes, below
        }
        if (!TakeSizeOption(arg, options)) {
            std::fprintf(stderr, "kmbench: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return CheckSizes(options);
}

}  // namespace

int Run(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kmbench-" + std::to_string(GetCurrentProcessId()));
    std::printf("kmbench (Windows): settings in %s\n", root.string().c_str());
    Results results;
    for (std::size_t i = 0; i < options.sizes.size(); ++i) {
        MeasureLoads(results, options, i, root);
    }
    const std::size_t saveSize =
        std::count(options.sizes.begin(), options.sizes.end(), 1000) ? 1000 : options.sizes.back();
    MeasureSaves(results, options, saveSize, root);
    PrintRatios(results, options, saveSize);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!results.failures.empty()) {
        std::printf("\nFAILED: %zu wrong result(s)\n", results.failures.size());
        for (const std::string& failure : results.failures) std::printf("  %s\n", failure.c_str());
    } else {
        std::printf("\nAll results checked against the generated settings.\n");
    }
    std::printf("checks: %zu passed, %zu failed, %zu skipped\n", results.checks - results.failures.size(),
                results.failures.size(), results.skipped.size());
    return results.failures.empty() ? 0 : 1;
}

}  // namespace kmbench

int main(int argc, char** argv) { return kmbench::Run(argc, argv); }
