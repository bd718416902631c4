#include "player/core/player/CorePlayer.h"

#include "player/core/legacy/SharedObjectList.h"
#include "player/core/player/DeferredAction.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

namespace {

constexpr const char* kQuitCommand = "VXCommand:quit";

} // namespace

// True when the player is aborting; the first time, outside the timers
// and outside an uncaught-error report, the host is told to quit and the
// player resets.
bool CorePlayer::checkQuitRequested()
{
    if (m_life.quitSuppressed)
        return false;
    if (m_vmCore && m_vmCore->errorReportDepth() > 0)
        return m_life.aborting;
    if (m_life.aborting && !m_life.quitSent) {
        m_life.quitSent = true;
        handleVXCommand(kQuitCommand, nullptr);
        resetPlayer(true);
    }
    return m_life.aborting;
}

// The player takes the action; it runs when the debugger lets the player go.
void CorePlayer::queueDeferredAction(DeferredAction* action)
{
    m_registries.deferredActions.add(action);
}

// The timer goes: its deferred completions must not run.
void CorePlayer::cancelDeferredTimer(const IntervalTimer* timer)
{
    for (int32_t i = 0; i < m_registries.deferredActions.count(); ++i) {
        auto* action = static_cast<DeferredAction*>(m_registries.deferredActions.get(i));
        if (action && action->timer() == timer)
            action->setDone();
    }
}

// The debugger let the player go: with a session still attached the
// actions run in order, without one they are dropped.
void CorePlayer::runDeferredActions(bool sessionAttached)
{
    if (m_registries.runningDeferredActions)
        return;
    m_registries.runningDeferredActions = true;
    // By index: an action may queue more, which run in this pass.
    for (int32_t i = 0; sessionAttached && i < m_registries.deferredActions.count(); ++i) {
        auto* action = static_cast<DeferredAction*>(m_registries.deferredActions.get(i));
        if (!action || action->done())
            continue;
        action->setDone();
        action->run();
    }
    for (int32_t i = 0; i < m_registries.deferredActions.count(); ++i) {
        auto* action = static_cast<DeferredAction*>(m_registries.deferredActions.get(i));
        if (action && (action->done() || !sessionAttached)) {
            m_registries.deferredActions.set(i, nullptr);
            delete action;
        }
    }
    for (int32_t i = m_registries.deferredActions.count() - 1; i >= 0; --i) {
        if (!m_registries.deferredActions.get(i))
            m_registries.deferredActions.removeAt(i);
    }
    m_registries.runningDeferredActions = false;
}

void CorePlayer::deleteDeferredActions()
{
    for (int32_t i = m_registries.deferredActions.count() - 1; i >= 0; --i) {
        delete static_cast<DeferredAction*>(m_registries.deferredActions.get(i));
        m_registries.deferredActions.removeAt(i);
    }
}

// Empties the player of its movies and state; a player tearing down or
// aborting is left without a new root.
// Steps over subsystems not built yet name the subsystem that brings them.
void CorePlayer::resetPlayer(bool releaseSecurityState)
{
    const bool wasResetting = m_life.resetting;
    m_life.resetting = true;
    // 1. The tick block count; the main display list's view settings: with the display list.
    m_display.tickBlockCount = 0;
    // 2. to 4. Clipboards, stage video, the debugger's hold: with their subsystems.
    // 5. The timers, ExternalInterface's callbacks, the cameras and the
    //    microphones go. The shared objects write what changed unless
    //    memory ran out; the main player's close.
    m_intervals.removeAll();
    clearCameras();
    clearMicrophones();
    m_externalInterface.reset();
    if (m_sharedObjects) {
        flushSharedObjectsProtected();
        if (!isWorkerPlayer() && m_sharedObjects)
            m_sharedObjects->destroyAll();
    }
    // 6. The settings manager lets its values go; net connections, local
    //    connections, file references: with them.
    if (m_settingsStore)
        m_settingsStore->releaseValues();
    // 7. The player's sounds stop; queued URL streams and the player's tasks: with them.
    stopSounds();
    // 8. to 11. The stage root, the display lists' children, the worker's
    // core and the stage's references: with the display list.
    // 12. Pointer targets, the drag and the broadcast registries empty; every movie unloads.
    m_pointerInput.clear();
    m_queuedActions.clear();
    m_broadcasts.clear();
    unloadAllMovies();
    // 13. The view and the version variable: with the display list.
    // 14. The security domains' script environments go unless kept; the
    // rest of the security records: with the security table.
    if (releaseSecurityState && m_vmCore)
        m_vmCore->dropScriptDomainsOnReset();
    // 15. and 16. Script names and the new root: with the display list.
    m_life.resetting = wasResetting;
}

// Level 0 resets the player; another level's movie unloads; a level
// without a movie is left alone.
void CorePlayer::unloadLevel(int32_t level)
{
    if (level == 0) {
        resetPlayer(false);
        return;
    }
    for (PlayerMovie* before = m_movies; before && before->nextMovie; before = before->nextMovie) {
        PlayerMovie* movie = before->nextMovie;
        if (movie->level != level)
            continue;
        before->nextMovie = movie->nextMovie;
        movie->nextMovie = nullptr;
        movieUnloaded(movie);
        if (movie->isLoaded())
            movie->unload();
        movie->release();
        return;
    }
}

// A movie's host command, "VXCommand:" and a word, with its argument text;
// true when the platform counts it as handled.
bool CorePlayer::handleVXCommand(const char* command, const char* arguments) { return false; }

} // namespace coreplayer
