#include <gtest/gtest.h>

#include <string>

#include "host/class_library.h"
#include "host/utility_library.h"

namespace {

// The test program is a real module without string resources: its strings
// come from the table it registers.
TEST(WindowsStringResourceTest, LoadedModuleWithoutResourceFallsBackToTable)
{
    const HINSTANCE self = GetModuleHandleW(nullptr);
    const XStringTableEntry strings[] = {{1, TEXT("From the table")}};
    ASSERT_NE(0, XRegisterStringTable(self, strings, 1));
    const WCHAR* const text = XGetString(self, 1);
    XUnregisterStringTable(self);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::wstring(L"From the table"), text);
    EXPECT_EQ(nullptr, XGetString(self, 1));
}

}  // namespace
