// A Settings.ini that is a symbolic link: saves go to the file the link names.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

namespace fs = std::filesystem;
using kmtest::kUser;
using kmtest::SettingsStoreTest;
using kmtest::WideString;

// Lets an account without the privilege make links where the system allows it
// (developer mode); older systems refuse the flag itself.
constexpr DWORD kUnprivilegedLink = 0x2;

bool IsLink(const fs::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Makes a file link; an empty text when it is there, else why not.
std::string MakeLink(const fs::path& link, const WideString& target)
{
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), kUnprivilegedLink) &&
        !CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) {
        return "this account may not create symbolic links (error " + std::to_string(GetLastError()) + ")";
    }
    if (!IsLink(link)) {
        return "the system reports a symbolic link made, but there is none (Wine 8 does that)";
    }
    return {};
}

TEST_F(SettingsStoreTest, SaveWritesThroughASymbolicLinkAndKeepsIt)
{
    const fs::path links = UserFolder() / "Settings";
    fs::create_directories(links);
    fs::create_directories(UserFolder() / "chain");
    const std::string old = "; kept\r\n[S]\r\nOLD_DW=1\r\n";
    WriteBytes(UserFolder() / "chain" / "real.ini", old);
    // A relative link to a relative link in another folder, each read from its own folder.
    const std::string why = MakeLink(UserFolder() / "chain" / "hop.ini", TEXT("real.ini"));
    if (!why.empty()) {
        GTEST_SKIP() << "Saving through a symbolic link cannot be tested here: " << why;
    }
    ASSERT_EQ("", MakeLink(UserFile(), TEXT("..\\chain\\hop.ini")));

    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_EQ(old + "N_DW=2\r\n", ReadBytes(UserFolder() / "chain" / "real.ini"));
    EXPECT_TRUE(IsLink(UserFile())) << "the link was replaced";
    EXPECT_TRUE(IsLink(UserFolder() / "chain" / "hop.ini")) << "the link was replaced";
    EXPECT_EQ(std::optional<DWORD>(2), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    for (const fs::directory_entry& entry : fs::directory_iterator(UserFolder() / "chain")) {
        EXPECT_NE(entry.path().filename().wstring().front(), L'.') << entry.path() << " is left behind";
    }
    EXPECT_TRUE(fs::exists(LockFileOf(kUser))) << "the lock file stays beside the link";
}

// Another user of a shared folder may leave entries at the names a writer
// might take for its temporary file; a save passes them by and never writes
// through one. Links where the system makes them, else plain files.
TEST_F(SettingsStoreTest, SavePassesByEntriesPlantedAtTemporaryNames)
{
    const fs::path folder = UserFile().parent_path();
    fs::create_directories(folder);
    const fs::path victim = UserFolder() / "victim.txt";
    WriteBytes(victim, "the victim's own");
    const WideString planted[] = {TEXT("Settings.ini.tmp"), TEXT(".Settings.ini.tmp"), TEXT("Settings.ini~")};
    const std::string noLinks = MakeLink(folder / planted[0], victim.wstring());
    for (const WideString& name : planted) {
        if (!noLinks.empty()) {
            fs::remove(folder / name);
            WriteBytes(folder / name, "planted");
        } else if (name != planted[0]) {
            ASSERT_EQ("", MakeLink(folder / name, victim.wstring()));
        }
    }

    for (DWORD value = 1; value <= 3; ++value) {
        ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), value));
    }
    EXPECT_EQ(std::optional<DWORD>(3), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    EXPECT_EQ("the victim's own", ReadBytes(victim));
    for (const WideString& name : planted) {
        if (noLinks.empty()) {
            EXPECT_TRUE(IsLink(folder / name)) << fs::path(name) << " was replaced";
        } else {
            EXPECT_EQ("planted", ReadBytes(folder / name)) << fs::path(name) << " was written";
        }
    }
    if (!noLinks.empty()) {
        std::cout << "[ NOTE     ] planted files, not links: " << noLinks << "\n";
    }
}

}  // namespace
