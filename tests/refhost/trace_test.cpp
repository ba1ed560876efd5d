/*
 * Checks the lines that wPrintf sends to the host's trace sink: their formatting, channel, level
 * and length limit. The fixture resets the host before each test and sets Collect as the sink,
 * with its own m_lines as the context. A print reaches Collect before wPrintf returns, so the
 * tests look at m_lines right after the call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host/utility_library.h"
#include "refhost/reference_host.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// One line as the sink got it; text is a copy, so it does not depend on the sender's buffer after
// the call.
struct TraceLine {
    UINT channel;
    UINT level;
    WideString text;
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RefHost_Reset();
        RefHost_SetTraceSink(&TraceTest::Collect, &m_lines);
    }
    // Takes the sink away while m_lines still exists, since the host was given a pointer to it.
    void TearDown() override { RefHost_Reset(); }

    static void Collect(void* context, UINT channel, UINT level, const WCHAR* line)
    {
        static_cast<std::vector<TraceLine>*>(context)->push_back({channel, level, line});
    }

    // The placeholder lets a test without lines fail by comparison, where back() on an empty
    // vector would be undefined.
    WideString LastLine() const { return m_lines.empty() ? WideString(TEXT("<none>")) : m_lines.back().text; }

    std::vector<TraceLine> m_lines;
};

TEST_F(TraceTest, FormatsConversions)
{
    const WCHAR* const noText = nullptr;
    struct Case {
        const char* name;
        std::function<void()> print;
        const WCHAR* expected;
    };
    // Neighbouring rows need different texts, because a print that sends nothing leaves the line
    // before it as the last. A width counts the sign, so %05d of -42 gives -0042, and it does not
    // cut, so %3d keeps 12345 whole. An unknown conversion is copied and takes no argument, so in
    // the %q row the 3 is left for %d.
    const Case cases[] = {
        {"plain text", [] { wPrintf(10, 2, TEXT("ClearMapperCache\r\n")); }, TEXT("ClearMapperCache\r\n")},
        {"text", [] { wPrintf(10, 2, TEXT("Register Module %s\r\n"), TEXT("Mixer")); },
         TEXT("Register Module Mixer\r\n")},
        {"null text", [=] { wPrintf(10, 2, TEXT("[%s]"), noText); }, TEXT("[(null)]")},
        {"text in width", [] { wPrintf(1, 1, TEXT("[%6s|%-6s]"), TEXT("ab"), TEXT("cd")); },
         TEXT("[    ab|cd    ]")},
        {"signed", [] { wPrintf(1, 1, TEXT("%d %d %d"), 0, -42, 17); }, TEXT("0 -42 17")},
        {"int limits", [] { wPrintf(1, 1, TEXT("%d %d"), INT_MIN, INT_MAX); },
         TEXT("-2147483648 2147483647")},
        {"signed width", [] { wPrintf(1, 1, TEXT("[%5d|%05d|%-5d|%3d]"), 42, -42, 42, 12345); },
         TEXT("[   42|-0042|42   |12345]")},
        {"unsigned", [] { wPrintf(1, 1, TEXT("%u %u"), 0u, 4294967295u); }, TEXT("0 4294967295")},
        {"hex", [] { wPrintf(1, 1, TEXT("%x %X %x"), 0xBEEFu, 0xBEEFu, 0u); }, TEXT("beef BEEF 0")},
        {"key map entry", [] { wPrintf(1, 1, TEXT("%s %08X:%08X;"), TEXT("Mixer"), 0x20041u, 7u); },
         TEXT("Mixer 00020041:00000007;")},
        {"hex full width", [] { wPrintf(1, 1, TEXT("%08X"), 0xFFFFFFFFu); }, TEXT("FFFFFFFF")},
        {"percent", [] { wPrintf(1, 1, TEXT("100%% %d%%"), 5); }, TEXT("100% 5%")},
        {"unknown conversion", [] { wPrintf(1, 1, TEXT("%q %5c %d"), 3); }, TEXT("%q %5c 3")},
        {"trailing percent", [] { wPrintf(1, 1, TEXT("50%")); }, TEXT("50%")},
        {"trailing flags", [] { wPrintf(1, 1, TEXT("x%-0")); }, TEXT("x%-0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.print();
        EXPECT_EQ(WideString(c.expected), LastLine());
    }
}

TEST_F(TraceTest, ChannelAndLevelReachSink)
{
    wPrintf(10, 2, TEXT("a"));
    wPrintf(10, 5, TEXT("b"));
    ASSERT_EQ(2u, m_lines.size());
    EXPECT_EQ(10u, m_lines[0].channel);
    EXPECT_EQ(2u, m_lines[0].level);
    EXPECT_EQ(10u, m_lines[1].channel);
    EXPECT_EQ(5u, m_lines[1].level);
}

TEST_F(TraceTest, LinesAreCutAt1023Characters)
{
    const WideString longText(2000, 'w');
    wPrintf(1, 1, TEXT("%s"), longText.c_str());
    // The padding alone passes the limit: of 4999 blanks and the 7, only the first 1023 blanks
    // remain.
    wPrintf(1, 1, TEXT("%5000d"), 7);
    // A width beyond any integer must neither overflow nor run away.
    wPrintf(1, 1, TEXT("%99999999999999999999d|"), 7);
    ASSERT_EQ(3u, m_lines.size());
    EXPECT_EQ(longText.substr(0, 1023), m_lines[0].text);
    EXPECT_EQ(WideString(1023, ' '), m_lines[1].text);
    EXPECT_EQ(1023u, m_lines[2].text.size());
}

TEST_F(TraceTest, LineAtExactlyTheLimitIsWhole)
{
    // 1022 characters and the '!' make 1023, the longest line that is sent whole.
    const WideString text(1022, 'w');
    wPrintf(1, 1, TEXT("%s!"), text.c_str());
    EXPECT_EQ(text + TEXT("!"), LastLine());
}

TEST_F(TraceTest, NullFormatResetAndNullSinkSendNothing)
{
    wPrintf(1, 1, nullptr);
    // Reset drops the sink that SetUp put in place, so the next print has nowhere to go.
    RefHost_Reset();
    wPrintf(1, 1, TEXT("after reset"));
    RefHost_SetTraceSink(&TraceTest::Collect, &m_lines);
    RefHost_SetTraceSink(nullptr, nullptr);
    wPrintf(1, 1, TEXT("after null sink"));
    EXPECT_TRUE(m_lines.empty());
}

}  // namespace
