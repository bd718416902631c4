/*
 * Plays a movie into a video output and keeps the latest pixel buffer for the texture. The output
 * and a display link are made before each item is installed. Starting, resuming, seeking and the
 * output's change notice set the link running; a tick that finds a new buffer takes it, tells the
 * stream and pauses the link. Stopping an item drops the link, while the last buffer stays until a
 * newer one or the destructor replaces or frees it.
 */
#include "platform/ios/video/CTVideoTextureController.h"

#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/runloop/RunLoop.h"
#include "platform/ios/stage/DisplayLink.h"
#include "platform/ios/video/PlatformStreamClient.h"
#include "platform/ios/video/VideoTextureClient.h"

namespace vyr {

CTVideoTextureController::CTVideoTextureController(VideoTextureClient& client) : m_client(client) {}

CTVideoTextureController::~CTVideoTextureController()
{
    // Stopped here and not left to the base destructor, because by then calls to stoppingItem
    // would no longer reach this class and the link would not be paused first.
    CTMovieController::stop();
    m_avplayerItemVideoOutput.reset();
    m_pixels.reset();
}

bool CTVideoTextureController::bufferFullWhenLikelyToKeepUp() { return m_client.bufferFullWhenLikelyToKeepUp(); }

void CTVideoTextureController::sendNetStreamStatus(const char* code, const char* level)
{
    // Looked up by the script texture at each send, so a status follows the latest
    // setVideoTexture; without a stream it is dropped.
    PlatformStreamClient* stream = m_client.streamOf(m_textureVideo3DObj);
    if (stream)
        m_client.enterPlayer([&] { stream->sendStatus(code, level); });
}

void CTVideoTextureController::urlError()
{
    sendNetStreamStatus("NetStream.Play.Failed", "error");
    CTMovieController::stop();
}

void CTVideoTextureController::prepareItem(host::AvPlayerItem& item)
{
    m_displayLink = std::make_unique<DisplayLink>(host::RunLoop::main(), displayLinkCallback, this);
    m_avplayerItemVideoOutput
        = std::make_shared<host::AvPlayerItemVideoOutput>(host::AvPlayerItemVideoOutput::kPixelFormatBgra);
    // The output calls back into this object, so the delegate is set before the notice is
    // requested. The notice is asked for 0.1 seconds ahead of new media data.
    m_avplayerItemVideoOutput->setDelegate(this);
    item.addOutput(m_avplayerItemVideoOutput);
    m_avplayerItemVideoOutput->requestNotificationOfMediaDataChange(0.1);
}

bool CTVideoTextureController::displayLinkRunning() const { return m_displayLink && m_displayLink->running(); }

void CTVideoTextureController::resumeDisplayLink()
{
    if (m_displayLink)
        m_displayLink->start();
}

void CTVideoTextureController::pauseDisplayLink()
{
    if (m_displayLink)
        m_displayLink->stop();
}

void CTVideoTextureController::outputMediaDataWillChange(host::AvPlayerItemVideoOutput&) { resumeDisplayLink(); }

void CTVideoTextureController::metadataKnown(double width, double height)
{
    m_width = width;
    m_height = height;
    if (PlatformStreamClient* stream = m_client.streamOf(m_textureVideo3DObj))
        m_client.enterPlayer([&] { stream->setVideoSize(int32_t(width), int32_t(height)); });
}

void CTVideoTextureController::startPlaying()
{
    // A rate other than 0 means play is already under way, so a repeated ready notice sends no
    // second "NetStream.Play.Start".
    if (!player() || player()->rate() != 0)
        return;
    observeLikelyToKeepUpAndPlay();
    resumeDisplayLink();
    if (PlatformStreamClient* stream = m_client.streamOf(m_textureVideo3DObj)) {
        m_client.enterPlayer([&] {
            stream->notifyPlatformStarted();
            stream->sendStatus("NetStream.Play.Start", "status");
        });
    }
    // Set before a first buffer may have come; pixelBuffer takes it back while there is none.
    m_isTexValid = true;
}

void CTVideoTextureController::playedToEnd()
{
    pauseDisplayLink();
    playComplete();
}

void CTVideoTextureController::playComplete()
{
    {
        // The lock covers the state change only. It is released before the status goes out, so the
        // stream is not entered with it held.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_playState == kPlaying || m_playState == kPaused) {
            // The picture tracks are switched off at the end; seekMade switches them on again when
            // it finds the state stopped. The stop status below is sent whatever the state was.
            setVideoTrackStatus(0);
            m_playState = kStopped;
        }
    }
    sendNetStreamStatus("NetStream.Play.Stop", "status");
}

void CTVideoTextureController::setVideoTrackStatus(int32_t status)
{
    host::AvPlayerItem* item = currentItem();
    if (!item)
        return;
    // Taken by reference so that the flag is written to the item's own track. Tracks that are not
    // visual, such as sound, keep theirs.
    for (host::AvPlayerItem::Track& track : item->tracks()) {
        if (track.assetTrack.visual())
            track.enabled = status != 0;
    }
}

void CTVideoTextureController::pause(bool paused)
{
    CTMovieController::pause(paused);
    if (!player())
        return;
    if (paused)
        pauseDisplayLink();
    else
        resumeDisplayLink();
}

void CTVideoTextureController::seekMade()
{
    if (m_playState == kStopped)
        setVideoTrackStatus(1);
    // While paused, a seek leaves the link as it is; the output's change notice can still start
    // it.
    if (m_playState != kPaused)
        resumeDisplayLink();
    sendNetStreamStatus("NetStream.Seek.Notify", "status");
}

void CTVideoTextureController::stoppingItem()
{
    // The link's callback holds a plain pointer to this controller, so the link must go when the
    // item does.
    pauseDisplayLink();
    m_displayLink.reset();
}

uint32_t CTVideoTextureController::bytesTotal()
{
    const int64_t bytes = getBytesTotal();
    // Totals too large for 32 bits are held at the maximum: 5000000000 is answered as 4294967295.
    return bytes > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(bytes);
}

void CTVideoTextureController::displayLinkCallback(void* self)
{
    auto* controller = static_cast<CTVideoTextureController*>(self);
    host::AvPlayerItemVideoOutput* output = controller->m_avplayerItemVideoOutput.get();
    if (!output)
        return;
    // The item's time when the frame this tick prepares is shown.
    const host::MediaTime time
        = output->itemTimeForHostTime(host::AvPlayer::hostSecondsNow() + DisplayLink::kPeriodMs / 1000);
    // No new picture for that time: the texture is marked invalid, but the earlier buffer is kept
    // and the link runs on to ask again at the next tick.
    if (!output->hasNewPixelBufferForItemTime(time)) {
        controller->m_isTexValid = false;
        return;
    }
    controller->m_pixels = output->copyPixelBufferForItemTime(time, nullptr);
    controller->m_isTexValid = true;
    if (PlatformStreamClient* stream = controller->m_client.streamOf(controller->m_textureVideo3DObj))
        controller->m_client.enterPlayer([&] { stream->notifyPlatformFrame(); });
    controller->pauseDisplayLink();
}

std::shared_ptr<host::PixelBuffer> CTVideoTextureController::pixelBuffer()
{
    if (!m_pixels)
        m_isTexValid = false;
    // The caller shares ownership, so its buffer stays alive when a later tick replaces m_pixels.
    return m_pixels;
}

} // namespace vyr
