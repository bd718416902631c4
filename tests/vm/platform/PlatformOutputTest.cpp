/*
 * Checks that console text reaches the print hook unchanged and that diagnostics are formatted and
 * cut to length. The fixture empties the shared string and installs the hook before each test,
 * then removes the hook.
 */
#include "vm/platform/PlatformOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The hook is a plain function without a context argument, so what it receives has to be kept in a
// global.
std::string g_written;

void capture(const char* text)
{
    g_written += text;
}

class PlatformOutput : public testing::Test {
protected:
    void SetUp() override
    {
        g_written.clear();
        razuvez::setPrintHook(capture);
    }
    void TearDown() override { razuvez::setPrintHook(nullptr); }
};

TEST_F(PlatformOutput, ConsoleTextGoesToTheInstalledHook)
{
    razuvez::vmConsoleWrite("hello\n");
    EXPECT_EQ(g_written, "hello\n");
}

TEST_F(PlatformOutput, DiagnosticIsFormattedAndCutTo1023Characters)
{
    struct Case {
        size_t length;
        size_t written;
    };
    // The lengths straddle the limit: 1023 characters pass whole, 1024 lose one.
    const Case cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {5000, 1023}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        g_written.clear();
        const std::string text(c.length, 'x');
        TVgc::logMessage("%s", text.c_str());
        EXPECT_EQ(g_written, text.substr(0, c.written));
    }
    g_written.clear();
    TVgc::logMessage("%d pages in %s\n", 3, "heap");
    EXPECT_EQ(g_written, "3 pages in heap\n");
}

} // namespace
