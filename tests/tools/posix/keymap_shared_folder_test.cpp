// keymap's written files where other users can reach them: a folder that a
// group shares, in which another member plants names ahead of the tool's
// writes, and private settings whose copies must stay private.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/tools/keymap_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kGroup = "km-shared";
constexpr const char* kVictim = "km-victim";
constexpr const char* kPlanter = "km-planter";

// The tests run as root, which every permission lets through: the two users
// are made here, once per machine, as system users without a home or a shell.
void EnsureUsers()
{
    const std::string group = kGroup;
    const std::string make = "getent group " + group + " >/dev/null || groupadd --system " + group + ";" +
                             "for u in " + kVictim + " " + kPlanter + "; do id -u $u >/dev/null 2>&1 || useradd "
                             "--system --no-create-home --shell /usr/sbin/nologin --groups " + group + " $u; done";
    // Two test programs may make them at once: the loser of that race finds them made.
    (void)std::system(("(" + make + ") 2>/dev/null").c_str());
    ASSERT_NE(getgrnam(kGroup), nullptr) << "cannot make the group " << kGroup
                                         << " (useradd and groupadd: bash scripts/ensure-tools.sh)";
    ASSERT_NE(getpwnam(kVictim), nullptr) << "cannot make the user " << kVictim;
    ASSERT_NE(getpwnam(kPlanter), nullptr) << "cannot make the user " << kPlanter;
}

void Own(const fs::path& path, const char* user, const char* group, fs::perms mode)
{
    ASSERT_EQ(::chown(path.c_str(), getpwnam(user)->pw_uid, getgrnam(group)->gr_gid), 0) << path;
    fs::permissions(path, mode);
}

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

uid_t OwnerOf(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
}

class KeymapSharedFolder : public kmtest::KeymapFixture {
protected:
    // Runs a program as one of the made users, with the groups it belongs to.
    static kmtest::ProcessResult RunAs(const char* user, const std::string& program, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--reuid", user, "--regid", user, "--init-groups", "--", program});
        return kmtest::RunProgram("/usr/bin/setpriv", arguments);
    }

    static std::string Keymap() { return (fs::read_symlink("/proc/self/exe").parent_path() / KM_KEYMAP_FILE_NAME).string(); }
};

// The planter links every name that a writer could be expected to use for its
// temporary file to the victim's private file; the victim's export and render
// into the shared folder write their own files and leave the private one, the
// links and their owners as they were.
TEST_F(KeymapSharedFolder, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough)
{
    EnsureUsers();
    const fs::path home = Temp() / "victim-home";
    const fs::path profile = home / ".profile";
    fs::create_directories(home);
    kmtest::WriteFileBytes(profile, "export PATH=$HOME/bin:$PATH\n");
    Own(profile, kVictim, kVictim, fs::perms::owner_read | fs::perms::owner_write);
    Own(home, kVictim, kVictim, fs::perms::owner_all);
    ASSERT_EQ(std::system(("chown -R " + std::string(kVictim) + " '" + Folder().string() + "'").c_str()), 0);

    const fs::path shared = Temp() / "shared";
    fs::create_directories(shared);
    Own(shared, "root", kGroup, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);

    struct Case {
        std::string output;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"keys.json", {"export", "Mixer"}},
        {"timeline.html", {"render", "Timeline"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::vector<std::string> planted = {c.output + ".tmp", "." + c.output + ".tmp", c.output + "~",
                                                  "." + c.output + ".swp"};
        for (const std::string& name : planted) {
            const kmtest::ProcessResult plant = RunAs(kPlanter, "/bin/ln", {"-s", profile.string(), (shared / name).string()});
            ASSERT_EQ(plant.status, 0) << plant.err;
        }

        std::vector<std::string> arguments = {"--settings", Folder().string(), "--user", "tester"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"--output", (shared / c.output).string()});
        const kmtest::ProcessResult written = RunAs(kVictim, Keymap(), arguments);
        ASSERT_EQ(written.status, 0) << written.err;

        EXPECT_EQ(kmtest::ReadFileBytes(profile), "export PATH=$HOME/bin:$PATH\n");
        EXPECT_EQ(ModeOf(profile), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / c.output)));
        EXPECT_EQ(OwnerOf(shared / c.output), getpwnam(kVictim)->pw_uid);
        EXPECT_THAT(kmtest::ReadFileBytes(shared / c.output), HasSubstr(c.arguments[0] == "export" ? "Mixer" : "<html"));
        for (const std::string& name : planted) {
            EXPECT_TRUE(fs::is_symlink(shared / name)) << name;
            EXPECT_EQ(fs::read_symlink(shared / name), profile) << name;
            EXPECT_EQ(OwnerOf(shared / name), getpwnam(kPlanter)->pw_uid) << name;
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(shared)) {
            ++entries;
        }
        EXPECT_EQ(entries, planted.size() + 1) << "no temporary file is left behind";
        fs::remove_all(shared);
        fs::create_directories(shared);
        Own(shared, "root", kGroup, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
    }
}

// A private settings file stays private through an import, which keeps a
// backup of it, and through restore-backup, which puts the backup back; a
// user's Settings.ini that is a link to a file kept elsewhere stays a link.
TEST_F(KeymapSharedFolder, PrivateSettingsKeepTheirModeAndTheirLink)
{
    const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "Settings.ini is a link" : "Settings.ini is a file");
        Ok({"set", "Mixer", "F7", "0x0201"});
        const fs::path kept = Temp() / "elsewhere" / "Settings.ini";
        if (linked) {
            fs::create_directories(kept.parent_path());
            fs::rename(UserFile(), kept);
            fs::create_symlink(kept, UserFile());
        }
        const fs::path file = linked ? kept : UserFile();
        fs::permissions(file, privateMode);
        const fs::path exported = Temp() / "mixer.json";
        Ok({"export", "Mixer", "--output", exported.string()});
        Ok({"set", "Mixer", "F7", "0x0202"});
        const std::string beforeImport = kmtest::ReadFileBytes(file);
        Ok({"import", exported.string()});
        const fs::path backup = UserFile().string() + ".backup";
        EXPECT_EQ(ModeOf(backup), privateMode);
        EXPECT_EQ(ModeOf(file), privateMode);

        Ok({"restore-backup"});
        EXPECT_EQ(fs::is_symlink(UserFile()), linked);
        EXPECT_EQ(kmtest::ReadFileBytes(file), beforeImport);
        EXPECT_EQ(ModeOf(file), privateMode);
        EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("0x0202"));
        fs::remove_all(UserFile().parent_path());
        fs::remove_all(kept.parent_path());
    }
}

}  // namespace
