#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/command_service.h"
#include "refhost/reference_host.h"
#include "tests/support/terminated_text.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// The module name is copied because the handler is given only a pointer to it; msg is kept as a
// pointer and compared for identity.
struct FiredCommand {
    WideString module;
    UINT command;
    LONG toggle;
    int reserved;
    MSG* msg;
};

class CommandServiceTest : public ::testing::Test {
protected:
    void SetUp() override { RefHost_Reset(); }
    void TearDown() override { RefHost_Reset(); }

    // The default result 7 is nonzero, so a caller that gets 0 back can't have received the
    // handler's answer.
    void RecordCommands(int result = 7)
    {
        m_result = result;
        RefHost_SetCommandHandler(&CommandServiceTest::Record, this);
    }

    // The handler is a plain function with a context pointer, so this member is static and finds
    // its fixture through context. The module must not be null, since a string is built from it.
    static int Record(void* context, const WCHAR* module, UINT command, LONG toggle, int reserved, MSG* msg)
    {
        auto* self = static_cast<CommandServiceTest*>(context);
        self->m_fired.push_back({module, command, toggle, reserved, msg});
        return self->m_result;
    }

    std::vector<FiredCommand> m_fired;
    int m_result = 0;
};

TEST_F(CommandServiceTest, FiredCommandReachesHandlerWithAllArguments)
{
    RecordCommands(42);
    MSG msg{};
    EXPECT_EQ(42, PILOT_FireCommand(TEXT("Editor"), 0x1234u, 1, -5, &msg));
    ASSERT_EQ(1u, m_fired.size());
    EXPECT_EQ(WideString(TEXT("Editor")), m_fired[0].module);
    EXPECT_EQ(0x1234u, m_fired[0].command);
    EXPECT_EQ(1, m_fired[0].toggle);
    EXPECT_EQ(-5, m_fired[0].reserved);
    EXPECT_EQ(&msg, m_fired[0].msg);
}

TEST_F(CommandServiceTest, FireWithoutHandlerOrModuleCallsNothing)
{
    // SetUp has just reset the host, so no handler is registered at this point.
    EXPECT_EQ(0, PILOT_FireCommand(TEXT("Editor"), 1, 0, 0, nullptr));
    RecordCommands();
    EXPECT_EQ(0, PILOT_FireCommand(nullptr, 1, 0, 0, nullptr));
    EXPECT_TRUE(m_fired.empty());
}

// A host's handler may well ask the service about the command it is running.
TEST_F(CommandServiceTest, HandlerMayCallBackIntoService)
{
    RefHost_SetCommandChecked(TEXT("Editor"), 3, TRUE);
    // The lambda captures nothing, which lets it convert to a function pointer. A service that
    // held an ordinary mutex while calling it would hang here.
    RefHost_SetCommandHandler(
        [](void*, const WCHAR* module, UINT command, LONG, int, MSG*) {
            return PILOT_IsCommandChecked(module, command);
        },
        nullptr);
    // The 1 passes through both calls: the checked query returns it to the handler, and firing
    // returns the handler's result.
    EXPECT_EQ(1, PILOT_FireCommand(TEXT("Editor"), 3, 0, 0, nullptr));
}

// Firing reads the handler without a lock: while another thread swaps
// handlers, every fire must still reach a handler with its own context,
// never one handler with the other's.
TEST_F(CommandServiceTest, HandlerSwappedMeanwhileIsCalledWithItsOwnContext)
{
    struct Binding {
        RefHostCommandHandler handler;
        int tag;
    };
    static constexpr RefHostCommandHandler kFirst = [](void* context, const WCHAR*, UINT, LONG, int, MSG*) {
        return *static_cast<const int*>(context) == 1 ? 1 : -1;
    };
    static constexpr RefHostCommandHandler kSecond = [](void* context, const WCHAR*, UINT, LONG, int, MSG*) {
        return *static_cast<const int*>(context) == 2 ? 2 : -1;
    };
    Binding bindings[] = {{kFirst, 1}, {kSecond, 2}};
    RefHost_SetCommandHandler(bindings[0].handler, &bindings[0].tag);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (unsigned i = 0; !done.load(); ++i) {
            Binding& next = bindings[i & 1u];
            RefHost_SetCommandHandler(next.handler, &next.tag);
        }
    });
    int seen[3] = {};
    int torn = 0;
    for (int i = 0; i < 200000; ++i) {
        const int result = PILOT_FireCommand(TEXT("Editor"), 1, 0, 0, nullptr);
        if (result == 1 || result == 2) {
            ++seen[result];
        } else {
            ++torn;
        }
    }
    done.store(true);
    swapper.join();
    EXPECT_EQ(0, torn);
    EXPECT_GT(seen[1] + seen[2], 0);
}

TEST_F(CommandServiceTest, CheckedStateIsPerModuleAndNumberWithExactName)
{
    RefHost_SetCommandChecked(TEXT("Editor"), 5, TRUE);
    RefHost_SetCommandChecked(TEXT("Mixer"), 9, TRUE);
    struct Case {
        const WCHAR* module;
        UINT command;
        bool checked;
    };
    // Both modules have a checked command, and the rows also ask each for the other's number. The
    // near misses in case, trailing space and prefix rule out any loose name comparison.
    const Case cases[] = {
        {TEXT("Editor"), 5, true},   {TEXT("Mixer"), 9, true},    {TEXT("editor"), 5, false},
        {TEXT("EDITOR"), 5, false},  {TEXT("Editor "), 5, false}, {TEXT("Edit"), 5, false},
        {TEXT("Editor"), 6, false},  {TEXT("Editor"), 9, false},  {TEXT("Mixer"), 5, false},
        {TEXT(""), 5, false},        {nullptr, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.module) << " command " << c.command);
        // A nonzero answer of any value counts as checked.
        EXPECT_EQ(c.checked, PILOT_IsCommandChecked(c.module, c.command) != 0);
    }
}

TEST_F(CommandServiceTest, ClearingAndResetForgetCheckedState)
{
    RefHost_SetCommandChecked(TEXT("Editor"), 5, TRUE);
    RefHost_SetCommandChecked(TEXT("Editor"), 6, TRUE);
    RefHost_SetCommandChecked(TEXT("Editor"), 5, FALSE);
    EXPECT_EQ(0, PILOT_IsCommandChecked(TEXT("Editor"), 5));
    EXPECT_NE(0, PILOT_IsCommandChecked(TEXT("Editor"), 6));
    RefHost_Reset();
    EXPECT_EQ(0, PILOT_IsCommandChecked(TEXT("Editor"), 6));
}

TEST_F(CommandServiceTest, ResetForgetsHandlerAndFocus)
{
    RecordCommands();
    RefHost_SetFocusModule(TEXT("Editor"));
    RefHost_Reset();
    EXPECT_EQ(0, PILOT_FireCommand(TEXT("Editor"), 1, 0, 0, nullptr));
    EXPECT_TRUE(m_fired.empty());
    // The leading 'x' shows that the failing query still writes an empty string.
    WCHAR name[16] = {'x', 0};
    EXPECT_EQ(0, PILOT_GetFocusModuleName(name, 16));
    EXPECT_EQ(0, name[0]);
}

// The buffer is followed by a guard region that must come back untouched.
TEST_F(CommandServiceTest, FocusNameIsCopiedAndCutToCapacity)
{
    struct Case {
        const WCHAR* focus;
        UINT capacity;
        const WCHAR* expected;
        int result;
    };
    // The capacity includes the terminator: "Editor" needs 7, so 6 gives "Edito" and 2 gives "E".
    // With 1 only the terminator fits, and the result is 0 as if nothing had focus.
    const Case cases[] = {
        {TEXT("Editor"), 100, TEXT("Editor"), 1}, {TEXT("Editor"), 7, TEXT("Editor"), 1},
        {TEXT("Editor"), 6, TEXT("Edito"), 1},    {TEXT("Editor"), 2, TEXT("E"), 1},
        {TEXT("Editor"), 1, TEXT(""), 0},         {nullptr, 100, TEXT(""), 0},
        {TEXT(""), 100, TEXT(""), 0},
    };
    constexpr WCHAR kGuard = 0x7E7E;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.focus) << " capacity " << c.capacity);
        RefHost_SetFocusModule(c.focus);
        std::array<WCHAR, 120> buffer;
        buffer.fill(kGuard);
        EXPECT_EQ(c.result, PILOT_GetFocusModuleName(buffer.data(), c.capacity) != 0 ? 1 : 0);
        EXPECT_EQ(WideString(c.expected), kmtest::TerminatedText(buffer.data(), buffer.data() + buffer.size()));
        // The check starts at the capacity and not at the terminator, so units between the two may
        // hold anything.
        for (std::size_t i = c.capacity; i < buffer.size(); ++i) {
            ASSERT_EQ(kGuard, buffer[i]) << "written past the capacity at " << i;
        }
    }
}

TEST_F(CommandServiceTest, FocusQueryWithoutBufferWritesNothing)
{
    RefHost_SetFocusModule(TEXT("Editor"));
    EXPECT_EQ(0, PILOT_GetFocusModuleName(nullptr, 100));
    // With capacity 0 there is no room even for a terminator, so the old text must survive.
    WCHAR untouched[4] = {'a', 'b', 'c', 0};
    EXPECT_EQ(0, PILOT_GetFocusModuleName(untouched, 0));
    EXPECT_EQ(WideString(TEXT("abc")), WideString(untouched));
}

}  // namespace
