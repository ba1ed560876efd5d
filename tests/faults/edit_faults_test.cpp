// keymap's edits with a file call failing or the process killed at every
// point of the edit: the watched calls (open, read, write, fsync, rename,
// close) on the settings folder's files, through the preloaded fault shim
// (io_fault_shim.cpp). After each run a clean process loads the key maps
// again and they must be exactly the old or exactly the new ones; an exit of
// 0 means the new ones (nothing lost silently), a non-zero exit the old ones
// with the user's file byte for byte as it was. A kill has no exit status:
// the old or the new key maps, nothing between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_folder.h"

namespace kmtest {
namespace {

namespace fs = std::filesystem;

// Watched calls of one kind are tried at every N up to this many, and at
// this many points spread over the edit's calls beyond it: the run time of
// the whole table stays within a minute on two cores.
constexpr long kMostPoints = 40;

const std::vector<std::string> kKinds{"open", "read", "write", "fsync", "rename", "close"};
const std::vector<std::string> kActions{"EIO", "ENOSPC", "kill"};

// The user's own keys before each edit: a list beside a factory key, a
// combination the factory leaves empty, an Alt list of the user's own and a
// key in another key map.
const std::vector<std::vector<std::string>> kUserKeys{{"set", "Browser", "F4", "0x0304"},
                                                      {"set", "Browser", "Shift+F7", "0x0307"},
                                                      {"set", "Browser", "Alt+A", "0x0310"},
                                                      {"set", "Timeline", "Alt+Q", "0x0150"}};

struct EditCase {
    const char* name;
    std::vector<std::string> arguments;
    bool newUser = false;  // the user has no folder yet instead of the keys above
};

// Failure messages name the edit by its row's name.
void PrintTo(const EditCase& edit, std::ostream* out)
{
    *out << edit.name;
}

// Each edit changes one table of a key map that holds the user's keys. The
// names are those of the ctest runs in tests/CMakeLists.txt, one run per edit.
const std::vector<EditCase> kEdits{
    {"Grows", {"set", "Browser", "F5", "0x0303"}},           // a list of two takes a third
    {"Shrinks", {"unset", "Browser", "F4"}},                  // two to one
    {"FromEmpty", {"set", "Browser", "Ctrl+F8", "0x0308"}},   // count 0 to one
    {"ToEmpty", {"unset", "Browser", "Shift+F7"}},            // the only key of a combination
    {"RemovesFactoryKey", {"unset", "Timeline", "Shift+Z"}},  // a removal that the factory's list must not undo
    {"NewUser", {"set", "Browser", "F5", "0x0303"}, true},    // the user's folder and file are made
};

// What one run did, as seen by a clean process afterwards.
enum class Outcome {
    Kept,              // the old key maps (and, after a refusal, the old bytes)
    Made,              // exit 0 and the new key maps
    LostSilently,      // exit 0 and the old key maps
    TornSilently,      // exit 0 and neither
    TornOnFailure,     // a refusal or a kill that left neither
    ChangedOnFailure,  // a refusal that left the new key maps or other bytes
};

struct Tally {
    int runs = 0;
    int faulted = 0;  // runs in which the planned call came
    std::map<Outcome, int> outcomes;
};

std::vector<std::string> With(const fs::path& folder, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"--settings", folder.string(), "--user", "tester"});
    return arguments;
}

std::optional<std::string> BytesIfAny(const fs::path& file)
{
    if (!fs::exists(file)) {
        return std::nullopt;
    }
    return ReadFileBytes(file);
}

// The environment of one run, set while it lives; the test program's own
// calls never pass through the shim, which only a started program preloads.
class FaultEnvironment {
public:
    FaultEnvironment(const fs::path& folder, const std::string& kind, long at, const std::string& action,
                     const fs::path& report)
    {
        Set("LD_PRELOAD", KM_FAULT_SHIM);
        Set("KM_FAULT_FOLDER", folder.string());
        Set("KM_FAULT_REPORT", report.string());
        if (!kind.empty()) {
            Set("KM_FAULT_KIND", kind);
            Set("KM_FAULT_AT", std::to_string(at));
            Set("KM_FAULT_ACTION", action);
        }
        // A sanitizer's run time wants to come first among the loaded
        // libraries; the shim comes before it and passes every call on.
        const char* asan = std::getenv("ASAN_OPTIONS");
        Set("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + (asan != nullptr ? ":" : "") +
                                "verify_asan_link_order=0");
    }
    ~FaultEnvironment()
    {
        for (const auto& [name, before] : m_before) {
            if (before) {
                setenv(name.c_str(), before->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    FaultEnvironment(const FaultEnvironment&) = delete;
    FaultEnvironment& operator=(const FaultEnvironment&) = delete;

private:
    void Set(const std::string& name, const std::string& value)
    {
        if (m_before.count(name) == 0) {
            const char* before = std::getenv(name.c_str());
            m_before[name] = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::map<std::string, std::optional<std::string>> m_before;
};

// Watched calls per kind, as the shim reported them.
std::map<std::string, long> ReadReport(const fs::path& report)
{
    std::map<std::string, long> counts;
    std::istringstream lines(ReadFileBytes(report));
    std::string kind;
    long count = 0;
    while (lines >> kind >> count) {
        counts[kind] = count;
    }
    return counts;
}

// The points N at which a kind's call is made faulty: every one while they
// are few, else a spread that keeps the first and the last.
std::vector<long> Points(long calls)
{
    std::vector<long> points;
    if (calls <= kMostPoints) {
        for (long n = 1; n <= calls; ++n) {
            points.push_back(n);
        }
        return points;
    }
    for (long i = 0; i < kMostPoints; ++i) {
        points.push_back(1 + i * (calls - 1) / (kMostPoints - 1));
    }
    return points;
}

const char* NameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Kept: return "kept";
    case Outcome::Made: return "made";
    case Outcome::LostSilently: return "exit 0 but old";
    case Outcome::TornSilently: return "exit 0 but neither old nor new";
    case Outcome::TornOnFailure: return "neither old nor new";
    case Outcome::ChangedOnFailure: return "file changed by a failed edit";
    }
    return "?";
}

// The problems that the runs of one edit showed, in two kinds.
struct EditFindings {
    bool ran = false;                      // the settings were laid out and every run made
    std::string table;                     // one line per kind and action: runs and outcomes
    std::vector<std::string> lost;         // a key map neither old nor new, or old after exit 0
    std::vector<std::string> leftChanged;  // a refused edit that changed the user's file
};

// One edit laid out and run under every fault.
class EditUnderFaults {
public:
    explicit EditUnderFaults(const EditCase& edit) : m_edit(edit) {}

    EditFindings Run()
    {
        Prepare();
        if (::testing::Test::HasFatalFailure()) {
            return {};
        }
        return RunTable();
    }

private:
    void Prepare()
    {
        ASSERT_EQ(Keymap(Pristine(), {"init"}).status, 0);
        for (const std::vector<std::string>& key : m_edit.newUser ? std::vector<std::vector<std::string>>{} : kUserKeys) {
            const ProcessResult set = Keymap(Pristine(), key);
            ASSERT_EQ(set.status, 0) << set.err;
        }
        m_oldUserFile = BytesIfAny(UserFile(Pristine()));
        m_oldKeyMaps = KeyMaps(Pristine());
        ASSERT_FALSE(m_oldKeyMaps.empty());

        // The edit without any fault: its exit status, file and key maps are the "new" state.
        LayOut(Expected());
        m_cleanStatus = Keymap(Expected(), m_edit.arguments).status;
        m_newUserFile = BytesIfAny(UserFile(Expected()));
        m_newKeyMaps = KeyMaps(Expected());
        ASSERT_NE(m_cleanStatus, -1);
    }

    static ProcessResult Keymap(const fs::path& folder, const std::vector<std::string>& arguments)
    {
        return RunProgram(KM_KEYMAP_FILE_NAME, With(folder, arguments));
    }

    // Every keyboard key map as a fresh process loads it.
    static std::string KeyMaps(const fs::path& folder)
    {
        const ProcessResult exported = Keymap(folder, {"export"});
        return exported.status == 0 ? exported.out : "export failed: " + exported.err;
    }

    fs::path Pristine() const { return m_temp.Path() / "pristine"; }
    fs::path Expected() const { return m_temp.Path() / "expected"; }
    fs::path Work() const { return m_temp.Path() / "work"; }
    fs::path Report() const { return m_temp.Path() / "calls.txt"; }
    static fs::path UserFolder(const fs::path& folder) { return folder / "Users" / "tester"; }
    static fs::path UserFile(const fs::path& folder) { return UserFolder(folder) / "Settings" / "Settings.ini"; }

    // A copy of the settings before the edit, its files settled as a user's
    // files are (the store trusts a copy of a file changed long ago).
    void LayOut(const fs::path& folder) const
    {
        fs::remove_all(folder);
        fs::copy(Pristine(), folder, fs::copy_options::recursive);
        const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                fs::last_write_time(entry.path(), settled);
            }
        }
    }

    // The calls of each kind that the edit makes without a fault.
    std::map<std::string, long> CallsOfCleanEdit() const
    {
        LayOut(Work());
        fs::remove(Report());
        {
            const FaultEnvironment environment(Work(), "", 0, "", Report());
            Keymap(Work(), m_edit.arguments);
        }
        std::map<std::string, long> calls = ReadReport(Report());
        EXPECT_GT(calls["open"], 0) << "the fault shim " << KM_FAULT_SHIM << " was not preloaded, or saw no file";
        return calls;
    }

    Outcome Judge(int status, bool killed, std::string& detail) const
    {
        const std::optional<std::string> userFile = BytesIfAny(UserFile(Work()));
        std::string keyMaps;
        bool isOld = userFile == m_oldUserFile;
        bool isNew = userFile == m_newUserFile;
        if (!isOld && !isNew) {
            keyMaps = KeyMaps(Work());
            isOld = keyMaps == m_oldKeyMaps;
            isNew = keyMaps == m_newKeyMaps;
        }
        detail = "user file now:\n" + userFile.value_or("(none)") + "\n";
        if (!isOld && !isNew) {
            return status == 0 && !killed ? Outcome::TornSilently : Outcome::TornOnFailure;
        }
        if (killed) {
            return isNew ? Outcome::Made : Outcome::Kept;
        }
        if (status == 0) {
            return isNew ? Outcome::Made : Outcome::LostSilently;
        }
        // A refusal leaves the file as it was, byte for byte, and makes no
        // file or folder for a user who had none.
        const bool folderAsBefore = fs::exists(UserFolder(Work())) == fs::exists(UserFolder(Pristine()));
        return userFile == m_oldUserFile && folderAsBefore ? Outcome::Kept : Outcome::ChangedOnFailure;
    }

    EditFindings RunTable()
    {
        EditFindings findings;
        const std::map<std::string, long> calls = CallsOfCleanEdit();
        std::ostringstream table;
        table << m_edit.name << ": keymap";
        for (const std::string& word : m_edit.arguments) {
            table << ' ' << word;
        }
        table << " (exit " << m_cleanStatus << " without faults)\n";
        for (const std::string& kind : kKinds) {
            const long count = calls.count(kind) != 0 ? calls.at(kind) : 0;
            for (const std::string& action : kActions) {
                Tally tally;
                for (const long at : Points(count)) {
                    LayOut(Work());
                    fs::remove(Report());
                    ProcessResult result;
                    {
                        const FaultEnvironment environment(Work(), kind, at, action, Report());
                        result = Keymap(Work(), m_edit.arguments);
                    }
                    const bool killed = action == "kill" && result.status == -1;
                    const std::map<std::string, long> made = ReadReport(Report());
                    ++tally.runs;
                    tally.faulted += killed || (made.count(kind) != 0 && made.at(kind) >= at) ? 1 : 0;
                    std::string detail;
                    const Outcome outcome = Judge(result.status, killed, detail);
                    ++tally.outcomes[outcome];
                    if (outcome != Outcome::Kept && outcome != Outcome::Made) {
                        std::ostringstream problem;
                        problem << m_edit.name << ": " << action << " at " << kind << " call " << at << " of " << count
                                << ": " << NameOf(outcome) << " (exit " << result.status << ")\n"
                                << result.err << detail;
                        (outcome == Outcome::ChangedOnFailure ? findings.leftChanged : findings.lost)
                            .push_back(problem.str());
                    }
                }
                table << "  " << kind << " x " << action << ": " << tally.runs << " runs (" << tally.faulted
                      << " reached the fault), " << count << " calls";
                for (const auto& [outcome, number] : tally.outcomes) {
                    table << ", " << NameOf(outcome) << " " << number;
                }
                table << '\n';
            }
        }
        findings.table = table.str();
        findings.ran = true;
        return findings;
    }

    const EditCase& m_edit;
    TempFolder m_temp;
    std::optional<std::string> m_oldUserFile;
    std::optional<std::string> m_newUserFile;
    std::string m_oldKeyMaps;
    std::string m_newKeyMaps;
    int m_cleanStatus = -1;
};

// Both promises are judged on the same runs, which each edit makes once.
const EditFindings& FindingsOf(const EditCase& edit)
{
    static std::map<std::string, EditFindings> found;
    if (found.count(edit.name) == 0) {
        found[edit.name] = EditUnderFaults(edit).Run();
        std::printf("%s", found[edit.name].table.c_str());
    }
    return found[edit.name];
}

std::string Joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems) {
        text += problem + "\n";
    }
    return text;
}

class EditFaults : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditFaults, LeaveTheOldOrTheNewKeyMapsAndExitZeroOnlyForTheNew)
{
    const EditFindings& findings = FindingsOf(GetParam());
    ASSERT_TRUE(findings.ran) << "the settings of the edit could not be laid out";
    EXPECT_TRUE(findings.lost.empty()) << findings.lost.size() << " runs:\n" << Joined(findings.lost);
}

TEST_P(EditFaults, RefusedLeaveTheUserFileByteForByte)
{
    const EditFindings& findings = FindingsOf(GetParam());
    ASSERT_TRUE(findings.ran) << "the settings of the edit could not be laid out";
    EXPECT_TRUE(findings.leftChanged.empty()) << findings.leftChanged.size() << " runs:\n"
                                              << Joined(findings.leftChanged);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditFaults, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& edit) { return std::string(edit.param.name); });

}  // namespace
}  // namespace kmtest
