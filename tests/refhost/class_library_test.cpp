/*
 * Checks two pieces of process-wide state: the current resource handle and the string tables
 * registered per module. A scope object sets the handle and puts the earlier one back when it
 * ends; a string is then found by module handle and number, and the current handle can serve as
 * that module. Tables outlive a single test unless they are unregistered, so the string table
 * fixture removes its two modules after each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/class_library.h"
#include "host/utility_library.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// Module handles only serve as keys here; none of them is a loaded module.
HINSTANCE FakeModule(std::uintptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

// Number 1 also occurs in kOtherStrings with another text, so a lookup that ignored the module
// would be caught.
const XStringTableEntry kMapperStrings[] = {
    {1, TEXT("Global Shortcuts")},
    {2, TEXT("Global Shortcuts Conditional")},
};
const XStringTableEntry kOtherStrings[] = {{1, TEXT("Other")}};

// A missing string becomes a visible marker, because building a string from a null pointer is
// undefined; a failed comparison can then print both sides.
WideString Text(const WCHAR* text)
{
    return text ? WideString(text) : WideString(TEXT("<null>"));
}

TEST(ResourceScopeTest, NestedScopesRestoreEachPreviousHandle)
{
    const HINSTANCE outer = XGetResourceHandle();
    {
        const CResourceScope first(FakeModule(0x1000));
        EXPECT_EQ(FakeModule(0x1000), XGetResourceHandle());
        {
            const CResourceScope second(FakeModule(0x2000));
            EXPECT_EQ(FakeModule(0x2000), XGetResourceHandle());
        }
        EXPECT_EQ(FakeModule(0x1000), XGetResourceHandle());
    }
    EXPECT_EQ(outer, XGetResourceHandle());
}

TEST(ResourceScopeTest, SetReturnsPreviousHandle)
{
    // Each call hands back what the call before it stored, and the last one also restores the
    // handle the test started with.
    const HINSTANCE outer = XSetResourceHandle(FakeModule(0x1000));
    EXPECT_EQ(FakeModule(0x1000), XSetResourceHandle(FakeModule(0x2000)));
    EXPECT_EQ(FakeModule(0x2000), XSetResourceHandle(outer));
}

class StringTableTest : public ::testing::Test {
protected:
    // Both modules are unregistered whether or not the test registered them, so unregistering an
    // unknown module has to be harmless.
    void TearDown() override
    {
        XUnregisterStringTable(m_mapper);
        XUnregisterStringTable(m_other);
    }
    const HINSTANCE m_mapper = FakeModule(0x10000);
    const HINSTANCE m_other = FakeModule(0x20000);
};

TEST_F(StringTableTest, FindsRegisteredStringsByModuleAndNumber)
{
    ASSERT_NE(0, XRegisterStringTable(m_mapper, kMapperStrings, 2));
    ASSERT_NE(0, XRegisterStringTable(m_other, kOtherStrings, 1));
    struct Case {
        HINSTANCE module;
        DWORD id;
        const WCHAR* expected;
    };
    // Besides the hits, the rows try a number past the end of each table, number 0, a module
    // without a table and a null module.
    const Case cases[] = {
        {m_mapper, 1, TEXT("Global Shortcuts")}, {m_mapper, 2, TEXT("Global Shortcuts Conditional")},
        {m_other, 1, TEXT("Other")},             {m_mapper, 3, nullptr},
        {m_other, 2, nullptr},                   {m_mapper, 0, nullptr},
        {FakeModule(0x30000), 1, nullptr},       {nullptr, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "module " << c.module << " string " << c.id);
        EXPECT_EQ(Text(c.expected), Text(XGetString(c.module, c.id)));
    }
}

TEST_F(StringTableTest, TextStaysValidAcrossLaterCalls)
{
    ASSERT_NE(0, XRegisterStringTable(m_mapper, kMapperStrings, 2));
    const WCHAR* const first = XGetString(m_mapper, 1);
    XGetString(m_mapper, 2);
    // Number 7 has no entry, so the first pointer must survive a failed lookup as well as a
    // successful one.
    XGetString(m_mapper, 7);
    EXPECT_EQ(Text(TEXT("Global Shortcuts")), Text(first));
}

TEST_F(StringTableTest, CurrentModuleFindsItsStrings)
{
    ASSERT_NE(0, XRegisterStringTable(m_mapper, kMapperStrings, 2));
    const CResourceScope scope(m_mapper);
    EXPECT_EQ(Text(TEXT("Global Shortcuts Conditional")), Text(XGetString(XGetResourceHandle(), 2)));
}

TEST_F(StringTableTest, RegisteringAgainReplacesAndUnregisteringForgets)
{
    ASSERT_NE(0, XRegisterStringTable(m_mapper, kMapperStrings, 2));
    // The second table has only number 1. Number 2 must therefore vanish, which shows that the
    // tables are replaced and not merged.
    ASSERT_NE(0, XRegisterStringTable(m_mapper, kOtherStrings, 1));
    EXPECT_EQ(Text(TEXT("Other")), Text(XGetString(m_mapper, 1)));
    EXPECT_EQ(nullptr, XGetString(m_mapper, 2));
    XUnregisterStringTable(m_mapper);
    EXPECT_EQ(nullptr, XGetString(m_mapper, 1));
}

TEST_F(StringTableTest, RefusesNullModuleOrTable)
{
    EXPECT_EQ(0, XRegisterStringTable(nullptr, kMapperStrings, 2));
    EXPECT_EQ(0, XRegisterStringTable(m_mapper, nullptr, 2));
    // A refused registration leaves no partial entry behind.
    EXPECT_EQ(nullptr, XGetString(m_mapper, 1));
}

}  // namespace
