#include <string>

#include "player/core/vm/PlayerErrorTexts.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextSink.h"
#include "vm/core/TextWriter.h"
#include "vm/exec/VmDebugger.h"
#include "tests/vm/core/StringConsole.h"

namespace coreplayer {
namespace {

class SilentDebugger : public razuvez::VmDebugger {
public:
    using razuvez::VmDebugger::VmDebugger;

    bool filterException(razuvez::ExceptionRecord*, bool) override { return false; }
};

class PlayerErrorTextsTest : public PlayerVmCoreFixture {
protected:
    std::string message(int32_t id, std::initializer_list<razuvez::String*> arguments)
    {
        return razuvez::StringUtf8View(core->formatErrorMessage(id, arguments)).c_str();
    }
};

TEST_F(PlayerErrorTextsTest, MessagesCarryTheirTextOnlyWithADebugger)
{
    SilentDebugger debugger(core);
    razuvez::String* name = core->internCString("Game");
    struct Case {
        bool withDebugger;
        int32_t id;
        const char* expected;
    };
    const Case cases[] = {
        {false, 2023, "Error #2023"},
        {true, 2023, "Error #2023: Class Game must inherit from Sprite to link to the root."},
        {true, 2000, "Error #2000: No active security context."},
        {true, 1023, "Error #1023: Stack overflow occurred."},
        {false, 1023, "Error #1023"},
        {true, 2999, "Error #2999"},
    };
    for (const Case& c : cases) {
        core->setDebugger(c.withDebugger ? &debugger : nullptr);
        EXPECT_EQ(message(c.id, {name}), c.expected) << c.id << " " << c.withDebugger;
    }
    core->setDebugger(nullptr);
}

// The shell tells a failed main movie by the player's own texts, with no
// core to ask.
TEST(PlayerErrorTextTest, ThePlayersOwnIdsHaveTheirTextsOthersNone)
{
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {
        {2000, "No active security context."},
        {2035, "URL Not Found."},
        {2036, "Load Never Completed."},
        {2124, "Loaded file is an unknown type."},
        // Two refusals of one load that once shared a text.
        {2190, "The attempted load of %1 failed as it had a Content-Disposition of attachment set."},
        {3226, "Cannot import a SWF file when LoaderContext.allowCodeImport is false."},
        {3800, "This call requires %1 permission."},
        {1023, nullptr},
        {2999, nullptr},
    };
    for (const auto& c : cases) {
        const char* text = playerErrorText(c.id);
        EXPECT_EQ(text ? std::string(text) : "(none)", c.text ? c.text : "(none)") << c.id;
    }
}

TEST_F(PlayerErrorTextsTest, AWorkersRestrictionIsACatchableIllegalOperationError3731)
{
    SilentDebugger debugger(core);
    for (const bool withDebugger : {false, true}) {
        core->setDebugger(withDebugger ? &debugger : nullptr);
        const RaisedError error = raised([&] { player->throwWorkerRestriction(); });
        EXPECT_TRUE(error.raised);
        EXPECT_TRUE(error.catchable);
        // The class's own name is left out: a native raise of a builtin
        // error class whose script has not run yet shows as "Error".
        EXPECT_THAT(error.text, ::testing::EndsWith(withDebugger
                                                        ? "Error #3731: This feature is not available within this context."
                                                        : "Error #3731"));
    }
    core->setDebugger(nullptr);
}

TEST_F(PlayerErrorTextsTest, FormattingFillsEightArgumentsDropsUnknownMarksAndKeepsATrailingPercent)
{
    razuvez::String* x = core->internCString("X");
    razuvez::String* eighth = core->internCString("8th");
    struct Case {
        const char* pattern;
        std::initializer_list<razuvez::String*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"a%1b%9c%", {x}, "aXbc%"},
        {"%1%2", {x}, "X"},
        {"[%8]", {x, x, x, x, x, x, x, eighth}, "[8th]"},
        {"100%", {}, "100%"},
        {"%%1", {x}, "1"},
    };
    for (const Case& c : cases) {
        razuvez::StringOutputBuffer buffer(gc);
        razuvez::TextWriter writer(&buffer);
        writeFormattedMessage(writer, c.pattern, c.arguments);
        EXPECT_EQ(std::string(buffer.text(), size_t(buffer.length())), c.expected) << c.pattern;
    }
}

TEST_F(PlayerErrorTextsTest, TraceWritesALineToTheConsole)
{
    std::string lines;
    core->setConsoleStream(new (gc) razuvez::StringConsole(&lines));
    core->trace(core->internCString("first"));
    core->trace(core->internCString("second"));
    EXPECT_EQ(lines, "first\nsecond\n");
    core->setConsoleStream(nullptr);
}

} // namespace
} // namespace coreplayer
