#include "RecordingPlayer.h"

#include <cmath>

#include "player/core/player/PlayerBroadcasts.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/util/UrlUserInfo.h"

namespace coreplayer {
namespace {

constexpr double kActivationSixtyFps = 1000.0 / 60;
constexpr uint32_t kMetricsAndLifeEvents = 0x5;

// Writes each throttle event it hears to the journal.
class ThrottleJournal : public ScriptEventReceiver {
public:
    explicit ThrottleJournal(Journal& journal) : journal(journal) {}
    bool hasListener(BroadcastType) const override { return true; }
    void dispatchBroadcast(const BroadcastEvent& event) override
    {
        journal.push_back(std::string("throttle ") + event.throttleState + " " + std::to_string(std::lround(event.targetFrameRate)));
    }
    Journal& journal;
};

class ActivationTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        player->frameTimer().setMovieFrameInterval(kActivationSixtyFps);
        player->frameTimer().movieRunning = true;
        player->broadcasts().registry(BroadcastType::Throttle).add(&throttleListener);
        root.urlText = "http://user:secret@example.com/games/main.swf";
        player->setMovies(&root);
        // The metrics and the life events go to their logs.
        globals->setFileLoggingMask(kMetricsAndLifeEvents);
    }
    void TearDown() override
    {
        player->setMovies(nullptr);
        RecordingPlayerFixture::TearDown();
    }

    ThrottleJournal throttleListener{journal};
    JournalMovie root{journal, "root"};
};

TEST_F(ActivationTest, StartMovieStartsTheClockOneFrameAhead)
{
    clock.advanceMs(234);
    const int32_t now = player->getTimer();
    player->startMovie();
    EXPECT_THAT(journal, ::testing::ElementsAre("start timer 17"));
    EXPECT_TRUE(player->sessionMetrics().sessionActive);
    EXPECT_EQ(player->frameClock().tickTime(), now);
    EXPECT_DOUBLE_EQ(player->frameClock().frameBaseTime(), now + kActivationSixtyFps);
    EXPECT_DOUBLE_EQ(player->frameClock().nextFrameTime(), now + kActivationSixtyFps);
    EXPECT_EQ(player->frameClock().framesDue(), 0);
    EXPECT_EQ(player->renderPacer().lastRenderTime(), now);
    EXPECT_EQ(player->renderPacer().nextAdaptationTime(), now + 500);
    EXPECT_EQ(player->renderPacer().renderDivisor(), 8);
    EXPECT_EQ(player->renderPacer().adaptiveRenderInterval(), 0);

    journal.clear();
    clock.advanceMs(100);
    player->startMovie();
    EXPECT_TRUE(journal.empty()) << "once per session";
    EXPECT_EQ(player->frameClock().tickTime(), now);
}

TEST_F(ActivationTest, StartMovieWaitsForARunningMovie)
{
    player->frameTimer().movieRunning = false;
    player->startMovie();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(player->sessionMetrics().sessionActive);
}

TEST_F(ActivationTest, PauseAndResumeStopAndRestartTheTimerAndTellScript)
{
    player->startMovie();
    journal.clear();
    player->pause();
    EXPECT_THAT(journal, ::testing::ElementsAre("throttle pause 0", "stop timer", "log 2 Player paused [main.swf]\r\n"));
    EXPECT_TRUE(player->frameTimer().paused);
    journal.clear();
    player->resume();
    EXPECT_THAT(journal, ::testing::ElementsAre("start timer 17", "log 2 Player resumed [main.swf]\r\n", "throttle resume 60"));
    journal.clear();
    player->resume();
    EXPECT_TRUE(journal.empty()) << "resume does nothing unless paused";
}

TEST_F(ActivationTest, ThrottleRunsTheTimerAtAQuarterSecond)
{
    player->startMovie();
    journal.clear();
    player->throttle();
    player->throttle();
    EXPECT_THAT(journal, ::testing::ElementsAre("throttle throttle 4", "stop timer", "start timer 250"));
    journal.clear();
    player->unthrottle();
    player->unthrottle();
    EXPECT_THAT(journal, ::testing::ElementsAre("stop timer", "start timer 17", "throttle resume 60"));
}

TEST_F(ActivationTest, LogLinesNameTheMovieFileWithoutItsUserInformation)
{
    struct Case {
        const char* url;
        const char* line;
    };
    const Case cases[] = {
        {"app:/main.swf", "Player paused [main.swf]\r\n"},
        {"main.swf", "Player paused [Unknown]\r\n"},
        {"", "Player paused [Unknown]\r\n"},
        {"http://user:pw@example.com", "Player paused [example.com]\r\n"},
        {"http://user:pw@example.com/a/b@c.swf", "Player paused [b@c.swf]\r\n"},
    };
    for (const Case& c : cases) {
        root.urlText = c.url;
        journal.clear();
        player->pause();
        EXPECT_EQ(journal.back(), std::string("log 2 ") + c.line) << c.url;
    }
}

TEST_F(ActivationTest, TheFileLoggingMaskChoosesTheLogsWritten)
{
    struct Case {
        uint32_t mask;
        bool profiling;
        bool lifeEvents;
    };
    // Category 8 can never be turned on.
    const Case cases[] = {
        {0x0, false, false}, {0x1, true, false}, {0x4, false, true}, {0x1ff, true, true}, {0x100, false, false},
    };
    for (const Case& c : cases) {
        globals->setFileLoggingMask(c.mask);
        EXPECT_EQ(globals->fileLoggingMask(), c.mask & ~0x100u) << c.mask;
        EXPECT_FALSE(globals->logsCategory(8)) << c.mask;
        EXPECT_EQ(player->profiling(), c.profiling) << c.mask;
        journal.clear();
        player->pause();
        player->writeSessionMetrics();
        int32_t lifeLines = 0;
        int32_t metricLines = 0;
        for (const std::string& line : journal) {
            lifeLines += line.starts_with("log 2 Player paused") ? 1 : 0;
            metricLines += line.starts_with("log 0 ver=") ? 1 : 0;
        }
        EXPECT_EQ(lifeLines, c.lifeEvents ? 1 : 0) << c.mask;
        EXPECT_EQ(metricLines, c.profiling ? 1 : 0) << c.mask;
    }
}

TEST_F(ActivationTest, UserInformationLeavesUrls)
{
    struct Case {
        const char* url;
        const char* stripped;
    };
    const Case cases[] = {
        {"http://user:pw@example.com/a.swf", "http://example.com/a.swf"},
        {"https://u@host:8080?q=a@b", "https://host:8080?q=a@b"},
        {"http://host/path@x", "http://host/path@x"},
        {"file:///c/d@e.swf", "file:///c/d@e.swf"},
        {"mailto:me@example.com", "mailto:me@example.com"},
        {"http://a@b@host/", "http://host/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlWithoutUserInfo(c.url), c.stripped) << c.url;
    EXPECT_EQ(urlWithoutUserInfo(nullptr), "");
}

TEST_F(ActivationTest, MetricsLineCarriesTheSessionFigures)
{
    struct Case {
        int32_t frames;
        int32_t timeMs;
        const char* fps;
    };
    // The player's formatter writes numbers in their shortest form.
    const Case cases[] = {{120, 2000, "avgfps=60,"}, {7, 3000, "avgfps=2.33,"}, {0, 0, "avgfps=0,"}, {5, 0, "avgfps=0,"}};
    for (const Case& c : cases) {
        FrameClock& frames = player->frameClock();
        frames = FrameClock();
        frames.setFramesDue(c.frames);
        frames.countFrames();
        frames.beginTick(c.timeMs, false);
        journal.clear();
        player->writeSessionMetrics();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_NE(journal[0].find(c.fps), std::string::npos) << journal[0];
        EXPECT_NE(journal[0].find(",time=" + std::to_string(c.timeMs) + ",frames=" + std::to_string(c.frames) + ","),
                  std::string::npos)
            << journal[0];
    }
    EXPECT_EQ(journal[0], "log 0 ver=10,mode=cpu,vm=3,w=0,h=0,expfps=60,avgfps=0,time=0,frames=5,skips=4,heap=0,"
                          "script=0,render=0,url=\"http://example.com/games/main.swf\"\r\n");
}

TEST_F(ActivationTest, TheBasePlayerWritesMetricsOnlyWhenTheSessionEnds)
{
    const struct {
        int32_t reason;
        size_t lines;
    } cases[] = {{CorePlayer::kMetricsSessionEnd, 1}, {CorePlayer::kMetricsPeriodic, 0}, {0, 0}};
    for (const auto& c : cases) {
        journal.clear();
        player->writeMetrics(c.reason);
        EXPECT_EQ(journal.size(), c.lines) << c.reason;
    }
}

} // namespace
} // namespace coreplayer
