/*
 * Checks which receivers PlayerBroadcasts reaches for each type of event, in what order, and under
 * which conditions an event is held back. Receivers are put in a registry or added as render
 * listeners, then a broadcast is made and their lines in a shared log are compared. A receiver may
 * also run a hook while the broadcast is under way, to change the registry or throw. Uncaught
 * errors are written to the console sink, whose text and hook belong to the fixture.
 */
#include <functional>
#include <string>
#include <vector>

#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "tests/player/core/SpanJournal.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/TextSink.h"
#include "vm/core/VmObject.h"

namespace coreplayer {
namespace {

using BroadcastLog = std::vector<std::string>;

// The switch has no default, so a compiler can warn about an enumerator that is not handled. The
// last return serves only values outside the enumeration.
const char* broadcastName(BroadcastType type)
{
    switch (type) {
    case BroadcastType::EnterFrame: return "enterFrame";
    case BroadcastType::ExitFrame: return "exitFrame";
    case BroadcastType::FrameConstructed: return "frameConstructed";
    case BroadcastType::Render: return "render";
    case BroadcastType::Activate: return "activate";
    case BroadcastType::Deactivate: return "deactivate";
    case BroadcastType::Throttle: return "throttle";
    case BroadcastType::AllComplete: return "allComplete";
    case BroadcastType::Resize: return "resize";
    case BroadcastType::FrameLabel: return "frameLabel";
    }
    return "?";
}

// A dispatcher that writes "name type" for each event it gets and may act then.
class LoggingReceiver : public ScriptEventReceiver {
public:
    LoggingReceiver(BroadcastLog& log, std::string name) : log(log), name(std::move(name)) {}
    bool hasListener(BroadcastType) const override { return listening; }
    // A listener's error jumps out of onEvent: no local may need destruction there.
    void dispatchBroadcast(const BroadcastEvent& event) override
    {
        // Logged before the hook, which may throw and never come back here.
        log.push_back(describe(event));
        if (onEvent)
            onEvent();
    }
    std::string describe(const BroadcastEvent& event) const
    {
        std::string line = name + " " + broadcastName(event.type);
        // Only an event with a throttle state gets the longer form. The rate is cut to a whole
        // number, so 7.9 would be logged as 7.
        if (event.throttleState)
            line += std::string(" ") + event.throttleState + " " + std::to_string(int(event.targetFrameRate));
        return line;
    }
    bool onStage() const override { return staged; }

    BroadcastLog& log;
    std::string name;
    bool listening = true;
    bool staged = true;
    std::function<void()> onEvent;
};

// Contexts of named domains that trust the domains they list.
class TrustingContext : public AccessContext {
public:
    // Trust runs one way: listing a context here gives this one access to it, not the reverse.
    // Tests that want mutual trust set both lists.
    explicit TrustingContext(std::vector<const AccessContext*> trusted = {}) : trusted(std::move(trusted)) {}
    bool mayAccess(const AccessContext* target) const override
    {
        // A context may access itself without being listed.
        return target == this || std::find(trusted.begin(), trusted.end(), target) != trusted.end();
    }
    std::vector<const AccessContext*> trusted;
};

// Collector memory: the text goes to a string the test owns; each write
// may run a hook, as code running during a report would.
class BroadcastConsole : public razuvez::TextSink {
public:
    // The sink lives in the collector's memory, so it holds plain pointers to the fixture's string
    // and hook instead of owning them. Both must outlive its use, which is why TearDown() detaches
    // it.
    BroadcastConsole(std::string* text, std::function<void()>* onWrite) : m_text(text), m_onWrite(onWrite) {}
    void write(const char* text) override { write(text, std::char_traits<char>::length(text)); }
    void write(const char* text, size_t length) override
    {
        m_text->append(text, length);
        if (*m_onWrite)
            (*m_onWrite)();
    }
    // Both members point outside the collector's memory, so there is nothing to trace.
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

private:
    std::string* m_text;
    std::function<void()>* m_onWrite;
};

class BroadcastTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // Comes after the base set-up, which provides the core and the collector used here.
        core->setConsoleStream(new (gc) BroadcastConsole(&console, &onConsoleWrite));
    }
    void TearDown() override
    {
        // Detached while the core still exists, before the base tears it down.
        core->setConsoleStream(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    PlayerBroadcasts& broadcasts() { return player->broadcasts(); }
    LoggingReceiver& receiver(const std::string& name)
    {
        // Each receiver has its own allocation, so references handed out earlier stay valid when
        // the vector grows.
        receivers.push_back(std::make_unique<LoggingReceiver>(log, name));
        return *receivers.back();
    }

    BroadcastLog log;
    std::string console;
    std::function<void()> onConsoleWrite;
    std::vector<std::unique_ptr<LoggingReceiver>> receivers;
};

TEST_F(BroadcastTest, ABroadcastWalksTheRegistryAsItStoodAtItsStart)
{
    BroadcastRegistry& enterFrame = broadcasts().registry(BroadcastType::EnterFrame);
    LoggingReceiver& a = receiver("a");
    LoggingReceiver& b = receiver("b");
    LoggingReceiver& c = receiver("c");
    LoggingReceiver& late = receiver("late");
    for (LoggingReceiver* r : {&a, &b, &c})
        enterFrame.add(r);
    // Runs in the middle of the broadcast, when b and c are still to come. The removal takes
    // effect at once, but the addition only from the next broadcast.
    a.onEvent = [&] {
        enterFrame.remove(&b);
        enterFrame.add(&late);
        // Keeps the second broadcast from changing the registry again. It has to stay the last
        // statement, as clearing the function destroys the captures that the lines above use.
        a.onEvent = nullptr;
    };
    c.listening = false;
    broadcasts().broadcastEnterFrame();
    EXPECT_EQ(log, (BroadcastLog{"a enterFrame"})) << "b left before its turn, late waits, c has no listener";
    log.clear();
    broadcasts().broadcastEnterFrame();
    EXPECT_EQ(log, (BroadcastLog{"a enterFrame", "late enterFrame"}));
}

TEST_F(BroadcastTest, AListenersErrorIsReportedAndTheBroadcastGoesOn)
{
    BroadcastRegistry& activate = broadcasts().registry(BroadcastType::Activate);
    LoggingReceiver& thrower = receiver("thrower");
    LoggingReceiver& next = receiver("next");
    activate.add(&thrower);
    activate.add(&next);
    thrower.onEvent = [&] {
        // The first slot is for the receiver of the call and is not counted, so construct() is
        // told of one argument, the message.
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("listener failed")->toAtom()};
        core->throwValue(toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->construct(1, argv));
    };
    broadcasts().broadcastActivation(true);
    EXPECT_EQ(log, (BroadcastLog{"thrower activate", "next activate"}));
    EXPECT_EQ(console, "Error: listener failed\n");
}

TEST_F(BroadcastTest, NoQuitWhileAnUncaughtErrorIsReported)
{
    LoggingReceiver& thrower = receiver("thrower");
    broadcasts().registry(BroadcastType::ExitFrame).add(&thrower);
    thrower.onEvent = [&] {
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("fatal")->toAtom()};
        core->throwValue(toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->construct(1, argv));
    };
    player->setAborting(true);
    bool answered = false;
    bool sentDuringReport = true;
    // The hook runs while the error text is being written, so it asks about the quit in the middle
    // of the report. The answer is already true, but quitSent must stay false until the report is
    // over.
    onConsoleWrite = [&] {
        answered = player->checkQuitRequested();
        sentDuringReport = player->life().quitSent;
    };
    broadcasts().broadcastExitFrame();
    onConsoleWrite = nullptr;
    EXPECT_TRUE(answered) << "the check answers the aborting flag";
    EXPECT_FALSE(sentDuringReport) << "the quit and the reset wait for the report's end";
    // The same call made after the report is the one that sends the quit.
    EXPECT_TRUE(player->checkQuitRequested());
    EXPECT_TRUE(player->life().quitSent);
}

TEST_F(BroadcastTest, RenderReachesStagedListenersWhoseCodeMeetsAnInvalidator)
{
    TrustingContext home;
    TrustingContext partner;
    TrustingContext stranger;
    // home and partner trust each other, and stranger trusts and is trusted by nobody. After home
    // invalidates, own and friendly hear the render, foreign does not, and offstage misses it
    // although its context is home itself.
    home.trusted = {&partner};
    partner.trusted = {&home};
    LoggingReceiver& own = receiver("own");
    LoggingReceiver& friendly = receiver("friendly");
    LoggingReceiver& foreign = receiver("foreign");
    LoggingReceiver& offstage = receiver("offstage");
    offstage.staged = false;
    broadcasts().addRenderListener(&own, &home);
    broadcasts().addRenderListener(&friendly, &partner);
    broadcasts().addRenderListener(&foreign, &stranger);
    broadcasts().addRenderListener(&offstage, &home);

    broadcasts().broadcastRender();
    EXPECT_TRUE(log.empty()) << "no invalidation, no render event";

    broadcasts().invalidate(&home);
    broadcasts().broadcastRender();
    EXPECT_EQ(log, (BroadcastLog{"own render", "friendly render"}));

    log.clear();
    broadcasts().broadcastRender();
    EXPECT_TRUE(log.empty()) << "the render broadcast used the invalidation up";
}

TEST_F(BroadcastTest, RenderListenerAddedTwiceNeedsTwoRemovalsFromVersionTen)
{
    struct Case {
        int32_t version;
        bool heardAfterOneRemoval;
    };
    // In version 9 the second add makes no difference, so one removal silences the listener. From
    // version 10 each add counts, and the listener is still heard after the first removal.
    const Case cases[] = {{9, false}, {10, true}, {12, true}};
    TrustingContext home;
    for (const Case& c : cases) {
        movie.version = c.version;
        LoggingReceiver& twice = receiver("twice");
        broadcasts().addRenderListener(&twice, &home);
        broadcasts().addRenderListener(&twice, &home);
        broadcasts().removeRenderListener(&twice, &home);
        log.clear();
        broadcasts().invalidate(&home);
        broadcasts().broadcastRender();
        EXPECT_EQ(!log.empty(), c.heardAfterOneRemoval) << c.version;
        // In version 9 nothing is left to remove by now, and the call must do no harm. In the
        // other versions it takes away the second entry, so each case ends with no listener.
        broadcasts().removeRenderListener(&twice, &home);
        EXPECT_EQ(broadcasts().renderListenerCount(), 0) << c.version;
    }
}

TEST_F(BroadcastTest, StageResizeIsFollowedByRenderFromVersionTwelve)
{
    struct Case {
        int32_t version;
        BroadcastLog expected;
    };
    const Case cases[] = {{11, {"stage resize"}}, {12, {"stage resize", "stage render"}}};
    TrustingContext home;
    LoggingReceiver& stage = receiver("stage");
    broadcasts().addRenderListener(&stage, &home);
    for (const Case& c : cases) {
        movie.version = c.version;
        log.clear();
        broadcasts().invalidate(&home);
        broadcasts().onStageResize(&stage);
        EXPECT_EQ(log, c.expected) << c.version;
        // In version 11 the resize sends no render and the invalidation is still pending. This
        // uses it up, so that the next case starts with only its own; the line it logs is cleared
        // there.
        broadcasts().broadcastRender();
    }
}

TEST_F(BroadcastTest, ThrottleResumeIsSentOnlyAfterAnotherState)
{
    LoggingReceiver& listener = receiver("l");
    broadcasts().registry(BroadcastType::Throttle).add(&listener);
    const char* states[] = {"resume", "resume", "throttle", "resume", "resume", "pause", "pause", "resume"};
    for (const char* state : states)
        broadcasts().broadcastThrottle(state, 4);
    // Six of the eight states get through: the second and the fifth are each a resume straight
    // after a resume. Other states are sent even when repeated, as the two pauses show.
    EXPECT_EQ(log, (BroadcastLog{"l throttle resume 4", "l throttle throttle 4", "l throttle resume 4",
                                 "l throttle pause 4", "l throttle pause 4", "l throttle resume 4"}));
}

TEST_F(BroadcastTest, AllCompleteNeedsContentThatMayHearIt)
{
    LoggingReceiver& listener = receiver("l");
    LoggingReceiver& loaded = receiver("loaded");
    // Without a core the listener is dropped, not kept for later, so it has to be added again once
    // the core is back.
    player->setVmCore(nullptr);
    broadcasts().addAllCompleteListener(&listener);
    EXPECT_EQ(broadcasts().registry(BroadcastType::AllComplete).count(), 0) << "no core, no listener";
    player->setVmCore(core);
    broadcasts().addAllCompleteListener(&listener);
    broadcasts().dispatchAllComplete(&loaded);
    // "loaded" was only handed to the dispatch and never added as a listener, so it logs nothing
    // itself.
    EXPECT_EQ(log, (BroadcastLog{"l allComplete"}));
}

// A frame label of a clip standing on the given frame.
class LabelReceiver : public ScriptEventReceiver, public FrameLabelReceiver {
public:
    LabelReceiver(BroadcastLog& log, std::string name, int32_t frame, int32_t offset, int32_t current)
        : log(log), name(std::move(name)), frame(frame), offset(offset), current(current)
    {
    }
    bool hasListener(BroadcastType) const override { return true; }
    void dispatchBroadcast(const BroadcastEvent&) override { log.push_back(name + " frameLabel"); }
    // Answering with itself is what marks this receiver as a frame label. LoggingReceiver does not
    // override this, and it gets no event below although it is in the same registry.
    const FrameLabelReceiver* frameLabel() const override { return this; }
    int32_t labelFrame() const override { return frame; }
    int32_t sceneOffset() const override { return offset; }
    int32_t clipCurrentFrame() const override { return current; }

    BroadcastLog& log;
    std::string name;
    int32_t frame;
    int32_t offset;
    int32_t current;
};

TEST_F(BroadcastTest, FrameLabelsHearTheirFrameCountedFromTheirScene)
{
    // A label is due when its frame plus the scene offset equals the clip's current frame: 3 + 0
    // is 3, 2 + 5 is 7 and 1 + 0 is 1, while 4 + 0 is not 3.
    LabelReceiver plain(log, "plain", 3, 0, 3);
    LabelReceiver inScene(log, "scene", 2, 5, 7);
    LabelReceiver goneClip(log, "gone", 1, 0, 1);
    LabelReceiver ahead(log, "ahead", 4, 0, 3);
    LoggingReceiver& notALabel = receiver("other");
    for (LabelReceiver* label : {&plain, &inScene, &goneClip, &ahead})
        broadcasts().registry(BroadcastType::FrameLabel).add(label);
    broadcasts().registry(BroadcastType::FrameLabel).add(&notALabel);
    broadcasts().dispatchFrameLabelEvents();
    EXPECT_EQ(log, (BroadcastLog{"plain frameLabel", "scene frameLabel", "gone frameLabel"}));
}

TEST_F(BroadcastTest, RequestedThrottleStatesAreReportedOnChange)
{
    LoggingReceiver& listener = receiver("l");
    broadcasts().registry(BroadcastType::Throttle).add(&listener);
    struct Step {
        int32_t requested;
        BroadcastLog sent;
    };
    // Request 1 sends a throttle with the requested rate, 7.9 shown as 7, and request 2 a resume
    // with the rate given to updateThrottleState(). Repeating a request sends nothing, and neither
    // does going to 0.
    const Step steps[] = {{1, {"l throttle throttle 7"}}, {1, {}}, {2, {"l throttle resume 30"}}, {2, {}}, {0, {}}};
    for (const Step& s : steps) {
        log.clear();
        broadcasts().requestThrottleState(s.requested, 7.9);
        broadcasts().updateThrottleState(30);
        EXPECT_EQ(log, s.sent) << s.requested;
    }
}

TEST_F(BroadcastTest, ActivationReachesScriptOnlyWithADisplayListAndBeforeTheQuit)
{
    LoggingReceiver& listener = receiver("l");
    broadcasts().registry(BroadcastType::Activate).add(&listener);
    broadcasts().registry(BroadcastType::Deactivate).add(&listener);
    player->setActive(true);
    EXPECT_TRUE(log.empty()) << "no display list, not even the event";
    player->setHasMainDisplayList(true);
    player->setActive(false);
    player->setActive(true);
    EXPECT_EQ(log, (BroadcastLog{"l deactivate", "l activate"}));
    log.clear();
    player->setAborting(true);
    EXPECT_TRUE(player->checkQuitRequested());
    // Added once more so that the empty log below cannot be put down to an empty registry.
    broadcasts().registry(BroadcastType::Activate).add(&listener);
    player->setActive(true);
    EXPECT_TRUE(log.empty()) << "after the quit";
}

TEST_F(BroadcastTest, FrameStageAndRenderBroadcastsAreTimed)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> spans;
    };
    TrustingContext context;
    // Never added to a registry or as a render listener: the spans are expected even when a
    // broadcast has nobody to reach.
    LoggingReceiver& stage = receiver("stage");
    const Case cases[] = {
        {"enter frame", [&] { broadcasts().broadcastEnterFrame(); }, {".player.enterframe"}},
        {"exit frame", [&] { broadcasts().broadcastExitFrame(); }, {".player.exitframe"}},
        {"frame labels", [&] { broadcasts().dispatchFrameLabelEvents(); }, {".player.framelabel"}},
        {"frame constructed", [&] { broadcasts().broadcastFrameConstructed(); }, {}},
        {"activation", [&] { broadcasts().broadcastActivation(true); }, {}},
        {"render without an invalidation", [&] { broadcasts().broadcastRender(); }, {}},
        {"render",
         [&] {
             // Without this the broadcast would end early and open no span, as the case before
             // shows. The render uses the invalidation up, so none is carried into the resize
             // case.
             broadcasts().invalidate(&context);
             broadcasts().broadcastRender();
         },
         {".player.render"}},
        {"stage resize", [&] { broadcasts().onStageResize(&stage); }, {".player.stage"}},
    };
    SpanJournal telemetry;
    gc->setTelemetry(&telemetry);
    for (const Case& c : cases) {
        telemetry.spans.clear();
        c.run();
        EXPECT_EQ(telemetry.spans, c.spans) << c.name;
    }
    // Every span that was opened must also have been closed.
    EXPECT_EQ(telemetry.openSpans(), 0);
    // The journal is a local, so the collector must let go of it before the test returns and
    // destroys it.
    gc->setTelemetry(nullptr);
}

} // namespace
} // namespace coreplayer
