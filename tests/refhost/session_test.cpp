#include <gtest/gtest.h>

#include <string>

#include "host/session.h"

namespace {

using WideString = std::basic_string<WCHAR>;

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override { CSessionManager::SetCurrentUserPath(nullptr); }
};

TEST_F(SessionTest, KeepsOwnCopyOfUserFolder)
{
    WCHAR folder[] = TEXT("/home/anna");
    CSessionManager::SetCurrentUserPath(folder);
    folder[1] = 'X';
    const WCHAR* const path = CSessionManager::GetCurrentUserPath();
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(WideString(TEXT("/home/anna")), path);
}

TEST_F(SessionTest, NullFolderMeansNoUser)
{
    CSessionManager::SetCurrentUserPath(TEXT("/home/anna"));
    CSessionManager::SetCurrentUserPath(nullptr);
    EXPECT_EQ(nullptr, CSessionManager::GetCurrentUserPath());
}

// A caller on another thread may still hold the folder it was handed when
// the user switches; the sanitizer build catches a freed one.
TEST_F(SessionTest, LatestFolderWinsAndAFolderHandedOutStaysReadable)
{
    CSessionManager::SetCurrentUserPath(TEXT("/home/anna"));
    const WCHAR* const handedOut = CSessionManager::GetCurrentUserPath();
    CSessionManager::SetCurrentUserPath(TEXT("/home/ben"));
    EXPECT_EQ(WideString(TEXT("/home/ben")), CSessionManager::GetCurrentUserPath());
    CSessionManager::SetCurrentUserPath(nullptr);
    EXPECT_EQ(WideString(TEXT("/home/anna")), handedOut);
}

}  // namespace
