// The player's commands a debugger session runs: the debugger's menu
// messages, a host's text commands, and the options that read and change
// the player's script settings.

#include "DebuggerSessionFixture.h"

#include "player/core/debugger/DebuggerRequestHandler.h"

namespace coreplayer::debugger_test {
namespace {

using DebuggerCommands = DebuggerSessionFixture;
using Commands = std::vector<std::string>;

// Sends types 0 to 10 in one burst and compares what the link recorded, in order. Types 0 to 9
// give one command each, so a message that is dropped, doubled or handled out of turn shows as a
// different list.
TEST_F(DebuggerCommands, MenuMessagesDriveTheViewAndTheMainTimeline)
{
    openAndAnswer();
    for (uint32_t type = 0; type <= 10; ++type)
        client.send(type, type == 4 ? Payload().text("MEDIUM").bytes() : Bytes{});
    // The link reports frame 4 throughout, because its gotoFrame records the target without moving
    // there: one frame forward is "goto 5" and one back is "goto 3".
    const Commands expected = {"zoom 0.5", "zoom 2.0", "zoom100",    "showAll", "quality MEDIUM",
                               "togglePlay", "toggleLoop", "goto 0", "goto 5",  "goto 3"};
    // Waits for the number of commands, not for equal lists, so a wrong command fails in the
    // comparison below, which prints both lists, instead of using up the whole wait.
    EXPECT_TRUE(serveUntil([&] { return link.commands.size() >= expected.size(); }));
    // Print (10) does nothing and answers nothing: the next reply is the option's.
    const std::optional<Frame> reply = requestAndReply(27, Payload().text("wide_line_player").bytes());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, 32u);
    EXPECT_EQ(link.commands, expected);
}

// No debugger is connected here: runPlayerCommand parses the text and calls the link directly. An
// empty list of expected commands means the text is ignored, whether for an unknown name or id, a
// missing attribute or a tag that never closes.
TEST_F(DebuggerCommands, TextCommandsAreOneElementWithNamesAndAttributesInAnyCase)
{
    struct Case {
        const char* text;
        Commands commands;
    };
    const Case cases[] = {
        {"<TOGGLE ID=\"LOOP\"/>", {"toggleLoop"}},
        {"<toggle id=\"play\"/>", {"togglePlay"}},
        {"<Toggle Id='HighQuality'></Toggle>", {"toggleHighQuality"}},
        {"<TOGGLE ID=\"SOUND\"/>", {}},
        {"<TOGGLE/>", {}},
        {"<ZOOMIN/>", {"zoom 0.5"}},
        {"<zoomout/>", {"zoom 2.0"}},
        {"<ZOOM100/>", {"zoom100"}},
        {"<HOME/>", {"showAll"}},
        {"<FORWARD/>", {"goto 5"}},
        {"<BACK/>", {"goto 3"}},
        {"<REWIND/>", {"goto 0"}},
        {"<PRINT/>", {}},
        {"<SETQUALITY VALUE=\"low\"/>", {"quality low"}},
        {"<SETQUALITY/>", {}},
        // Only the first token counts, and it must be an element.
        {"<HOME/><ZOOMIN/>", {"showAll"}},
        {"TOGGLE", {}},
        {"</HOME>", {}},
        {"<NOSUCHCOMMAND/>", {}},
        {"<HOME", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The link keeps adding to one list, so without this a case would also see the commands of
        // the cases before it.
        link.commands.clear();
        session->runPlayerCommand(c.text);
        EXPECT_EQ(link.commands, c.commands);
    }
}

// Stands in for the handler that serves requests and keeps a copy of type and payload, so the test
// can look at them after the session's call has returned.
class RecordingHandler : public DebuggerRequestHandler {
public:
    void handleRequest(PlayerDebugger&, uint32_t type, const std::vector<uint8_t>& payload) override
    {
        requests.emplace_back(type, payload);
    }
    std::vector<std::pair<uint32_t, Bytes>> requests;
};

// The text command becomes the same payload a debugger would send: object, name, type, value. That
// order is fixed, whatever order the attributes were written in.
TEST_F(DebuggerCommands, SetVariableCommandIsTheSetVariableRequestWhenItHasNameValueAndType)
{
    RecordingHandler handler;
    session->setRequestHandler(&handler);
    session->runPlayerCommand("<SETVARIABLE OBJECT=\"42\" NAME=\"count\" VALUE=\"7\" TYPE=\"number\"/>");
    session->runPlayerCommand("<setvariable name=\"title\" value=\"a &amp; b\" type=\"string\"/>");
    // These lack the type, the value and the name in turn. None may reach the handler, which is
    // why the count below stays at two.
    for (const char* incomplete : {"<SETVARIABLE NAME=\"n\" VALUE=\"1\"/>", "<SETVARIABLE NAME=\"n\" TYPE=\"number\"/>",
                                   "<SETVARIABLE VALUE=\"1\" TYPE=\"number\"/>"})
        session->runPlayerCommand(incomplete);
    // The handler is a local of this test while the session lives until TearDown, so the session
    // must let go of it here.
    session->setRequestHandler(nullptr);
    ASSERT_EQ(handler.requests.size(), 2u);
    EXPECT_EQ(handler.requests[0].first, 11u);
    EXPECT_EQ(handler.requests[0].second, Payload().u64(42).text("count").text("number").text("7").bytes());
    // No object is the current frame; entities are decoded.
    EXPECT_EQ(handler.requests[1].second, Payload().u64(0).text("title").text("string").text("a & b").bytes());
}

TEST_F(DebuggerCommands, ExitCommandEndsTheSessionAndLeavesTheApplication)
{
    openAndAnswer();
    session->runPlayerCommand("<Exit/>");
    EXPECT_FALSE(session->isConnected());
    EXPECT_TRUE(client.peerClosed());
    EXPECT_EQ(link.exits, 0);
}

// Runs the options over the connection, one after another on the same link, so a case starts from
// the settings the previous one left.
TEST_F(DebuggerCommands, ScriptSettingOptionsReadAndChangeThePlayer)
{
    openAndAnswer();
    struct Case {
        uint32_t type;
        const char* name;
        const char* value;
        const char* reply;
    };
    const Case cases[] = {
        {28, "script_timeout", "2500", "2500"},
        {27, "SCRIPT_TIMEOUT", "", "2500"},
        // Zero or less is the platform default.
        {28, "script_timeout", "0", "15000"},
        {28, "script_timeout", "2500", "2500"},
        {28, "Script_Timeout", "-3", "15000"},
        // Setting it is accepted and changes nothing.
        {28, "disable_script_stuck", "false", "true"},
        {28, "disable_script_stuck_dialog", "On", "true"},
        {28, "disable_script_stuck_dialog", "yes", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // Type 28 sends a name and a value, type 27 a name alone. The reply repeats the name in
        // the spelling that was sent and gives the value in force afterwards, so "Script_Timeout"
        // with "-3" comes back as "Script_Timeout" and "15000".
        const std::optional<Frame> reply =
            requestAndReply(c.type, c.type == 28 ? Payload().text(c.name).text(c.value).bytes()
                                                  : Payload().text(c.name).bytes());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, 32u);
        EXPECT_EQ(reply->payload, Payload().text(c.name).text(c.reply).bytes());
    }
    // Sending "false" left the stuck check disabled. The dialog did follow its option: "On"
    // disabled it, then "yes", which does not count as true, enabled it again.
    EXPECT_TRUE(link.stuckCheckDisabled);
    EXPECT_FALSE(link.stuckDialogDisabled);

    // A limit the platform settings fix wins.
    link.fixedTimeLimitMs = 9000;
    // The link stores 2500 but its getter prefers a fixed limit above zero, so the answer is 9000:
    // the reply is read back from the player, not copied from the request.
    const std::optional<Frame> fixed = requestAndReply(28, Payload().text("script_timeout").text("2500").bytes());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->payload, Payload().text("script_timeout").text("9000").bytes());
}

} // namespace
} // namespace coreplayer::debugger_test
