// The store's trust in its own writes: a series of writes by this process
// reads the file for its first write at most, however recent the file's
// last change, while a replacement or an in-place change by anyone else
// within the same two seconds is seen by the next look. Reads and
// replacements are counted through the file layer's fault hook, which sees
// each of them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "refhost/reference_host.h"
#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

using kmtest::SettingsStoreTest;
using kmtest::WideString;
using kmtest::kUser;

// Counts the store's whole-file reads and replacements while it exists.
class FileCallCounter {
public:
    FileCallCounter() { RefHost_SetFileFaultHook(&Count, this); }
    ~FileCallCounter() { RefHost_SetFileFaultHook(nullptr, nullptr); }
    FileCallCounter(const FileCallCounter&) = delete;
    FileCallCounter& operator=(const FileCallCounter&) = delete;

    int Reads() const { return m_reads.load(); }
    int Replacements() const { return m_replacements.load(); }

private:
    static BOOL Count(void* context, RefHostFileCall call, const WCHAR* /*path*/)
    {
        auto* self = static_cast<FileCallCounter*>(context);
        ++(call == REFHOST_FILE_READ ? self->m_reads : self->m_replacements);
        return TRUE;
    }

    std::atomic<int> m_reads{0};
    std::atomic<int> m_replacements{0};
};

// Puts another file of the same size and write time in its place, as another
// writer's atomic replacement would: only its identity tells the change.
void ReplaceKeepingSizeAndTime(const std::filesystem::path& file, const std::string& bytes)
{
    ASSERT_EQ(std::filesystem::file_size(file), bytes.size());
    const std::filesystem::path replacement = file.parent_path() / "replacement.ini";
    kmtest::WriteFileBytes(replacement, bytes);
    std::filesystem::last_write_time(replacement, std::filesystem::last_write_time(file));
    std::filesystem::rename(replacement, file);
}

TEST_F(SettingsStoreTest, SeriesOfWritesReadsTheFileForItsFirstWriteAtMost)
{
    const struct {
        const char* label;
        bool anotherProgramWroteLast;  // else this process did, just now
        bool held;
        int reads;
    } cases[] = {
        {"after an own write", false, false, 0},
        {"after an own write, in a hold", false, true, 1},  // the hold's first look compares
        {"after another program's write", true, false, 2},  // the first write's look, and again under the lock
        {"after another program's write, in a hold", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(UserFile());
        ASSERT_EQ(1, WriteNumber(kUser, TEXT("Keep"), TEXT("K"), 7));
        if (c.anotherProgramWroteLast) {
            WriteBytes(UserFile(), "[Keep]\r\nK_DW=8\r\n");
        }

        const FileCallCounter counter;
        if (c.held) {
            ASSERT_EQ(1, CSiteManager::LockSettings(kUser));
        }
        std::string expected =
            std::string("[Keep]\r\nK_DW=") + (c.anotherProgramWroteLast ? "8" : "7") + "\r\n\r\n[S]\r\n";
        for (DWORD i = 0; i < 16; ++i) {
            const char letter = static_cast<char>('A' + i);
            const WideString name = WideString(TEXT("V")) + static_cast<WCHAR>(letter);
            ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), name, i + 0x10));
            EXPECT_EQ(std::optional<DWORD>(i + 0x10), ReadNumber(kUser, TEXT("S"), name));
            expected += std::string("V") + letter + "_DW=1" + "0123456789ABCDEF"[i] + "\r\n";  // stored in hex
        }
        EXPECT_EQ(std::optional<DWORD>(c.anotherProgramWroteLast ? 8 : 7), ReadNumber(kUser, TEXT("Keep"), TEXT("K")));
        if (c.held) {
            CSiteManager::UnlockSettings(kUser);
            EXPECT_EQ(std::optional<DWORD>(0x1F), ReadNumber(kUser, TEXT("S"), TEXT("VP")));
        }
        EXPECT_EQ(c.reads, counter.Reads());
        EXPECT_EQ(16, counter.Replacements());
        EXPECT_EQ(expected, ReadBytes(UserFile()));
    }
}

// Each change comes within a moment of the store's own write, far inside the
// two seconds in which a stamp alone cannot tell a change in place.
TEST_F(SettingsStoreTest, OthersChangesRightAfterAnOwnWriteAreSeen)
{
    const struct {
        const char* label;
        void (*change)(const std::filesystem::path&, const std::string&);
    } changes[] = {
        {"replaced at the same size and time", &ReplaceKeepingSizeAndTime},
        {"changed in place at the same size and time", &SettingsStoreTest::ChangeInPlaceKeepingTheTime},
    };
    enum class When { OutsideAHold, BeforeAHold, InsideAHold };
    for (const auto& c : changes) {
        for (const When when : {When::OutsideAHold, When::BeforeAHold, When::InsideAHold}) {
            SCOPED_TRACE(std::string(c.label) + ", case " + std::to_string(static_cast<int>(when)));
            std::filesystem::remove(UserFile());
            if (when == When::InsideAHold) {
                ASSERT_EQ(1, CSiteManager::LockSettings(kUser));
            }
            ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
            ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("M"), 2));
            ASSERT_EQ(std::optional<DWORD>(1), ReadNumber(kUser, TEXT("S"), TEXT("N")));
            c.change(UserFile(), "[S]\r\nN_DW=3\r\nM_DW=2\r\n");
            if (when == When::BeforeAHold) {
                ASSERT_EQ(1, CSiteManager::LockSettings(kUser));
            }
            EXPECT_EQ(std::optional<DWORD>(3), ReadNumber(kUser, TEXT("S"), TEXT("N")));

            // A write keeps the change, and so does one after the change
            // made again to the file this write left.
            ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("A"), 4));
            c.change(UserFile(), "[S]\r\nN_DW=5\r\nM_DW=2\r\nA_DW=4\r\n");
            ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("B"), 6));
            if (when != When::OutsideAHold) {
                CSiteManager::UnlockSettings(kUser);
            }
            EXPECT_EQ("[S]\r\nN_DW=5\r\nM_DW=2\r\nA_DW=4\r\nB_DW=6\r\n", ReadBytes(UserFile()));
        }
    }
}

}  // namespace
