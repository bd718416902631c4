/*
 * Shows the movie of a stage video plane: the player made by the base class goes into the layer of
 * the view owned here, and the base's events go on to the plane. The plane pointer may be null,
 * and events are then dropped. A movie with a picture starts only once the layer can show it,
 * which a timer on the main run loop polls for.
 */
#include "platform/ios/video/CTVideoViewController.h"

#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerLayer.h"
#include "host/runloop/RunLoop.h"
#include "platform/ios/video/CTStageVideoView.h"
#include "platform/ios/video/CTVideoView.h"
#include "platform/ios/video/StageVideoPlaneClient.h"

namespace vyr {

CTVideoViewController::CTVideoViewController() : m_view(std::make_unique<CTVideoView>(host::ViewRect{})) {}

CTVideoViewController::~CTVideoViewController() { cleanup(); }

void CTVideoViewController::cleanup()
{
    // Stopping comes first, while the item and the timer can still be taken down; then the view
    // and the controller each let go of the player.
    stop();
    m_view->setPlayer(nullptr);
    releasePlayer();
}

void CTVideoViewController::assetItemMade(const host::AvAsset& asset)
{
    // The size of the new movie's first picture track, until the item
    // tells its own when ready.
    if (!m_stageView)
        return;
    for (const host::AvAssetTrack& track : asset.tracks()) {
        // Tracks without a size are passed over: a 0 by 0 track followed by a 1280 by 720 one
        // gives 1280 by 720. With none left, the size is cleared so that an earlier movie's does
        // not linger.
        if (track.naturalWidth != 0 && track.naturalHeight != 0) {
            m_stageView->setVideoSize(int32_t(track.naturalWidth), int32_t(track.naturalHeight));
            return;
        }
    }
    m_stageView->setVideoSize(0, 0);
}

void CTVideoViewController::playerMade()
{
    m_view->setPlayer(player());
    m_view->layer().setVideoGravity(host::AvPlayerLayer::kGravityResize);
}

void CTVideoViewController::report(const char* code, const char* level)
{
    if (m_stageView)
        m_stageView->sendStatus(code, level);
}

bool CTVideoViewController::bufferFullWhenLikelyToKeepUp()
{
    return m_stageView && m_stageView->client().bufferFullWhenLikelyToKeepUp();
}

void CTVideoViewController::itemFailed()
{
    // A player torn down on the way in hears nothing more.
    if (m_stageView && m_stageView->playFailed())
        m_stageView->sendStatus("NetStream.Play.Failed", "error");
}

void CTVideoViewController::metadataKnown(double width, double height)
{
    if (!m_stageView)
        return;
    // The size is stored first, because videoSizeKnown reports the plane's stored frame size to
    // the stream.
    m_stageView->setVideoSize(int32_t(width), int32_t(height));
    m_stageView->videoSizeKnown();
}

void CTVideoViewController::readyToStart()
{
    // Without a video track there is no picture to wait for.
    if (!videoTrack() || m_view->layer().isReadyForDisplay()) {
        startPlaying();
        return;
    }
    // A second ready notice during the wait keeps the timer already running.
    if (!m_timer)
        m_timer = host::RunLoop::main().addTimer(kReadyPollMs, pollLayer, this);
}

void CTVideoViewController::pollLayer(void* self)
{
    auto* controller = static_cast<CTVideoViewController*>(self);
    host::AvPlayerLayer& layer = controller->m_view->layer();
    if (layer.isReadyForDisplay()) {
        // The timer repeats, so it is removed before play starts.
        controller->cancelTimer();
        controller->startPlaying();
    } else if (layer.cannotDisplay()) {
        // No picture will ever come: the poll would run for ever.
        controller->cancelTimer();
        controller->failItem();
    }
}

void CTVideoViewController::cancelTimer()
{
    if (m_timer)
        host::RunLoop::main().removeTimer(m_timer);
    m_timer = 0;
}

void CTVideoViewController::startPlaying()
{
    if (!player() || player()->rate() != 0)
        return;
    // The view is shown and the start status sent before the player is set going.
    if (m_stageView)
        m_stageView->playStarted();
    observeLikelyToKeepUpAndPlay();
}

void CTVideoViewController::playedToEnd()
{
    if (m_stageView)
        m_stageView->playEnded();
    m_playState = kStopped;
}

void CTVideoViewController::stoppingItem()
{
    // From 0 by 0, the next movie's size counts as a change even when it equals the last one.
    if (m_stageView)
        m_stageView->setVideoSize(0, 0);
}

// A stop during the wait must end the poll, whose callback holds a plain pointer to this
// controller.
void CTVideoViewController::stopped() { cancelTimer(); }

} // namespace vyr
