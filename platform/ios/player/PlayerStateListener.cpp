/*
 * Moves the player between running, paused and throttled as the application and scripts report
 * events. Each handler first checks whether its state already holds, so a repeated notice neither
 * logs nor pauses twice. Background and forced pauses record a reason in the player's holds and
 * share applyPause and applyResume, while a covered stage goes through throttle and unthrottle
 * instead.
 */
#include "platform/ios/player/PlayerStateListener.h"

#include "player/display/DisplayList.h"
#include "player/view/View.h"

namespace vyr {

void PlayerStateListener::applyPause(coreplayer::CorePlayer& player)
{
    // A player already paused is left as it is; the caller's reason, set beforehand, still counts
    // when applyResume decides later.
    if (player.frameTimer().paused)
        return;
    player.frameTimer().movieRunning = false;
    player.pause();
}

void PlayerStateListener::refreshStage(coreplayer::CorePlayer& player)
{
    coreplayer::DisplayList* list = player.mainDisplayList();
    if (!list)
        return;
    list->invalidateStage();
    list->renderFrame();
}

void PlayerStateListener::applyResume(coreplayer::CorePlayer& player)
{
    // Callers clear their own reason first, and the other may still hold. If a forced pause ends
    // in the background, forceResume stops here and leaveBackground later does the resuming.
    if (player.holds().forcedPause || player.holds().inBackground || !player.frameTimer().paused)
        return;
    player.frameTimer().movieRunning = true;
    player.resume();
}

void PlayerStateListener::enterBackground(coreplayer::CorePlayer& player)
{
    if (player.holds().inBackground)
        return;
    player.reportTelemetryState(".foreground", false);
    player.logMovieLine("Player in background [%s]\r\n");
    // Set before pausing, so that a resume request arriving meanwhile is refused by applyResume.
    player.holds().inBackground = true;
    applyPause(player);
    refreshStage(player);
}

void PlayerStateListener::leaveBackground(coreplayer::CorePlayer& player)
{
    if (!player.holds().inBackground)
        return;
    player.reportTelemetryState(".foreground", true);
    player.logMovieLine("Player in foreground [%s]\r\n");
    player.holds().inBackground = false;
    applyResume(player);
}

void PlayerStateListener::goOffscreen(coreplayer::CorePlayer& player)
{
    if (player.holds().offscreen)
        return;
    player.reportTelemetryState(".visible", false);
    player.logMovieLine("Player offscreen [%s]\r\n");
    player.holds().offscreen = true;
    // The clock keeps its rate only with an idle block count of 1 or more and background refresh
    // off; a count of 0, or refresh on, throttles. The movies stop in either case.
    if (player.holds().idleBlockCount < 1 || player.holds().backgroundRefresh)
        player.throttle();
    player.frameTimer().movieRunning = false;
}

void PlayerStateListener::comeBackOnscreen(coreplayer::CorePlayer& player)
{
    if (!player.holds().offscreen)
        return;
    player.reportTelemetryState(".visible", true);
    player.logMovieLine("Player back onscreen [%s]\r\n");
    player.holds().offscreen = false;
    player.unthrottle();
    player.frameTimer().movieRunning = true;
}

void PlayerStateListener::forcePause(coreplayer::CorePlayer& player)
{
    // Done ahead of the repeat check, so even a second forced pause takes the view out of full
    // screen.
    if (m_stageView && m_stageView->isFullScreen())
        m_stageView->setFullScreen(false, false);
    if (player.holds().forcedPause)
        return;
    player.logMovieLine("Player forced to pause [%s]\r\n");
    player.holds().forcedPause = true;
    applyPause(player);
    refreshStage(player);
}

void PlayerStateListener::forceResume(coreplayer::CorePlayer& player)
{
    if (!player.holds().forcedPause)
        return;
    player.logMovieLine("Player forced to resume [%s]\r\n");
    player.holds().forcedPause = false;
    applyResume(player);
}

// Records no reason in the holds, so the end of a background stay or of a forced pause also ends a
// pause asked for here.
void PlayerStateListener::pauseRequested(coreplayer::CorePlayer& player)
{
    if (player.frameTimer().paused)
        return;
    player.logMovieLine("Player kEventPlayerPause event [%s]\r\n");
    player.frameTimer().movieRunning = false;
    player.pause();
    refreshStage(player);
}

void PlayerStateListener::resumeRequested(coreplayer::CorePlayer& player)
{
    if (!player.frameTimer().paused)
        return;
    player.logMovieLine("Player kEventPlayerResume event [%s] non selective \r\n");
    // While a hold remains the request is logged but has no effect, and it is not remembered; the
    // end of the last hold resumes the player anyway.
    applyResume(player);
}

} // namespace vyr
