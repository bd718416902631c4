#include "platform/ios/player/PlayerStateListener.h"

#include "player/display/DisplayList.h"
#include "player/view/View.h"

namespace vyr {

void PlayerStateListener::applyPause(coreplayer::CorePlayer& player)
{
    if (player.paused())
        return;
    player.setMovieRunning(false);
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
    if (player.forcedPause() || player.inBackground() || !player.paused())
        return;
    player.setMovieRunning(true);
    player.resume();
}

void PlayerStateListener::enterBackground(coreplayer::CorePlayer& player)
{
    if (player.inBackground())
        return;
    player.logMovieLine("Player in background [%s]\r\n");
    player.setInBackground(true);
    applyPause(player);
    refreshStage(player);
}

void PlayerStateListener::leaveBackground(coreplayer::CorePlayer& player)
{
    if (!player.inBackground())
        return;
    player.logMovieLine("Player in foreground [%s]\r\n");
    player.setInBackground(false);
    applyResume(player);
}

void PlayerStateListener::goOffscreen(coreplayer::CorePlayer& player)
{
    if (player.offscreen())
        return;
    player.logMovieLine("Player offscreen [%s]\r\n");
    player.setOffscreen(true);
    if (player.idleBlockCount() < 1 || player.backgroundRefresh())
        player.throttle();
    player.setMovieRunning(false);
}

void PlayerStateListener::comeBackOnscreen(coreplayer::CorePlayer& player)
{
    if (!player.offscreen())
        return;
    player.logMovieLine("Player back onscreen [%s]\r\n");
    player.setOffscreen(false);
    player.unthrottle();
    player.setMovieRunning(true);
}

void PlayerStateListener::forcePause(coreplayer::CorePlayer& player)
{
    if (m_stageView && m_stageView->isFullScreen())
        m_stageView->setFullScreen(false, false);
    if (player.forcedPause())
        return;
    player.logMovieLine("Player forced to pause [%s]\r\n");
    player.setForcedPause(true);
    applyPause(player);
    refreshStage(player);
}

void PlayerStateListener::forceResume(coreplayer::CorePlayer& player)
{
    if (!player.forcedPause())
        return;
    player.logMovieLine("Player forced to resume [%s]\r\n");
    player.setForcedPause(false);
    applyResume(player);
}

void PlayerStateListener::pauseRequested(coreplayer::CorePlayer& player)
{
    if (player.paused())
        return;
    player.logMovieLine("Player kEventPlayerPause event [%s]\r\n");
    player.setMovieRunning(false);
    player.pause();
    refreshStage(player);
}

void PlayerStateListener::resumeRequested(coreplayer::CorePlayer& player)
{
    if (!player.paused())
        return;
    player.logMovieLine("Player kEventPlayerResume event [%s] non selective \r\n");
    applyResume(player);
}

} // namespace vyr
