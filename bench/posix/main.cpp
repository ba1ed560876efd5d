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
//   --dispatch-sizes=1000,100000  module counts of the dispatch comparison with
//                               the ideal dispatcher (--quick: the dispatch size)
//   --save-sizes=1000,100000    module counts of the saves (--quick: likewise)
//   --edit-size=2000            module count of keymap import and reset (--quick: 100;
//                               0: not run)
//   --list-mb=100               size of the folder that keymap list reads beside
//                               inih and the floor (--quick, or 0: not run)
//   --folder=DIR                where to write the settings (default: a new
//                               temporary folder, removed at the end)
//   --seed=N                    the generator's seed
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "bench/flat_settings.h"
#include "bench/ideal_dispatch.h"
#include "bench/load_check.h"
#include "bench/mapper_session.h"
#include "bench/posix/allocation_count.h"
#include "bench/posix/durable_write.h"
#include "bench/posix/file_activity.h"
#include "bench/posix/heap_in_use.h"
#include "bench/posix/inih_load.h"
#include "bench/posix/recorded_runs.h"
#include "bench/posix/tool_runs.h"
#include "bench/settings_generator.h"
#include "bench/size_options.h"
#include "bench/stored_command.h"
#include "keyboard/key_map_manager.h"
#include "refhost/reference_host.h"
#include "settings/settings_reader.h"

namespace kmbench {

namespace {

constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN

constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

struct Options : SizeOptions {
    std::filesystem::path folder;
    std::uint64_t seed = kDefaultSeed;
    bool quick = false;
    std::vector<std::size_t> dispatchSizes;  // empty: the defaults, after the sizes are known
    std::vector<std::size_t> saveSizes;
    std::size_t editSize = kUnset;  // 0: not run
    double listMegabytes = -1;  // below 0: the default
    std::filesystem::path inihList;  // the inih peer of keymap list only, on this folder
    std::size_t inihModules = 0;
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

struct DispatchStage;
struct EditCase;
struct BigListCase;

// Everything the benchmarks share; they run one after the other.
struct Context {
    Options options;
    std::map<std::size_t, SizeCase> cases;
    std::map<std::size_t, ToolCase> toolCases;
    std::size_t scaleSize = 0;  // module count of the dispatch and save benchmarks
    std::map<std::size_t, SizeCase> saveCases;  // copies that the saves may change
    std::filesystem::path root;
    std::unique_ptr<DispatchStage> dispatch;  // the dispatch comparison's size, loaded
    std::unique_ptr<EditCase> edit;
    std::unique_ptr<BigListCase> bigList;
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

// The floor's key maps are what the generator wrote, table by table.
std::string FlatLoadProblem(const FlatLoad& load, const GeneratedSettings& settings)
{
    if (!load.read || load.keyMaps.size() != settings.modules.size() + 1) return "the floor read no key maps";
    for (std::size_t i = 0; i < load.keyMaps.size(); ++i) {
        const ExpectedKeyMap& expected = i < settings.modules.size() ? settings.modules[i] : settings.topLayer;
        for (unsigned modifier = 0; modifier < 8; ++modifier) {
            const std::vector<Assignment>& table = expected.tables[modifier];
            bool same = load.keyMaps[i].lengths[modifier] == table.size();
            for (std::size_t at = 0; same && at < table.size(); ++at) {
                const FlatEntry& entry = load.keyMaps[i].tables[modifier][at];
                same = entry.key == table[at].key && entry.cmd == table[at].cmd &&
                       load.Owner(load.keyMaps[i], modifier, entry) == table[at].owner;
            }
            if (!same) return "the floor's table " + std::to_string(modifier) + " of " + expected.name + " is off";
        }
    }
    return "";
}

void LoadFlatFloor(benchmark::State& state, const SizeCase& size)
{
    FlatLoad load;
    for (auto _ : state) {
        state.PauseTiming();
        load = FlatLoad{};
        state.ResumeTiming();
        load = LoadFlat(size.folder, size.keyMapNames);
        benchmark::DoNotOptimize(load.assignments);
    }
    const std::string problem = FlatLoadProblem(load, size.settings);
    if (!problem.empty()) Fail(state, problem + " at N=" + std::to_string(size.modules.size()));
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
// name, and the factory's modules in the first such finding only.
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

// The floor of a save and of a whole edit: the user's file written again
// durably with the same bytes and renamed over itself.
void DurableRewriteFloor(benchmark::State& state, const std::filesystem::path& file)
{
    const std::string bytes = ReadFileBytes(file);
    bool written = !bytes.empty();
    for (auto _ : state) {
        written = DurableRewrite(file, bytes) && written;
    }
    if (!written || ReadFileBytes(file) != bytes) Fail(state, "the durable rewrite of " + file.string() + " failed");
}

// keymap list right after a change to the user's file (the same bytes
// written again in place, so that the store compares that file byte for
// byte on every look) and on the file settled for two seconds. Setting the
// file's times back does not settle it here: the store also goes by its
// change time, which only the kernel sets, so the settled run waits instead.
void SleepUntilSettled(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return;
    const auto changed = std::chrono::seconds(std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const auto wait = changed + std::chrono::seconds(3) - now;
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
}

void WriteInPlace(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ListAfterChange(benchmark::State& state, const ToolCase& size, bool changed)
{
    const std::filesystem::path file = size.folder.UserFile();
    const std::string bytes = ReadFileBytes(file);
    if (!changed) SleepUntilSettled(file);
    ToolRun run;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            WriteInPlace(file, bytes);
            state.ResumeTiming();
        }
        run = RunKeymap(size.folder, {"list"});
    }
    const std::string problem = ToolResultProblem(size, false, run);
    if (!problem.empty()) Fail(state, problem + " at N=" + std::to_string(size.modules));
}

// ---- keymap import and reset of every key map -------------------------------

// A folder whose every key map an edit changes: the user's file as
// generated (put back before each reset), and two exports to import in
// turn, of these settings and of settings from another seed.
struct EditCase {
    BenchFolder folder;
    std::size_t modules = 0;
    std::string pristineUser;
    std::filesystem::path imports[2];
    std::string exports[2];
    std::string problem;
};

std::unique_ptr<EditCase> MakeEditCase(const std::filesystem::path& root, std::size_t modules, std::uint64_t seed)
{
    auto made = std::make_unique<EditCase>();
    made->folder.base = root / ("edit" + std::to_string(modules));
    made->modules = modules;
    GenerateSettings(made->folder, modules, seed);
    made->pristineUser = ReadFileBytes(made->folder.UserFile());
    // Other user's settings over the same factory, so that every table the
    // import leaves empty falls back to the factory's as it did.
    const BenchFolder other{root / ("edit-other" + std::to_string(modules))};
    GenerateSettings(other, modules, seed + 1);
    std::filesystem::copy_file(made->folder.FactoryFile(), other.FactoryFile(),
                               std::filesystem::copy_options::overwrite_existing);
    const BenchFolder* sources[2] = {&made->folder, &other};
    for (int i = 0; i < 2; ++i) {
        const ToolRun exported = RunKeymap(*sources[i], {"export"});
        made->exports[i] = exported.out;
        made->imports[i] = root / ("edit-import" + std::to_string(i) + ".json");
        if (exported.status != 0 || exported.out.empty()) {
            made->problem = "export gave status " + std::to_string(exported.status);
            return made;
        }
        // Without the export's blanks, a file of 2000 key maps stays below
        // the 16 MB that import takes.
        std::ofstream(made->imports[i], std::ios::binary) << nlohmann::json::parse(exported.out).dump();
    }
    if (made->exports[0] == made->exports[1]) made->problem = "the two exports are alike";
    return made;
}

// Every module's user tables are the factory's, entry for entry.
std::string ResetProblem(const EditCase& edit)
{
    FlatFile user;
    FlatFile factory;
    if (!ReadFlatFile(edit.folder.UserFile(), user) || !ReadFlatFile(edit.folder.FactoryFile(), factory)) {
        return "the files cannot be read after reset";
    }
    for (std::size_t i = 0; i < edit.modules; ++i) {
        const FlatSection* own = user.Find("KEYBOARD_" + ModuleName(i));
        const FlatSection* base = factory.Find("KEYBOARD_FACTORY_" + ModuleName(i));
        for (unsigned modifier = 0; own && base && modifier < 8; ++modifier) {
            // Reset writes the factory's keys in an order of its own.
            auto pairs = [](const FlatFile& file, const FlatTable& table) {
                std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted;
                for (std::uint32_t at = 0; at < table.length; ++at) {
                    sorted.emplace_back(file.entries[table.first + at].key, file.entries[table.first + at].cmd);
                }
                std::sort(sorted.begin(), sorted.end());
                return sorted;
            };
            if (pairs(user, own->tables[modifier]) != pairs(factory, base->tables[modifier])) return "after reset " + ModuleName(i) + " is not the factory's in table " + std::to_string(modifier);
        }
        if (!own || !base) return "after reset " + ModuleName(i) + " has no section";
    }
    return "";
}

void ImportEveryKeyMap(benchmark::State& state)
{
    EditCase& edit = *g_context->edit;
    if (!edit.problem.empty()) {
        Fail(state, edit.problem);
        return;
    }
    int turn = 0;
    int status = 0;
    for (auto _ : state) {
        turn = 1 - turn;  // the other settings than the last: every key map changes
        status |= RunKeymap(edit.folder, {"import", edit.imports[turn].string()}).status;
    }
    const ToolRun exported = RunKeymap(edit.folder, {"export"});
    if (status != 0 || exported.out != edit.exports[turn]) {
        Fail(state, "import of " + std::to_string(edit.modules) + " key maps gave status " + std::to_string(status) +
                        (exported.out == edit.exports[turn] ? "" : " and an export that differs from the file imported"));
    }
}

void ResetEveryKeyMap(benchmark::State& state)
{
    EditCase& edit = *g_context->edit;
    if (!edit.problem.empty()) {
        Fail(state, edit.problem);
        return;
    }
    int status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DurableRewrite(edit.folder.UserFile(), edit.pristineUser);
        state.ResumeTiming();
        status |= RunKeymap(edit.folder, {"reset"}).status;
    }
    const std::string problem = status == 0 ? ResetProblem(edit) : "reset gave status " + std::to_string(status);
    if (!problem.empty()) Fail(state, problem);
}

void EditFloor(benchmark::State& state) { DurableRewriteFloor(state, g_context->edit->folder.UserFile()); }

// ---- keymap list on a folder of about 100 MB ---------------------------------

struct BigListCase {
    BenchFolder folder;
    std::size_t modules = 0;
    std::size_t assignments = 0;  // that loading takes
    double megabytes = 0;         // of both files
};

double Megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

void BigList(benchmark::State& state, bool inih)
{
    const BigListCase& big = *g_context->bigList;
    // On files a user has left alone, not on files just generated.
    SleepUntilSettled(big.folder.UserFile());
    SleepUntilSettled(big.folder.FactoryFile());
    ToolRun run;
    for (auto _ : state) {
        run = inih ? RunBeside("kmbench", big.folder,
                               {"--inih-list=" + big.folder.base.string(), "--inih-modules=" + std::to_string(big.modules)})
                   : RunKeymap(big.folder, {"list"});
    }
    const std::size_t lines = static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
    const bool right = inih ? run.status == 0 && std::strtoull(run.out.c_str(), nullptr, 10) == big.assignments
                            : run.status == 0 && lines > big.modules;
    if (!right) {
        Fail(state, std::string(inih ? "inih" : "keymap") + " listed the " + std::to_string(big.modules) +
                        " modules wrongly (status " + std::to_string(run.status) + ")");
    }
    state.counters["peak_MiB"] = Megabytes(run.peakKilobytes);
    state.counters["files_MiB"] = big.megabytes;
}

void BigListFloor(benchmark::State& state)
{
    const BigListCase& big = *g_context->bigList;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < big.modules; ++i) names.push_back(ModuleName(i));
    names.push_back("TopLayer");
    std::size_t assignments = 0;
    for (auto _ : state) {
        assignments = LoadFlat(big.folder, names).assignments;
    }
    if (assignments != big.assignments) Fail(state, "the floor listed the big folder wrongly");
    state.counters["files_MiB"] = big.megabytes;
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

enum class SaveKind { RightAfterChange, SettledChange, NothingChanged };

// A save of the middle key map: with one assignment changed right after the
// previous save (the store's own write is under two seconds old), with one
// changed on a file left to settle for two seconds first, or with nothing
// changed on a settled file.
void Save(benchmark::State& state, SaveKind kind, std::size_t modules)
{
    SizeCase& size = g_context->saveCases.at(modules);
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
    const bool change = kind != SaveKind::NothingChanged;
    if (!change) {
        // For two seconds after a change the store compares the file byte
        // for byte on every look, since coarse file times could hide another
        // program's edit of the same size.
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
            if (kind == SaveKind::SettledChange) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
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

// ---- dispatch beside the ideal dispatcher and std::unordered_map ----------

enum class Dispatcher { Library, Ideal, IdealWithHost, Unordered };

struct DispatchCall {
    const WCHAR* module;
    std::uint32_t key;
    std::uint32_t cmd;
};

// Long enough that the modules of a focus change at N=100000 do not stay in
// the processor's caches from one pass over the order to the next.
constexpr std::size_t kDispatchCalls = std::size_t{1} << 16;

// What the dispatch comparisons of one size share, made once for the size:
// the key mapper loaded with its cache on, the floor's tables of the same
// files and both peers built from them, and the calls in the order of a
// repeat (the middle module each time) and of a focus change (a module
// picked at random for every call).
struct DispatchStage {
    std::size_t modules = 0;
    SizeCase owned;  // when the size is not among the loaded sizes
    const SizeCase* size = nullptr;
    std::unique_ptr<MapperSession> session;
    FlatLoad flat;
    std::unique_ptr<IdealDispatcher> ideal;
    std::unique_ptr<UnorderedDispatcher> unordered;
    std::vector<DispatchCall> repeated;
    std::vector<DispatchCall> focusChanges;
    std::string problem;  // why the stage could not be made
};

std::vector<DispatchCall> MakeCalls(const SizeCase& size, bool focusChange)
{
    std::vector<DispatchCall> calls;
    calls.reserve(kDispatchCalls);
    std::uint64_t state = 0x666f637573ULL;
    for (std::size_t i = 0; i < kDispatchCalls; ++i) {
        // SplitMix64, as the generator: one order on every machine.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        const std::size_t index = focusChange ? z % size.modules.size() : size.modules.size() / 2;
        const Assignment& hit = size.settings.modules[index].tables[0].front();
        calls.push_back(DispatchCall{size.modules[index].c_str(), hit.key, hit.cmd});
    }
    return calls;
}

DispatchStage& StageFor(std::size_t modules)
{
    std::unique_ptr<DispatchStage>& stage = g_context->dispatch;
    if (stage && stage->modules == modules) return *stage;
    stage.reset();  // one loaded key mapper at a time
    stage = std::make_unique<DispatchStage>();
    stage->modules = modules;
    const auto loaded = g_context->cases.find(modules);
    if (loaded != g_context->cases.end()) {
        stage->size = &loaded->second;
    } else {
        stage->owned = MakeCase(g_context->root / ("dispatch" + std::to_string(modules)), modules,
                                g_context->options.seed);
        stage->size = &stage->owned;
    }
    const SizeCase& size = *stage->size;
    stage->session = std::make_unique<MapperSession>(size.folder);
    if (!stage->session->Load(size.modules, true)) {
        stage->problem = "a registration was refused";
        return *stage;
    }
    const CheckResult check = CheckLoaded(stage->session->Keys(), size.settings);
    stage->flat = LoadFlat(size.folder, size.keyMapNames);
    stage->problem = check.ok ? FlatLoadProblem(stage->flat, size.settings) : check.problem;
    std::vector<WideString> names = size.modules;
    names.push_back(Widen(size.settings.topLayer.name));
    stage->ideal = std::make_unique<IdealDispatcher>(stage->flat, names);
    stage->unordered = std::make_unique<UnorderedDispatcher>(stage->flat, names);
    stage->repeated = MakeCalls(size, false);
    stage->focusChanges = MakeCalls(size, true);
    return *stage;
}

void DispatchBeside(benchmark::State& state, Dispatcher dispatcher, bool focusChange, std::size_t modules)
{
    DispatchStage& stage = StageFor(modules);
    if (!stage.problem.empty()) {
        Fail(state, stage.problem + " at N=" + std::to_string(modules));
        return;
    }
    const std::vector<DispatchCall>& calls = focusChange ? stage.focusChanges : stage.repeated;
    CKeyMapManager& keys = stage.session->Keys();
    const IdealDispatcher& ideal = *stage.ideal;
    const UnorderedDispatcher& unordered = *stage.unordered;
    const std::size_t firedBefore = stage.session->Fired();
    std::size_t at = 0;
    std::size_t wrong = 0;
    const AllocationCounts before = CountedAllocations();
    {
        const CallScope library(CallSide::Library);
        for (auto _ : state) {
            const DispatchCall& call = calls[at++ & (kDispatchCalls - 1)];
            std::uint32_t got = 0;
            switch (dispatcher) {
            case Dispatcher::Library:
                got = keys.DispatchVKey(call.module, kKeyDown, call.key, 1);
                break;
            case Dispatcher::Ideal:
                got = ideal.Dispatch(call.module, 0, call.key);
                break;
            case Dispatcher::IdealWithHost:
                got = ideal.DispatchWithHost(call.module, kKeyDown, call.key, 1);
                break;
            case Dispatcher::Unordered:
                got = unordered.Dispatch(call.module, 0, call.key);
                break;
            }
            wrong += got != call.cmd;
        }
    }
    const AllocationCounts after = CountedAllocations();
    const std::size_t fired = stage.session->Fired() - firedBefore;
    const bool fires = dispatcher == Dispatcher::Library || dispatcher == Dispatcher::IdealWithHost;
    if (wrong != 0 || fired != (fires ? at : std::size_t{0})) {
        Fail(state, std::to_string(wrong) + " wrong commands of " + std::to_string(at) + " calls at N=" +
                        std::to_string(modules));
    }
    if (after.library != before.library || after.host != before.host) {
        Fail(state, "dispatch allocated " + std::to_string(after.library - before.library) + " (key mapper) and " +
                        std::to_string(after.host - before.host) + " (host) blocks");
    }
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>((after.library - before.library) + (after.host - before.host)),
        benchmark::Counter::kAvgIterations);
}

// ---- heap after loading -----------------------------------------------------

// The heap that a load leaves in use, per byte of the two settings files:
// the key mapper's with the reference host's store (its copy of each file
// among it), with the profile cache kept and after it is dropped, beside the
// floor's tables of the same files.
void HeapAfterLoad(benchmark::State& state, const SizeCase& size)
{
    const double settingsBytes = static_cast<double>(size.settings.bytes);
    double cacheKept = 0;
    double dropped = 0;
    double floor = 0;
    bool loaded = true;
    CheckResult check;
    std::string floorProblem;
    for (auto _ : state) {
        {
            MapperSession session(size.folder);
            const std::size_t before = HeapBytesInUse();
            loaded = session.Load(size.modules, true);
            cacheKept = static_cast<double>(HeapBytesInUse() - before) / settingsBytes;
            MapperCacheUserProfile(0);
            dropped = static_cast<double>(HeapBytesInUse() - before) / settingsBytes;
            check = CheckLoaded(session.Keys(), size.settings);
        }
        // The floor keeps what a load must: the loaded tables, compact.
        const std::size_t before = HeapBytesInUse();
        std::optional<DispatchTables> kept;
        {
            const FlatLoad load = LoadFlat(size.folder, size.keyMapNames);
            floorProblem = FlatLoadProblem(load, size.settings);
            kept.emplace(load);
        }
        floor = static_cast<double>(HeapBytesInUse() - before) / settingsBytes;
    }
    if (!loaded || !check.ok || !floorProblem.empty()) {
        Fail(state, "heap after loading: " + (loaded ? check.problem + floorProblem : "a registration was refused"));
    }
    state.counters["per_byte_cache_kept"] = cacheKept;
    state.counters["per_byte_cache_dropped"] = dropped;
    state.counters["per_byte_floor"] = floor;
}

// ---- registration and summary ----------------------------------------------

void RegisterAll(Context& context)
{
    using benchmark::RegisterBenchmark;
    for (auto& [count, size] : context.cases) {
        RegisterBenchmark(Name("load", "read_memchr", count).c_str(), LoadFloor, std::cref(size))
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(Name("load", "floor", count).c_str(), LoadFlatFloor, std::cref(size))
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
    const ToolCase& scaleTool = context.toolCases.at(context.scaleSize);
    for (const bool changed : {true, false}) {
        RegisterBenchmark(Name("tool", changed ? "list_after_change" : "list_settled", context.scaleSize).c_str(),
                          ListAfterChange, std::cref(scaleTool), changed)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (auto& [count, size] : context.saveCases) {
        const bool large = count >= 10000;
        const std::pair<const char*, SaveKind> kinds[] = {{"one_changed", SaveKind::RightAfterChange},
                                                          {"one_changed_settled", SaveKind::SettledChange},
                                                          {"nothing_changed", SaveKind::NothingChanged}};
        for (const auto& [variant, kind] : kinds) {
            auto* save = RegisterBenchmark(Name("save", variant, count).c_str(), Save, kind, count);
            save->Unit(benchmark::kMillisecond);
            // Each settled save waits two seconds first.
            if (kind == SaveKind::SettledChange) save->Iterations(large ? 2 : 3);
            if (large && kind != SaveKind::SettledChange) save->Iterations(5);
        }
        RegisterBenchmark(Name("save", "floor_durable_rewrite", count).c_str(), DurableRewriteFloor,
                          size.folder.UserFile())
            ->Unit(benchmark::kMillisecond);
    }
    const SizeCase& scale = context.cases.at(context.scaleSize);
    RegisterBenchmark(Name("heap", "after_load", context.scaleSize).c_str(), HeapAfterLoad, std::cref(scale))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    if (context.edit) {
        const std::size_t n = context.edit->modules;
        // One run each: seconds at N=100, a minute at N=2000 while the store re-reads the file per write.
        RegisterBenchmark(Name("edit", "import_every_key_map", n).c_str(), ImportEveryKeyMap)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        RegisterBenchmark(Name("edit", "reset_every_key_map", n).c_str(), ResetEveryKeyMap)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        RegisterBenchmark(Name("edit", "floor_durable_rewrite", n).c_str(), EditFloor)->Unit(benchmark::kMillisecond);
    }
    if (context.bigList) {
        const std::size_t n = context.bigList->modules;
        RegisterBenchmark(Name("big", "keymap_list", n).c_str(), BigList, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
        RegisterBenchmark(Name("big", "inih_list", n).c_str(), BigList, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
        RegisterBenchmark(Name("big", "floor", n).c_str(), BigListFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
    }
    // Last: each size keeps one key mapper loaded for all of its comparisons.
    const std::pair<const char*, Dispatcher> dispatchers[] = {
        {"DispatchVKey", Dispatcher::Library},
        {"ideal", Dispatcher::Ideal},
        {"ideal_host", Dispatcher::IdealWithHost},
        {"unordered_map", Dispatcher::Unordered}};
    for (const std::size_t n : context.options.dispatchSizes) {
        for (const bool focusChange : {false, true}) {
            for (const auto& [who, dispatcher] : dispatchers) {
                const std::string name =
                    std::string("dispatch_") + (focusChange ? "focus_change" : "repeat") + "/" + who + "/" +
                    std::to_string(n);
                RegisterBenchmark(name.c_str(), DispatchBeside, dispatcher, focusChange, n);
            }
        }
    }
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

// The comparisons with the single-pass floor and the ideal dispatcher.
void PrintNewRatios(const Context& context)
{
    std::printf(" DispatchVKey beside the ideal dispatcher (ideal_host: with the modifier reads and the host's\n"
                " fire of the library), and std::unordered_map: ns per call, allocations\n");
    for (const std::size_t n : context.options.dispatchSizes) {
        for (const char* order : {"repeat", "focus_change"}) {
            const std::string base = std::string("dispatch_") + order + "/";
            for (const char* who : {"DispatchVKey", "ideal", "ideal_host", "unordered_map"}) {
                const std::string name = base + who + "/" + std::to_string(n);
                std::printf("  %-44s %10.1f ns  %6.2f\n", name.c_str(), Seconds(name).value_or(-1) * 1e9,
                            CounterOf(name, "allocs").value_or(-1));
            }
            const auto library = Seconds(base + "DispatchVKey/" + std::to_string(n));
            Ratio((base + "DispatchVKey / ideal, N=" + std::to_string(n)).c_str(), library,
                  Seconds(base + "ideal/" + std::to_string(n)), "(target <= 2x, 0 allocations)");
            Ratio((base + "DispatchVKey / ideal_host, N=" + std::to_string(n)).c_str(), library,
                  Seconds(base + "ideal_host/" + std::to_string(n)), "(the same work done least)");
            Ratio((base + "DispatchVKey / unordered_map, N=" + std::to_string(n)).c_str(), library,
                  Seconds(base + "unordered_map/" + std::to_string(n)), "");
        }
        Ratio(("focus change / repeat, DispatchVKey, N=" + std::to_string(n)).c_str(),
              Seconds("dispatch_focus_change/DispatchVKey/" + std::to_string(n)),
              Seconds("dispatch_repeat/DispatchVKey/" + std::to_string(n)), "");
    }
    // Growth as an exponent of N: 1 is linear.
    auto exponent = [](const char* what, std::size_t from, std::size_t to, const std::optional<double>& a,
                       const std::optional<double>& b) {
        if (!a || !b || *a <= 0 || to <= from) return;
        const std::string line = std::string(what) + " " + std::to_string(from) + " -> " + std::to_string(to);
        std::printf("  %-58s %10.2f    (target <= 1.05)\n", line.c_str(),
                    std::log(*b / *a) / std::log(static_cast<double>(to) / static_cast<double>(from)));
    };
    const std::size_t largest = context.cases.rbegin()->first;
    std::printf(" growth exponents of the loads\n");
    for (const char* variant : {"cache_on", "floor"}) {
        exponent((std::string("load, ") + variant + ",").c_str(), context.scaleSize, largest,
                 Seconds(Name("load", variant, context.scaleSize)), Seconds(Name("load", variant, largest)));
    }
    const std::string heap = Name("heap", "after_load", context.scaleSize);
    std::printf(" heap in use after loading N=%zu, bytes per byte of settings\n", context.scaleSize);
    std::printf("  %-58s %10.2f    (target <= 0.5)\n", "cache dropped",
                CounterOf(heap, "per_byte_cache_dropped").value_or(-1));
    std::printf("  %-58s %10.2f\n", "cache kept", CounterOf(heap, "per_byte_cache_kept").value_or(-1));
    std::printf("  %-58s %10.2f\n", "single-pass floor", CounterOf(heap, "per_byte_floor").value_or(-1));
    std::printf(" saves of one key map beside the floor's durable write + rename of the file\n");
    for (const auto& [count, size] : context.saveCases) {
        const auto floor = Seconds(Name("save", "floor_durable_rewrite", count));
        std::printf("  %-58s %10.3f ms\n", Name("save", "floor_durable_rewrite", count).c_str(),
                    floor.value_or(-1) * 1e3);
        Ratio(("one changed right after a change / floor, N=" + std::to_string(count)).c_str(),
              Seconds(Name("save", "one_changed", count)), floor, "(target <= 1.5x)");
        Ratio(("one changed, settled / floor, N=" + std::to_string(count)).c_str(),
              Seconds(Name("save", "one_changed_settled", count)), floor, "");
    }
    for (auto it = context.saveCases.begin(); it != context.saveCases.end() && std::next(it) != context.saveCases.end();
         ++it) {
        const std::size_t to = std::next(it)->first;
        exponent("growth exponent, save right after a change,", it->first, to,
                 Seconds(Name("save", "one_changed", it->first)), Seconds(Name("save", "one_changed", to)));
    }
    if (context.edit) {
        const std::size_t n = context.edit->modules;
        const auto floor = Seconds(Name("edit", "floor_durable_rewrite", n));
        std::printf(" keymap edits of every key map at N=%zu beside one durable rewrite of the user's file (%.3f ms)\n",
                    n, floor.value_or(-1) * 1e3);
        Ratio("import / floor", Seconds(Name("edit", "import_every_key_map", n)), floor, "(target <= 20x)");
        Ratio("reset / floor", Seconds(Name("edit", "reset_every_key_map", n)), floor, "(target <= 20x)");
    }
    Ratio(("keymap list right after a change / settled, N=" + std::to_string(context.scaleSize)).c_str(),
          Seconds(Name("tool", "list_after_change", context.scaleSize)),
          Seconds(Name("tool", "list_settled", context.scaleSize)), "(target <= 1.5x)");
    if (context.bigList) {
        const std::size_t n = context.bigList->modules;
        const std::string keymap = Name("big", "keymap_list", n);
        std::printf(" keymap list of %zu modules (%.0f MiB): %.2f s, peak %.0f MiB; inih %.2f s, peak %.0f MiB; floor %.2f s\n",
                    n, context.bigList->megabytes, Seconds(keymap).value_or(-1),
                    CounterOf(keymap, "peak_MiB").value_or(-1), Seconds(Name("big", "inih_list", n)).value_or(-1),
                    CounterOf(Name("big", "inih_list", n), "peak_MiB").value_or(-1),
                    Seconds(Name("big", "floor", n)).value_or(-1));
        Ratio("keymap list / inih", Seconds(keymap), Seconds(Name("big", "inih_list", n)), "(target <= 2x)");
        Ratio("keymap list / floor", Seconds(keymap), Seconds(Name("big", "floor", n)), "");
        const auto peak = CounterOf(keymap, "peak_MiB");
        Ratio("keymap list peak memory / files", peak, std::optional<double>(context.bigList->megabytes),
              "(target <= 2x)");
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
        Ratio("cache on / read+memchr", on, floor, "");
        Ratio("cache on / single-pass floor", on, Seconds(Name("load", "floor", count)), "(target <= 2x at N=1000)");
        Ratio("inih / cache on  (how much faster than inih)", inih, on, "(target >= 10x at N=1000)");
        Ratio("inih / single-pass floor", inih, Seconds(Name("load", "floor", count)), "");
        Ratio("cache off / cache on", off, on, "");
    }
    std::printf(" load growth from N to 10*N (time ratio; 10x is linear)\n");
    for (auto it = context.cases.begin(); it != context.cases.end(); ++it) {
        const auto next = std::next(it);
        if (next == context.cases.end() || next->first != it->first * 10) continue;
        for (const char* variant : {"cache_on", "cache_off", "inih", "floor", "read_memchr"}) {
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
    PrintNewRatios(context);
    for (const std::string& skip : context.skipped) std::printf(" %s\n", skip.c_str());
}

std::vector<std::size_t> SizeList(const std::string& list)
{
    std::vector<std::size_t> sizes;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        sizes.push_back(std::stoul(list.substr(at, comma - at)));
        at = comma + 1;
    }
    return sizes;
}

bool ParseOptions(int& argc, char** argv, Options& options)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* prefix) { return arg.substr(std::string(prefix).size()); };
        auto has = [&](const char* prefix) { return arg.rfind(prefix, 0) == 0; };
        options.quick = options.quick || arg == "--quick";
        if (TakeSizeOption(arg, options)) {
            continue;
        }
        if (has("--folder=")) {
            options.folder = value("--folder=");
        } else if (has("--seed=")) {
            options.seed = std::stoull(value("--seed="), nullptr, 0);
        } else if (has("--dispatch-sizes=")) {
            options.dispatchSizes = SizeList(value("--dispatch-sizes="));
        } else if (has("--save-sizes=")) {
            options.saveSizes = SizeList(value("--save-sizes="));
        } else if (has("--edit-size=")) {
            options.editSize = std::stoul(value("--edit-size="));
        } else if (has("--list-mb=")) {
            options.listMegabytes = std::stod(value("--list-mb="));
        } else if (has("--inih-list=")) {
            options.inihList = value("--inih-list=");
        } else if (has("--inih-modules=")) {
            options.inihModules = std::stoul(value("--inih-modules="));
        } else {
            argv[kept++] = argv[i];  // Google Benchmark's own
        }
    }
    argc = kept;
    for (const auto* list : {&options.dispatchSizes, &options.saveSizes}) {
        if (std::any_of(list->begin(), list->end(), [](std::size_t count) { return count < 3; })) {
            std::fprintf(stderr, "kmbench: --dispatch-sizes and --save-sizes need module counts of 3 or more\n");
            return false;
        }
    }
    return CheckSizes(options);
}

// The sizes of the comparisons that are not the loads', where not given.
void TakeDefaults(Options& options, std::size_t scaleSize)
{
    if (options.dispatchSizes.empty()) {
        options.dispatchSizes = {scaleSize};
        if (!options.quick) options.dispatchSizes.push_back(100000);
    }
    if (options.saveSizes.empty()) {
        options.saveSizes = {scaleSize};
        if (!options.quick) options.saveSizes.push_back(100000);
    }
    if (options.editSize == kUnset) options.editSize = options.quick ? 100 : 2000;
    if (options.listMegabytes < 0) options.listMegabytes = options.quick ? 0 : 100;
}

// The inih peer of keymap list, as a process of its own so that its peak
// memory is its own: the generated folder's key maps loaded with inih, the
// number of assignments printed.
int InihList(const Options& options)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < options.inihModules; ++i) names.push_back(ModuleName(i));
    names.push_back("TopLayer");
    const InihLoad load = LoadWithInih(BenchFolder{options.inihList}, names);
    std::printf("%zu\n", load.assignments);
    return load.parsed ? 0 : 1;
}

std::unique_ptr<BigListCase> MakeBigList(const std::filesystem::path& root, const SizeCase& scale, double megabytes,
                                         std::uint64_t seed)
{
    auto made = std::make_unique<BigListCase>();
    made->folder.base = root / "big";
    const double perModule = static_cast<double>(scale.settings.bytes) / static_cast<double>(scale.modules.size());
    made->modules = static_cast<std::size_t>(megabytes * 1e6 / perModule);
    const GeneratedSettings settings = GenerateSettings(made->folder, made->modules, seed);
    made->assignments = CountLoadedAssignments(settings);
    made->megabytes = static_cast<double>(settings.bytes) / (1024.0 * 1024.0);
    return made;
}

}  // namespace

int Run(int argc, char** argv)
{
    auto context = std::make_unique<Context>();
    g_context = context.get();
    if (!ParseOptions(argc, argv, context->options)) return 2;
    if (!context->options.inihList.empty()) return InihList(context->options);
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
    context->root = root;
    Options& options = context->options;
    TakeDefaults(options, context->scaleSize);
    for (const std::size_t count : options.saveSizes) {
        context->saveCases.emplace(count, MakeCase(root / ("save" + std::to_string(count)), count, options.seed));
    }
    if (options.editSize > 0) context->edit = MakeEditCase(root, options.editSize, options.seed);
    if (options.listMegabytes > 0) {
        context->bigList = MakeBigList(root, context->cases.at(context->scaleSize), options.listMegabytes, options.seed);
    }
    std::printf("kmbench: settings in %s, seed 0x%llx\n", root.c_str(),
                static_cast<unsigned long long>(context->options.seed));

    RegisterAll(*context);
    benchmark::RunSpecifiedBenchmarks(&context->reporter);
    benchmark::Shutdown();
    context->dispatch.reset();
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
