#include <algorithm>
#include <cstdint>
#include <vector>

#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/gameinput/GameInput.h"
#include "player/core/player/AsyncTaskClient.h"
#include "player/core/legacy/LegacyBoundFields.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/DisplayNode.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskIterator.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/RenderedView.h"
#include "player/core/util/ScopedLock.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/swf/NewScriptThreadList.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

// From this API version content may run while the application is in the background.
constexpr int32_t kFirstBackgroundApiVersion = 32;
// The GL surface of rendering engine 4 stops the tick's work in the background.
constexpr int32_t kSurfaceStoppedInBackground = 1;
constexpr uint8_t kTickSpanKind = 1;

// Every registered timeline moves on one frame, the newest first; one that
// a step places starts with the next frame.
void stepTimelines(NewScriptThreadList& timelines, TVgc::TelemetryTarget* telemetry)
{
    TVgc::TelemetrySpan tags(".swftags", telemetry);
    NewScriptThreadListIterator walk(timelines);
    while (ScriptThread* timeline = walk.next())
        timeline->advanceFrame(1);
}

// Whether the tick's work runs: the application is active or may run in
// the background, or the view's surface is not the one that stops then.
bool tickWorksNow(CorePlayer& player)
{
    if (player.backgroundTicks())
        return true;
    if (player.versions().apiVersion >= kFirstBackgroundApiVersion && player.canRunInBackground())
        return true;
    return player.mainSurfaceKind() != kSurfaceStoppedInBackground;
}

// Roll-over states follow content that moved under a resting pointer.
void refreshPointers(CorePlayer& player)
{
    PlayerDisplayState& display = player.display();
    // A dispatch may add or remove lists.
    const std::vector<PointerDisplayList*> lists = display.pointerLists;
    for (PointerDisplayList* list : lists) {
        if (std::find(display.pointerLists.begin(), display.pointerLists.end(), list) == display.pointerLists.end() ||
            !list->pointerRefreshable())
            continue;
        TVgc::TelemetrySpan timing(".player.buttons", player.telemetry());
        const int32_t state = list->lastPointerState();
        // Without a cursor only a pointer that is down rests on the content.
        const bool resting = player.supportsCursor() ? state != PointerDisplayList::kNoPointer
                                                     : state == PointerDisplayList::kPointerDown;
        if (!resting || player.inputState().deferredPress || !list->underPointer())
            continue;
        list->updatePointerPosition();
        player.pointerInput().recheckPointer(*list);
    }
}

// Automatic quality follows this tick's time.
void adaptQuality(CorePlayer& player)
{
    RenderQuality& quality = player.renderQuality();
    if (!quality.autoQualityOn)
        return;
    const int32_t elapsed = player.getTimer() - player.frameClock().tickTime();
    quality.quality = quality.autoQuality.sample(elapsed, player.frameTimer().movieFrameInterval, player.frameClock().framesDue(), quality.quality);
}

} // namespace

// One tick of the player; pacing: frames follow the clock rather than
// every call advancing one. False when the tick did not run to its end,
// the player then perhaps destroyed.
bool CorePlayer::doPlay(bool pacing)
{
    auto body = [this, pacing] { runTick(pacing); };
    return PlayerEntryGuard::run(*this, body);
}

void CorePlayer::runTick(bool pacing)
{
    if (checkQuitRequested())
        return;
    tickTelemetry();
    // A debugger that has not processed the last frame's messages, or
    // holds the player, holds the tick.
    if (m_debuggerLink && m_debuggerLink->holdsTick())
        return;
    // The rest of the tick's work, timed as a forced span.
    TVgc::TelemetrySpan exit(".exit", telemetry(), 0, kTickSpanKind);
    ++m_life.doPlayDepth;
    if (tickWorksNow(*this) && beginFrameTick()) {
        const bool due = networkIdle(pacing);
        if (due)
            advanceFrame();
        scheduleRender();
        if (due) {
            adaptQuality(*this);
            m_broadcasts.updateThrottleState(movieFrameRate());
        }
    }
    if (m_debuggerLink)
        m_debuggerLink->afterFrame();
    --m_life.doPlayDepth;
}

bool CorePlayer::beginFrameTick()
{
    if (m_display.tickBlockCount > 0 || m_frameTimer.paused || m_display.modalDepth > 0 || m_display.mediaCallActive)
        return false;
    serviceAsync(FrameClock::asyncBudgetMs(m_frameTimer.movieFrameInterval));
    if (!m_frameTimer.movieRunning)
        return false;
    runPendingDisplayRefresh();
    return true;
}

bool CorePlayer::networkIdle(bool pacing)
{
    if (checkQuitRequested())
        return false;
    m_frameClock.beginTick(getTimer(), m_frameTimer.paused);
    // A handler that did work wants the frame now.
    const bool networkWorked = m_networkHandlers.pollAll();
    pumpCameras();
    tickMicrophones();
    if (m_fileReferences)
        m_fileReferences->idle();
    if (m_policyFiles)
        m_policyFiles->service();
    m_shaderService.pollJobs();
    m_display.forEachRenderedView([](RenderedView& view) {
        view.processDudud3ARequests();
        view.announceStageVideoAvailability();
    });
    const bool soundPlays = tickSound(m_frameClock.tickTime());
    runStreamPassedTags();
    if (soundPlays && !m_frameTimer.paused) {
        // A heard streaming sound sets the pace, whatever the timer says.
        if (ScriptThread* sync = findSyncTimeline()) {
            m_frameClock.setFramesDue(std::max(soundPacedFrames(*sync), 0));
            return m_frameClock.framesDue() > 0 || networkWorked;
        }
    }
    if (!pacing || networkWorked || m_frameClock.frameDue())
        return true;
    m_intervals.dispatchFast();
    sendSoundCompletions();
    return false;
}

void CorePlayer::advanceFrame()
{
    m_renderPacer.adapt(m_globals->adaptRate, m_frameClock.tickTime(), m_frameClock.lastAdvanceTime(),
                        m_frameClock.framesDue(), m_frameTimer.movieFrameInterval);
    m_frameClock.scheduleNextFrame(m_frameTimer.movieFrameInterval);
    m_frameClock.countFrames();
    for (int32_t due = m_frameClock.framesDue(); due > 0; --due) {
        m_bitmapCache.tick();
        // Streaming timelines other than the sound-paced one wait here for
        // their own sound, with the streaming-sound tags.
        stepTimelines(m_timelines, telemetry());
        // Older-engine frame actions join here.
        if (m_gameInput)
            m_gameInput->tick();
        if (m_vmCore)
            m_broadcasts.broadcastEnterFrame();
        m_intervals.dispatchFrame();
        if (m_life.aborting)
            return;
        sendSoundCompletions();
        // The action lists join here.
        if (m_vmCore)
            m_queuedActions.executeQueuedActions();
        sendLoadInits();
    }
    // The connections' frame work joins here; the shared objects' walk writes nothing.
    if (m_sharedObjects)
        m_sharedObjects->flush(SharedObjectList::kFlushFrame);
    {
        TVgc::TelemetrySpan urls(".network.processurls", telemetry());
        m_urlStreams.drain(*this, m_globals->asyncTasks(), false, telemetry());
        doUrlRequests(false);
        // The policy files' frame work joins here.
        applyTextFieldChanges();
    }
    refreshPointers(*this);
}

// The collector's sweep begins: the display nodes and lists it frees
// leave the pointer state, the queues and the pointer lists.
void CorePlayer::forgetCollectedDisplayObjects()
{
    m_pointerInput.forgetCollected();
    m_queuedActions.forgetCollected();
    std::erase_if(m_display.pointerLists, [](const PointerDisplayList* list) { return list->collectedNow(); });
    if (m_legacy)
        m_legacy->boundFields().forgetCollectedLists();
}

// A render when one is due: the tick's last step, and the platform's
// when the application resigns, so that the screen it leaves is current.
void CorePlayer::scheduleRender()
{
    const int32_t start = getTimer();
    switch (m_renderPacer.decide(start)) {
    case RenderPacer::Decision::Held:
        return;
    case RenderPacer::Decision::Skipped:
        m_frameClock.countSkippedRender();
        break;
    case RenderPacer::Decision::Render:
        renderDisplayLists();
        m_renderPacer.rendered(getTimer());
        break;
    }
    m_renderPacer.addScriptTime(start - m_frameClock.tickTime());
    if (profiling())
        updateProfile();
}

// The frame's render step: display list by display list, the views the
// player draws render their frames, but for those of hidden windows.
void CorePlayer::renderDisplayLists()
{
    // A frame runs script ("render"), which may add or remove display lists
    // and views: a change of the lists ends the walk, and a view is looked
    // for again before it renders.
    DisplayListIterator lists(m_displayLists, true);
    while (DisplayList* list = lists.next()) {
        m_display.forEachRenderedView([list](RenderedView& view) {
            if (view.displayList() == list && view.shown())
                view.render();
        });
    }
}

// Hands the buffered data of this player's open streams to their consumers.
void CorePlayer::deliverStreamData()
{
    PlayerAsyncTaskList& tasks = m_globals->asyncTasks();
    ScopedLock hold(tasks.lock());
    // Consumers run script that may purge the list: walk ids, not links.
    std::vector<uint64_t> ids;
    for (PlayerAsyncTaskIterator walk(tasks, this); PlayerAsyncTask* task = walk.next();)
        ids.push_back(task->id());
    for (const uint64_t id : ids) {
        PlayerAsyncTask* task = tasks.find(id);
        if (BufferedConnection* connection = task ? task->socketConnection() : nullptr) {
            if (!stopping())
                connection->service();
            continue;
        }
        AsyncTaskClient* consumer = task ? task->client() : nullptr;
        if (!consumer || !consumer->stream())
            continue;
        const CorePlayer* owner = task->owner();
        if (!owner || owner->life().tearingDown || owner->life().aborting)
            return;
        // A player inside a modal section is served on a later call.
        if (owner->display().modalDepth > 0 || owner->display().tickBlockCount > 0)
            continue;
        consumer->deliverBuffered();
    }
}

} // namespace coreplayer
