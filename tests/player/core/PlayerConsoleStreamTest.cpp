// A player's VM core writes its console into the player's trace output:
// whole lines, however the writes cut them, a NUL ending a write, and
// nothing in the log unless the settings turn trace or error output on.

#include <string>
#include <vector>

#include "player/core/player/PlatformGlobals.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace coreplayer {
namespace {

// A main player whose platform log the test reads.
class LogKeepingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    void logLine(const char* text) override { logged.push_back(text); }

    std::vector<std::string> logged;
};

class PlayerConsoleStreamTest : public PlayerVmCoreFixture {
protected:
    CorePlayer* makePlayer() override { return new LogKeepingPlayer(globals.get(), gc, nullptr); }
    std::vector<std::string>& logged() { return static_cast<LogKeepingPlayer*>(player)->logged; }
};

TEST_F(PlayerConsoleStreamTest, TracesReachTheLogAsWholeLinesWhenTheSettingsSayso)
{
    core->trace(core->internCString("unlogged"));
    EXPECT_TRUE(logged().empty()) << "trace and error output are off";

    player->globals()->logSettings.traceOutputFile = true;
    core->trace(core->internCString("traced"));
    razuvez::TextWriter& console = core->console();
    console.writeString("two\nthr").writeString("ee\n");
    console.writeChars("four\0five\n", 10);
    console.writeChar('\n');
    player->globals()->logSettings.traceOutputFile = false;
    player->globals()->logSettings.errorReporting = true;
    core->trace(core->internCString(""));
    EXPECT_EQ(logged(), (std::vector<std::string>{"traced\n", "two\n", "three\n", "four\n", "\n"}));
}

} // namespace
} // namespace coreplayer
