#pragma once

// A movie stage's test fixture: a player on a virtual clock and run loop, a
// headless window with the stage view whose display link ticks the player,
// a tag host for movies without script code, and an observer that catches
// the stage up after each tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/runloop/VirtualRunLoop.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/app/CTAppStageView.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace vyr::stagetest {

// Movies without script code.
class StageTagHost : public coreplayer::TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    void handleAbcBlock(const uint8_t*, int32_t, coreplayer::ScriptPlayer*, bool) override {}
    bool bindSymbolClass(coreplayer::ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
};

class StageFramesObserver : public TickObserver {
public:
    explicit StageFramesObserver(MovieStage& stage) : m_stage(stage) {}
    bool afterTicks() override { return m_stage.catchUp(error); }
    std::string error;

private:
    MovieStage& m_stage;
};

class StageFixture : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        clock.install();
        host::RunLoop::installMain(&loop);
        scope.emplace(gc);
        globals = new CTGlobals();
        player = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
        tagHost.emplace(player);
        stageView.emplace(window, 1.0);
        stageView->setPlayer(player);
    }

    void TearDown() override
    {
        stageView.reset();
        tagHost.reset();
        delete player;
        delete globals;
        scope.reset();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        OwnedGCFixture::TearDown();
    }

    // A headless shell run of so many ticks (two ticks make one movie frame).
    ShellLoop::Stop runTicks(TickObserver& observer, int64_t ticks)
    {
        ShellOptions options;
        options.headless = true;
        options.frames = ticks;
        ShellLoop shell(*player, loop, &observer);
        shell.setEvents(shellEvents);
        return shell.run(options);
    }

    // What the shell pumps at each turn of its loop, if anything.
    ShellEvents* shellEvents = nullptr;

    host::VirtualClock clock{5000};
    host::VirtualRunLoop loop{clock};
    host::HeadlessView window;
    std::optional<TVgc::GCThreadScope> scope;
    CTGlobals* globals = nullptr;
    CTPlayer* player = nullptr;
    std::optional<StageTagHost> tagHost;
    std::optional<CTAppStageView> stageView;
};

} // namespace vyr::stagetest
