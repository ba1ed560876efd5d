// kmbench: the key mapper measured at scale on generated settings, beside
// the peers that a host would pick instead, with the ratios between them
// printed at the end. Every measurement of the key mapper is checked against
// what the generator wrote; a wrong result makes the program exit with 1.
//
// Own options (before Google Benchmark's --benchmark_* options):
//   --sizes=10,100,1000,10000   module counts to load (default)
//   --quick                     sizes 10 and 100: one short pass of everything
//   --max-seconds=S             skip the cache-off load of the largest size when
//                               it would take longer than S seconds (default 180)
//   --folder=DIR                where to write the settings (default: a new
//                               temporary folder, removed at the end)
//   --seed=N                    the generator's seed
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/file_scan.h"
#include "bench/load_check.h"
#include "bench/mapper_session.h"
#include "bench/posix/allocation_count.h"
#include "bench/posix/file_activity.h"
#include "bench/posix/inih_load.h"
#include "bench/posix/recorded_runs.h"
#include "bench/posix/tool_runs.h"
#include "bench/settings_generator.h"
#include "bench/size_options.h"
#include "bench/stored_command.h"
#include "keyboard/key_map_manager.h"
#include "refhost/reference_host.h"

namespace kmbench {

namespace {

constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN

struct Options : SizeOptions {
    std::filesystem::path folder;
    std::uint64_t seed = kDefaultSeed;
};

struct SizeCase {
    BenchFolder folder;
    GeneratedSettings settings;
    std::vector<WideString> modules;
    std::vector<std::string> keyMapNames;  // modules and the top layer
    std::size_t expectedAssignments = 0;
};

// A folder for the tool's commands: the generated settings and, for every
// 50th module, a user's section that names it with a letter too many, which
// check reports with that module as the closest name.
struct ToolCase {
    BenchFolder folder;
    std::size_t modules = 0;
    std::vector<std::string> strays;  // the misspelt names, in the file's order
};

// Everything the benchmarks share; they run one after the other.
struct Context {
    Options options;
    std::map<std::size_t, SizeCase> cases;
    std::map<std::size_t, ToolCase> toolCases;
    std::size_t scaleSize = 0;  // module count of the dispatch and save benchmarks
    SizeCase saveCase;          // a copy of that size that the saves may change
    RecordingReporter reporter;
    std::vector<std::string> failures;
    std::vector<std::string> skipped;
};

Context* g_context = nullptr;

void Fail(benchmark::State& state, const std::string& what)
{
    g_context->failures.push_back(what);
    state.SkipWithError(what.c_str());
}

SizeCase MakeCase(const std::filesystem::path& base, std::size_t modules, std::uint64_t seed)
{
    SizeCase made;
    made.folder.base = base;
    made.settings = GenerateSettings(made.folder, modules, seed);
    made.modules = WideModuleNames(made.settings);
    for (const ExpectedKeyMap& map : made.settings.modules) made.keyMapNames.push_back(map.name);
    made.keyMapNames.push_back(made.settings.topLayer.name);
    made.expectedAssignments = CountLoadedAssignments(made.settings);
    return made;
}

ToolCase MakeToolCase(const std::filesystem::path& base, std::size_t modules, std::uint64_t seed)
{
    ToolCase made;
    made.folder.base = base;
    made.modules = modules;
    GenerateSettings(made.folder, modules, seed);
    std::ofstream user(made.folder.UserFile(), std::ios::binary | std::ios::app);
    for (std::size_t index = 0; index < modules; index += 50) {
        made.strays.push_back(ModuleName(index) + "x");
        user << "\r\n[KEYBOARD_" << made.strays.back() << "]\r\nNONE_DW=0\r\n";
    }
    return made;
}

std::string Name(const char* family, const char* variant, std::size_t size)
{
    return std::string(family) + "/" + variant + "/" + std::to_string(size);
}

// ---- loading ------------------------------------------------------------

void LoadFloor(benchmark::State& state, const SizeCase& size)
{
    const std::vector<std::filesystem::path> files = {size.folder.UserFile(), size.folder.FactoryFile()};
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = ScanLines(files);
        benchmark::DoNotOptimize(lines);
    }
    if (lines == 0) Fail(state, "read+memchr found no lines");
}

void LoadInih(benchmark::State& state, const SizeCase& size)
{
    InihLoad load;
    for (auto _ : state) {
        load = LoadWithInih(size.folder, size.keyMapNames);
        benchmark::DoNotOptimize(load);
    }
    if (!load.parsed || load.assignments != size.expectedAssignments) {
        Fail(state, "inih loaded " + std::to_string(load.assignments) + " assignments, expected " +
                        std::to_string(size.expectedAssignments));
    }
}

// The cache-off load can grow with the square of the size; at the largest
// size it is skipped when the size below, grown by that square, says it
// would run longer than allowed.
bool TooSlowToLoad(benchmark::State& state, const SizeCase& size, std::size_t index)
{
    const std::vector<std::size_t>& sizes = g_context->options.sizes;
    if (index + 1 != sizes.size() || index < 1) {
        return false;
    }
    const auto below = g_context->reporter.Find(Name("load", "cache_off", sizes[index - 1]));
    if (!below) {
        return false;
    }
    const double growth = static_cast<double>(sizes[index]) / static_cast<double>(sizes[index - 1]);
    const double estimate = below->seconds * growth * growth;
    if (estimate <= g_context->options.maxSeconds) {
        return false;
    }
    char why[200];
    std::snprintf(why, sizeof why, "skipped: estimated %.0f s for N=%zu (over --max-seconds=%.0f)", estimate,
                  size.modules.size(), g_context->options.maxSeconds);
    g_context->skipped.push_back(Name("load", "cache_off", size.modules.size()) + " " + why);
    state.SkipWithError(why);
    return true;
}

void LoadLibrary(benchmark::State& state, const SizeCase& size, bool cache, std::size_t index)
{
    if (!cache && TooSlowToLoad(state, size, index)) {
        for (auto _ : state) {
        }
        return;
    }
    MapperSession session(size.folder);
    bool loaded = true;
    const AllocationCounts before = CountedAllocations();
    for (auto _ : state) {
        state.PauseTiming();
        session.Unload();
        state.ResumeTiming();
        // The host's settings store is not told apart here: its reads count
        // with the key mapper's.
        const CallScope library(CallSide::Library);
        loaded = session.Load(size.modules, cache) && loaded;
    }
    const AllocationCounts after = CountedAllocations();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(after.library - before.library),
                                                  benchmark::Counter::kAvgIterations);
    // What the last round loaded is still there: check it.
    if (!loaded) {
        Fail(state, "a registration was refused");
        return;
    }
    const CheckResult check = CheckLoaded(session.Keys(), size.settings);
    if (!check.ok) {
        Fail(state, "wrong key map after loading N=" + std::to_string(size.modules.size()) + ": " + check.problem);
    }
    state.counters["checked_lookups"] = static_cast<double>(check.probes);
}

// ---- the tool's whole-file commands ----------------------------------------

// What the run printed is what the folder holds: list names every key map;
// check reports each misspelt section once, with its module as the closest
// name, and the factory's modules in the first such finding only. (The
// generator writes counts above 9 in decimal, which check reports too.)
std::string ToolResultProblem(const ToolCase& size, bool check, const ToolRun& run)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = std::min(run.out.find('\n', at), run.out.size());
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    if (!check) {
        return run.status == 0 && lines.size() > size.modules ? ""
                   : "list gave status " + std::to_string(run.status) + " and " + std::to_string(lines.size()) +
                         " lines";
    }
    std::vector<std::string> unknown;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(unknown),
                 [](const std::string& line) { return line.find("] names no module of") != std::string::npos; });
    if (run.status != 1 || unknown.size() != size.strays.size()) {
        return "check gave status " + std::to_string(run.status) + " and " + std::to_string(unknown.size()) +
               " unknown sections, expected 1 and " + std::to_string(size.strays.size());
    }
    const std::string lastModule = ModuleName(size.modules - 1);
    for (std::size_t row = 0; row < unknown.size(); ++row) {
        const std::string& stray = size.strays[row];
        const bool lists = unknown[row].find(lastModule) != std::string::npos;
        if (unknown[row].find("[KEYBOARD_" + stray + "]") == std::string::npos ||
            unknown[row].find("did you mean '" + stray.substr(0, stray.size() - 1) + "'?") == std::string::npos ||
            lists != (row == 0)) {
            return "check's unknown section " + std::to_string(row + 1) + " is off: " + unknown[row].substr(0, 200);
        }
    }
    return "";
}

void ToolCommand(benchmark::State& state, const ToolCase& size, bool check)
{
    ToolRun run;
    for (auto _ : state) {
        run = RunKeymap(size.folder, {check ? "check" : "list"});
    }
    const std::string problem = ToolResultProblem(size, check, run);
    if (!problem.empty()) {
        Fail(state, problem + " at N=" + std::to_string(size.modules));
        return;
    }
    state.counters["out_bytes"] = static_cast<double>(run.out.size());
}

// ---- dispatch -------------------------------------------------------------

enum class Call { DispatchHit, DispatchMiss, TopLayerHit, TopLayerMiss, IsKeyHandled, GetCmd };

// A key that the table leaves free.
std::uint32_t FreeKey(const ExpectedKeyMap& map)
{
    for (const std::uint32_t key : KeyPool()) {
        if (!map.Find(0, key)) return key;
    }
    return 0xFF;
}

void Dispatch(benchmark::State& state, Call call, std::size_t moduleIndex)
{
    const SizeCase& size = g_context->cases.at(g_context->scaleSize);
    const ExpectedKeyMap& top = size.settings.topLayer;
    const ExpectedKeyMap& module = size.settings.modules.at(moduleIndex);
    const WideString name = Widen(module.name);
    MapperSession session(size.folder);
    if (!session.Load(size.modules, true)) {
        Fail(state, "a registration was refused");
        return;
    }
    CKeyMapManager& keys = session.Keys();
    RefHost_SetFocusModule(name.c_str());
    const bool onTop = call == Call::TopLayerHit || call == Call::TopLayerMiss;
    const bool hit = call != Call::DispatchMiss && call != Call::TopLayerMiss;
    const ExpectedKeyMap& map = onTop ? top : module;
    const UINT key = hit ? map.tables[0].front().key : FreeKey(map);
    const UINT want = hit ? map.tables[0].front().cmd : 0;
    WCHAR owner[100] = {};

    auto once = [&]() -> UINT {
        const CallScope library(CallSide::Library);
        switch (call) {
        case Call::DispatchHit:
        case Call::DispatchMiss:
            return keys.DispatchVKey(name.c_str(), kKeyDown, key, 1);
        case Call::TopLayerHit:
        case Call::TopLayerMiss:
            return keys.DispatchTopLayerVKey(kKeyDown, key, 1);
        case Call::IsKeyHandled:
            return static_cast<UINT>(keys.IsKeyHandled(kKeyDown, key, 1));
        case Call::GetCmd:
            return keys.GetCmdFromVKeyCode(name.c_str(), 0, key, owner, 100);
        }
        return 0;
    };
    const UINT expected = want;  // IsKeyHandled gives the command as well
    if (once() != expected) {
        char what[160];
        std::snprintf(what, sizeof what, "wrong result for key 0x%02X of %s", key, map.name.c_str());
        Fail(state, what);
        return;
    }
    const AllocationCounts before = CountedAllocations();
    const std::size_t firedBefore = session.Fired();
    UINT result = 0;
    for (auto _ : state) {
        result = once();
        benchmark::DoNotOptimize(result);
    }
    const AllocationCounts after = CountedAllocations();
    const bool fires = call == Call::DispatchHit || call == Call::TopLayerHit;
    const std::size_t fired = session.Fired() - firedBefore;
    if (result != expected || fired != (fires ? static_cast<std::size_t>(state.iterations()) : 0u)) {
        Fail(state, "wrong result or fired commands while measuring " + map.name);
    }
    using benchmark::Counter;
    const auto perCall = [](std::uint64_t count) {
        return Counter(static_cast<double>(count), Counter::kAvgIterations);
    };
    state.counters["lib_allocs"] = perCall(after.library - before.library);
    state.counters["host_allocs"] = perCall(after.host - before.host);
    RefHost_SetFocusModule(nullptr);
}

// ---- saving ---------------------------------------------------------------

struct FileStamp {
    ino_t inode = 0;
    off_t size = 0;
    long long mtime = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp Stamp(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    return FileStamp{info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

void Save(benchmark::State& state, bool change)
{
    SizeCase& size = g_context->saveCase;
    const ExpectedKeyMap& module = size.settings.modules.at(size.settings.modules.size() / 2);
    const WideString name = Widen(module.name);
    const UINT key = module.tables[0].front().key;
    MapperSession session(size.folder);
    if (!session.Load(size.modules, true)) {
        Fail(state, "a registration was refused");
        return;
    }
    CKeyMapManager& keys = session.Keys();
    keys.SaveKeyMaps(name.c_str());  // the file as the key mapper writes it, before measuring
    if (!change) {
        // A save that changes nothing is measured as a host meets it: on a
        // file that has settled. For two seconds after a change the store
        // compares the file byte for byte on every look, since coarse file
        // times could hide another program's edit of the same size.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    const UINT loaded = keys.GetCmdFromVKeyCode(name.c_str(), 0, key, nullptr, 0);
    const FileStamp stampBefore = Stamp(size.folder.UserFile());
    const FileActivity before = CurrentFileActivity();
    UINT command = loaded;
    for (auto _ : state) {
        if (change) {
            state.PauseTiming();
            command = command == 0x7000 ? 0x7001 : 0x7000;  // differs from what is stored, every time
            keys.SetKeyCode(name.c_str(), 0, nullptr, key, command);
            state.ResumeTiming();
        }
        keys.SaveKeyMaps(name.c_str());
    }
    const FileActivity done = CurrentFileActivity() - before;
    const bool replaced = !(Stamp(size.folder.UserFile()) == stampBefore);
    using benchmark::Counter;
    state.counters["bytes_written"] = Counter(static_cast<double>(done.bytesWritten), Counter::kAvgIterations);
    state.counters["write_calls"] = Counter(static_cast<double>(done.writeCalls), Counter::kAvgIterations);
    state.counters["fsyncs"] = Counter(static_cast<double>(done.flushes), Counter::kAvgIterations);
    state.counters["renames"] = Counter(static_cast<double>(done.renames), Counter::kAvgIterations);
    state.counters["file_replaced"] = replaced ? 1 : 0;
    const UINT want = change ? command : loaded;
    const UINT onDisk = CommandOnDisk(size.folder.UserFile(), "KEYBOARD_" + module.name, key);
    keys.ReloadKeyMaps(name.c_str());
    const UINT reloaded = keys.GetCmdFromVKeyCode(name.c_str(), 0, key, nullptr, 0);
    if (onDisk != want || reloaded != want) {
        char what[200];
        std::snprintf(what, sizeof what, "after saving %s: the file holds 0x%X, a reload gives 0x%X, expected 0x%X",
                      module.name.c_str(), onDisk, reloaded, want);
        Fail(state, what);
    }
}

// ---- registration and summary ----------------------------------------------

void RegisterAll(Context& context)
{
    using benchmark::RegisterBenchmark;
    for (auto& [count, size] : context.cases) {
        RegisterBenchmark(Name("load", "read_memchr", count).c_str(), LoadFloor, std::cref(size))
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(Name("load", "inih", count).c_str(), LoadInih, std::cref(size))
            ->Unit(benchmark::kMillisecond);
    }
    for (auto& [count, size] : context.cases) {
        RegisterBenchmark(Name("load", "cache_on", count).c_str(), LoadLibrary, std::cref(size), true, std::size_t{0})
            ->Unit(benchmark::kMillisecond);
    }
    std::size_t index = 0;
    for (auto& [count, size] : context.cases) {
        auto* load = RegisterBenchmark(Name("load", "cache_off", count).c_str(), LoadLibrary, std::cref(size),
                                       false, index++);
        load->Unit(benchmark::kMillisecond);
        if (count >= 10000) load->Iterations(1);
    }
    for (auto& [count, size] : context.toolCases) {
        for (const bool check : {false, true}) {
            auto* run = RegisterBenchmark(Name("tool", check ? "check" : "list", count).c_str(), ToolCommand,
                                          std::cref(size), check);
            run->Unit(benchmark::kMillisecond)->UseRealTime();
            if (count >= 10000) run->Iterations(2);
        }
    }
    const std::size_t last = context.scaleSize - 1;
    const std::pair<const char*, std::size_t> positions[] = {{"first", 0}, {"middle", context.scaleSize / 2},
                                                               {"last", last}};
    const std::pair<const char*, Call> calls[] = {{"DispatchVKey_hit", Call::DispatchHit},
                                                  {"DispatchVKey_miss", Call::DispatchMiss},
                                                  {"IsKeyHandled", Call::IsKeyHandled},
                                                  {"GetCmdFromVKeyCode", Call::GetCmd}};
    for (const auto& [callName, call] : calls) {
        for (const auto& [where, moduleIndex] : positions) {
            const std::string name = std::string(callName) + "/" + where + "/" + std::to_string(context.scaleSize);
            RegisterBenchmark(name.c_str(), Dispatch, call, moduleIndex);
        }
    }
    RegisterBenchmark(("DispatchTopLayerVKey_hit/" + std::to_string(context.scaleSize)).c_str(), Dispatch,
                      Call::TopLayerHit, std::size_t{0});
    RegisterBenchmark(("DispatchTopLayerVKey_miss/" + std::to_string(context.scaleSize)).c_str(), Dispatch,
                      Call::TopLayerMiss, std::size_t{0});
    RegisterBenchmark(("save/one_changed/" + std::to_string(context.scaleSize)).c_str(), Save, true)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark(("save/nothing_changed/" + std::to_string(context.scaleSize)).c_str(), Save, false)
        ->Unit(benchmark::kMillisecond);
}

std::optional<double> Seconds(const std::string& name)
{
    const auto run = g_context->reporter.Find(name);
    return run ? std::optional<double>(run->seconds) : std::nullopt;
}

std::optional<double> CounterOf(const std::string& name, const std::string& counter)
{
    const auto run = g_context->reporter.Find(name);
    if (!run || !run->counters.count(counter)) return std::nullopt;
    return run->counters.at(counter);
}

// "a / b" as a ratio line; "n/a" when either did not run.
void Ratio(const char* what, const std::optional<double>& a, const std::optional<double>& b, const char* target)
{
    if (a && b && *b > 0) {
        std::printf("  %-58s %10.2fx   %s\n", what, *a / *b, target);
    } else {
        std::printf("  %-58s %10s    %s\n", what, "n/a", target);
    }
}

void PrintSummary(const Context& context)
{
    std::printf("\nRatios (what the reader compares; nothing here is asserted)\n");
    for (const auto& [count, size] : context.cases) {
        const auto on = Seconds(Name("load", "cache_on", count));
        const auto off = Seconds(Name("load", "cache_off", count));
        const auto floor = Seconds(Name("load", "read_memchr", count));
        const auto inih = Seconds(Name("load", "inih", count));
        std::printf(" load, N=%zu (%.1f MB of settings)\n", count, static_cast<double>(size.settings.bytes) / 1e6);
        Ratio("cache on / read+memchr", on, floor, "(target <= 10x at N=1000)");
        Ratio("inih / cache on  (how much faster than inih)", inih, on, "(target >= 10x at N=1000)");
        Ratio("cache off / cache on", off, on, "");
    }
    std::printf(" load growth from N to 10*N (time ratio; 10x is linear)\n");
    for (auto it = context.cases.begin(); it != context.cases.end(); ++it) {
        const auto next = std::next(it);
        if (next == context.cases.end() || next->first != it->first * 10) continue;
        for (const char* variant : {"cache_on", "cache_off", "inih", "read_memchr"}) {
            const std::string what =
                std::string(variant) + " " + std::to_string(it->first) + " -> " + std::to_string(next->first);
            Ratio(what.c_str(), Seconds(Name("load", variant, next->first)), Seconds(Name("load", variant, it->first)),
                  std::string(variant) == "cache_on" ? "(target <= 12x at 1000 -> 10000)" : "");
        }
    }
    std::printf(" keymap check and list as processes: ms per module, bytes printed per module\n");
    for (const auto& [count, size] : context.toolCases) {
        for (const char* variant : {"list", "check"}) {
            const std::string name = Name("tool", variant, count);
            const auto seconds = Seconds(name);
            const double perModule = 1.0 / static_cast<double>(count);
            std::printf("  %-40s %10.4f ms  %10.1f bytes\n", name.c_str(), seconds ? *seconds * 1e3 * perModule : -1.0,
                        CounterOf(name, "out_bytes").value_or(-1) * perModule);
        }
        Ratio(("check / list, N=" + std::to_string(count)).c_str(), Seconds(Name("tool", "check", count)),
              Seconds(Name("tool", "list", count)), "(flat as N grows: both linear)");
    }
    for (auto it = context.toolCases.begin(); it != context.toolCases.end(); ++it) {
        const auto next = std::next(it);
        if (next == context.toolCases.end() || next->first != it->first * 10) continue;
        const std::string what = "check " + std::to_string(it->first) + " -> " + std::to_string(next->first);
        Ratio(what.c_str(), Seconds(Name("tool", "check", next->first)), Seconds(Name("tool", "check", it->first)),
              "(10x is linear)");
    }
    const std::string n = std::to_string(context.scaleSize);
    std::printf(" calls at N=%s: ns per call, heap allocations per call (key mapper / host)\n", n.c_str());
    for (const char* call : {"DispatchVKey_hit", "DispatchVKey_miss", "IsKeyHandled", "GetCmdFromVKeyCode"}) {
        for (const char* where : {"first", "middle", "last"}) {
            const std::string name = std::string(call) + "/" + where + "/" + n;
            const auto seconds = Seconds(name);
            std::printf("  %-40s %10.1f ns  %6.2f / %6.2f\n", name.c_str(), seconds ? *seconds * 1e9 : -1.0,
                        CounterOf(name, "lib_allocs").value_or(-1), CounterOf(name, "host_allocs").value_or(-1));
        }
        const std::string base = std::string(call) + "/";
        Ratio((base + "last / first").c_str(), Seconds(base + "last/" + n), Seconds(base + "first/" + n),
              std::string(call) == "DispatchVKey_hit" ? "(target <= 1.5x, <= 100 ns, 0 allocations)" : "");
    }
    for (const char* call : {"DispatchTopLayerVKey_hit", "DispatchTopLayerVKey_miss"}) {
        const std::string name = std::string(call) + "/" + n;
        const auto seconds = Seconds(name);
        std::printf("  %-40s %10.1f ns  %6.2f / %6.2f\n", name.c_str(), seconds ? *seconds * 1e9 : -1.0,
                    CounterOf(name, "lib_allocs").value_or(-1), CounterOf(name, "host_allocs").value_or(-1));
    }
    std::printf(" save of one key map at N=%s: ms, per save: bytes written, write calls, fsyncs, renames\n",
                n.c_str());
    for (const char* variant : {"one_changed", "nothing_changed"}) {
        const std::string name = std::string("save/") + variant + "/" + n;
        const auto seconds = Seconds(name);
        std::printf("  %-40s %10.3f ms  %10.0f %6.1f %6.1f %6.1f%s\n", name.c_str(), seconds ? *seconds * 1e3 : -1.0,
                    CounterOf(name, "bytes_written").value_or(-1), CounterOf(name, "write_calls").value_or(-1),
                    CounterOf(name, "fsyncs").value_or(-1), CounterOf(name, "renames").value_or(-1),
                    std::string(variant) == "nothing_changed" ? "   (target < 1 ms, 0 bytes)" : "");
    }
    for (const std::string& skip : context.skipped) std::printf(" %s\n", skip.c_str());
}

bool ParseOptions(int& argc, char** argv, Options& options)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* prefix) { return arg.substr(std::string(prefix).size()); };
        if (TakeSizeOption(arg, options)) {
            continue;
        }
        if (arg.rfind("--folder=", 0) == 0) {
            options.folder = value("--folder=");
        } else if (arg.rfind("--seed=", 0) == 0) {
            options.seed = std::stoull(value("--seed="), nullptr, 0);
        } else {
            argv[kept++] = argv[i];  // Google Benchmark's own
        }
    }
    argc = kept;
    return CheckSizes(options);
}

}  // namespace

int Run(int argc, char** argv)
{
    auto context = std::make_unique<Context>();
    g_context = context.get();
    if (!ParseOptions(argc, argv, context->options)) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!HostCallsInterposed()) {
        std::fprintf(stderr, "kmbench: the host's command service is not bound to the program's counting calls\n");
        return 1;
    }

    bool temporary = context->options.folder.empty();
    std::filesystem::path root = context->options.folder;
    if (temporary) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kmbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("kmbench: mkdtemp");
            return 1;
        }
        root = pattern;
    }
    const std::vector<std::size_t>& sizes = context->options.sizes;
    for (const std::size_t count : sizes) {
        context->cases.emplace(count, MakeCase(root / ("N" + std::to_string(count)), count, context->options.seed));
    }
    for (const std::size_t count : sizes) {
        context->toolCases.emplace(count, MakeToolCase(root / ("tool" + std::to_string(count)), count,
                                                       context->options.seed));
    }
    context->scaleSize = std::count(sizes.begin(), sizes.end(), 1000) ? 1000 : sizes.back();
    context->saveCase = MakeCase(root / ("save" + std::to_string(context->scaleSize)), context->scaleSize,
                                 context->options.seed);
    std::printf("kmbench: settings in %s, seed 0x%llx\n", root.c_str(),
                static_cast<unsigned long long>(context->options.seed));

    RegisterAll(*context);
    benchmark::RunSpecifiedBenchmarks(&context->reporter);
    benchmark::Shutdown();
    PrintSummary(*context);

    if (temporary) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    const RecordingReporter& runs = context->reporter;
    if (!context->failures.empty()) {
        std::printf("\nFAILED: %zu wrong result(s)\n", context->failures.size());
        for (const std::string& failure : context->failures) std::printf("  %s\n", failure.c_str());
    } else {
        std::printf("\nAll results checked against the generated settings.\n");
    }
    std::printf("checks: %zu passed, %zu failed, %zu skipped\n", runs.Passed(), runs.Failed(), runs.Skipped());
    return context->failures.empty() ? 0 : 1;
}

}  // namespace kmbench

int main(int argc, char** argv) { return kmbench::Run(argc, argv); }
