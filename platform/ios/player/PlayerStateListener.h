#pragma once

// Turns the application's background and foreground, the stage's being
// covered, the system's forced pauses and script's pause requests into the
// player's paused, stopped and throttled states, each transition with a
// line in the player-life-events log. The three reasons to hold a player
// are independent: it runs again only when it is neither in the background
// nor forced to pause.

#include "player/core/player/CorePlayer.h"

namespace coreplayer {
class View;
}

namespace vyr {

class PlayerStateListener : public coreplayer::CorePlayer::EventListener {
public:
    // The device's stage view, which a forced pause takes out of full
    // screen; null while no window shows the stage.
    void setStageView(coreplayer::View* view) { m_stageView = view; }

    void onApplicationToBackground(coreplayer::CorePlayer& player) override { enterBackground(player); }
    void onApplicationToForeground(coreplayer::CorePlayer& player) override { leaveBackground(player); }
    void onStageCovered(coreplayer::CorePlayer& player) override { goOffscreen(player); }
    void onStageVisibleAgain(coreplayer::CorePlayer& player) override { comeBackOnscreen(player); }
    void onForcedPause(coreplayer::CorePlayer& player) override { forcePause(player); }
    void onForcedPauseEnd(coreplayer::CorePlayer& player) override { forceResume(player); }
    void onPauseRequest(coreplayer::CorePlayer& player) override { pauseRequested(player); }
    void onResumeRequest(coreplayer::CorePlayer& player) override { resumeRequested(player); }

    void enterBackground(coreplayer::CorePlayer& player);
    void leaveBackground(coreplayer::CorePlayer& player);
    // Stops the movies; the frame clock slows down unless a sound plays
    // while the platform's background refresh is off.
    void goOffscreen(coreplayer::CorePlayer& player);
    void comeBackOnscreen(coreplayer::CorePlayer& player);
    void forcePause(coreplayer::CorePlayer& player);
    void forceResume(coreplayer::CorePlayer& player);
    void pauseRequested(coreplayer::CorePlayer& player);
    void resumeRequested(coreplayer::CorePlayer& player);

private:
    // Movies stopped and the player paused, once: only the background and a
    // forced pause hold the player this way, each after setting its reason.
    static void applyPause(coreplayer::CorePlayer& player);
    // The whole stage drawn once, so that a paused player leaves its last
    // state on screen.
    static void refreshStage(coreplayer::CorePlayer& player);
    // Once neither in the background nor forced: movies and player run.
    static void applyResume(coreplayer::CorePlayer& player);

    coreplayer::View* m_stageView = nullptr;
};

} // namespace vyr
