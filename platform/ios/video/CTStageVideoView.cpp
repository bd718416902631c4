/*
 * Carries a stream's play, stop, pause and seek to the controller the plane owns, and turns that
 * controller's reports into status and render-state events. A URL passes mediaUrl and, unless it
 * names an application file, the stream's own check before the controller gets it. Events to the
 * stream go through the client's enterPlayer, and only while the stage video is live with a stream
 * attached. m_playing ties the two directions together: play sets it, and stop, failure and end
 * clear it.
 */
#include "platform/ios/video/CTStageVideoView.h"

#include <filesystem>
#include <system_error>

#include "host/uikit/UIView.h"
#include "platform/ios/video/CTVideoView.h"
#include "platform/ios/video/CTVideoViewController.h"
#include "platform/ios/video/PlatformStreamClient.h"
#include "platform/ios/video/StageVideoPlaneClient.h"
#include "player/core/util/CStrings.h"
#include "player/net/UrlText.h"

namespace vyr {

namespace {

bool fileExists(const std::string& path)
{
    // With an error code passed in, a path that cannot be examined answers false instead of
    // throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Whether the text makes a URL at all: something, and no white space or
// control characters in it.
bool formsUrl(const std::string& text)
{
    if (text.empty())
        return false;
    // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, pass; as
    // negative chars they would fall under the 0x20 test and be refused.
    for (const unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<CTStageVideoView> CTStageVideoView::create(coreplayer::VideoPlaneOwner* owner,
                                                           StageVideoPlaneClient& client)
{
    std::unique_ptr<CTVideoViewController> controller = std::make_unique<CTVideoViewController>();
    std::unique_ptr<CTStageVideoView> plane(new CTStageVideoView(owner, client, std::move(controller)));
    // Set only once the plane exists. The controller keeps a plain pointer, which the destructor
    // clears again.
    plane->m_controller->setStageView(plane.get());
    return plane;
}

CTStageVideoView::CTStageVideoView(coreplayer::VideoPlaneOwner* owner, StageVideoPlaneClient& client,
                                   std::unique_ptr<CTVideoViewController> controller)
    : IVideoPlane(owner), m_client(client), m_controller(std::move(controller))
{
}

// The controller is a member, so it is destroyed after this body, and its own destructor stops the
// movie. Clearing its stage view first keeps that stop from calling back into a plane that is half
// gone. The video view belongs to the controller and is still there to be removed.
CTStageVideoView::~CTStageVideoView()
{
    m_client.setVideoView(nullptr);
    m_controller->setStageView(nullptr);
    videoView().removeFromSuperview();
}

CTVideoView& CTStageVideoView::videoView() { return *m_controller->getVideoView(); }

void CTStageVideoView::attach()
{
    // Index 0 is the back of the superview's subviews, so the video lies behind the others.
    // Without a superview the client is still told of the view.
    if (host::UIView* superview = m_client.stageSuperview())
        superview->insertSubview(&videoView(), 0);
    m_client.setVideoView(&videoView());
}

std::string CTStageVideoView::mediaUrl(const char* url, bool& applicationFile)
{
    std::string text = url ? url : "";
    // Text of white space alone finds no other character, and the erase then empties it. Trailing
    // white space stays, which makes formsUrl refuse the text.
    text.erase(0, text.find_first_not_of(" \t\r\n\f\v"));
    applicationFile = false;
    if (coreplayer::startsWithNoCase(text.c_str(), "app:/")
        || coreplayer::startsWithNoCase(text.c_str(), "app-storage:/")) {
        // An application URL whose file is missing goes on to the not-found status; it is never
        // tried as an ordinary URL.
        const std::string path = m_client.applicationFilePath(text);
        if (!path.empty() && fileExists(path)) {
            applicationFile = true;
            return coreplayer::fileUrlOfPath(path);
        }
    } else if (formsUrl(text)) {
        return text;
    }
    sendStatus("NetStream.Play.StreamNotFound", "error");
    return {};
}

void CTStageVideoView::play(const char* url)
{
    bool applicationFile = false;
    const std::string media = mediaUrl(url, applicationFile);
    if (media.empty())
        return;
    // Only what the stream's checks let through goes to the media player
    // (a script's own file URL too); an application file has passed the
    // File's.
    if (!applicationFile) {
        PlatformStreamClient* stream = m_client.attachedStream();
        // Stays false when no stream is attached or the call is not run inside the player, so
        // either case refuses the URL. A refusal here returns without a status from the plane.
        bool permitted = false;
        m_client.enterPlayer([&] { permitted = stream && stream->mayPlayOnPlatform(media.c_str()); });
        if (!permitted)
            return;
    }
    m_controller->initAndPlayMovie(media);
    m_playing = true;
}

void CTStageVideoView::stop()
{
    // After an end or a failure m_playing is already false, so a later stop sends no second
    // "NetStream.Play.Stop".
    if (!m_playing)
        return;
    // Cleared before the controller stops: stopping an installed item sets the video size to 0 by
    // 0, and setVideoSize would ask for a redraw if the plane still counted as playing.
    m_playing = false;
    m_controller->stop();
    playEnded();
    // Only an explicit stop hides the view here; a movie that plays to its end goes through
    // playEnded alone and leaves it as it is.
    setVisible(false);
}

void CTStageVideoView::pause(bool paused) { m_controller->pause(paused); }

bool CTStageVideoView::seek(int64_t milliseconds)
{
    // The time is a count of thousandths: 1500 becomes 1500/1000, or 1.5 seconds.
    const bool made = m_controller->seek(host::MediaTime::make(milliseconds, 1000));
    if (made)
        sendStatus("NetStream.Seek.Notify", "status");
    else
        sendStatus("NetStream.Seek.InvalidTime", "error");
    return made;
}

float CTStageVideoView::time() const { return m_controller->getTime(); }

int64_t CTStageVideoView::bytesTotal() const { return m_controller->getBytesTotal(); }

double CTStageVideoView::duration() const { return m_controller->duration().seconds(); }

void CTStageVideoView::setVideoSize(int32_t width, int32_t height)
{
    if (width == frameWidth() && height == frameHeight())
        return;
    setFrameSize(width, height);
    if (m_playing && m_client.stageVideoLive())
        m_client.requestRedraw();
}

// Sizes the view for the whole frame, scaled so that the source rectangle takes the destination's
// size. The destination is divided by the screen scale: at scale 2, a source 0 to 640 shown at 100
// to 740 gives sx = 640 / (2 * 640) = 0.5, so a frame 640 wide is placed at x = 50 with a width of
// 320.
void CTStageVideoView::layout()
{
    const coreplayer::SRECT& d = destination();
    const coreplayer::SRECT& s = source();
    if (d.xmin == d.xmax || d.ymin == d.ymax) {
        setVisible(false);
        return;
    }
    const float scale = float(m_client.screenScale());
    // An empty source gives a factor of 0, and so a view without extent, instead of a division by
    // zero.
    const float sx = s.xmax == s.xmin ? 0.0f : float(d.xmax - d.xmin) / (scale * float(s.xmax - s.xmin));
    const float sy = s.ymax == s.ymin ? 0.0f : float(d.ymax - d.ymin) / (scale * float(s.ymax - s.ymin));
    CTVideoView& view = videoView();
    const float ty = float(view.transform().ty);
    view.setFrame(host::ViewRect{(float(d.xmin) - sx * float(s.xmin)) / scale,
                                 (float(d.ymin) - sy * float(s.ymin) + ty) / scale, sx * float(frameWidth()),
                                 sy * float(frameHeight())});
}

void CTStageVideoView::sendStatusEntered(PlatformStreamClient& stream, const char* code, const char* level)
{
    stream.sendStatus(code, level);
}

void CTStageVideoView::sendStatus(const char* code, const char* level)
{
    // Without a live stage video or an attached stream the status is dropped silently.
    PlatformStreamClient* stream = m_client.stageVideoLive() ? m_client.attachedStream() : nullptr;
    if (stream)
        m_client.enterPlayer([&] { sendStatusEntered(*stream, code, level); });
}

void CTStageVideoView::dispatchRenderState(const char* status, const char* codecInfo)
{
    // The codec text is passed on only when mainMovieFromMakerDomain holds; otherwise the event
    // carries null.
    if (m_client.stageVideoLive())
        m_client.dispatchRenderState(status, "Unknown", m_client.mainMovieFromMakerDomain() ? codecInfo : nullptr);
}

void CTStageVideoView::playStarted()
{
    m_client.enterPlayer([&] {
        setVisible(true);
        dispatchRenderState("accelerated", kStartCodecInfo);
        // Looked up after the render-state event, so the status goes to the stream attached by
        // then.
        if (PlatformStreamClient* stream = m_client.stageVideoLive() ? m_client.attachedStream() : nullptr)
            sendStatusEntered(*stream, "NetStream.Play.Start", "status");
    });
}

void CTStageVideoView::videoSizeKnown()
{
    m_client.enterPlayer([&] {
        if (PlatformStreamClient* stream = m_client.stageVideoLive() ? m_client.attachedStream() : nullptr)
            stream->setVideoSize(frameWidth(), frameHeight());
    });
}

// The answer is enterPlayer's own. No member is touched after that call, and a caller that gets
// false must not use the plane again.
bool CTStageVideoView::playFailed()
{
    m_playing = false;
    return m_client.enterPlayer([&] {
        setVisible(false);
        dispatchRenderState("unavailable", kFailureCodecInfo);
    });
}

void CTStageVideoView::playEnded()
{
    m_playing = false;
    m_client.enterPlayer([&] {
        PlatformStreamClient* stream = m_client.stageVideoLive() ? m_client.attachedStream() : nullptr;
        if (!stream)
            return;
        sendStatusEntered(*stream, "NetStream.Play.Stop", "status");
        // Version 12 content gets the play status after the stop status; version 11 gets the stop
        // status alone.
        if (m_client.swfVersion() >= 12)
            stream->deliverPlayStatus();
    });
}

void CTStageVideoView::setVisible(bool visible)
{
    if (!m_client.stageVideoLive())
        return;
    // The video lies below the stage, so the stage layer must stop being opaque for the picture to
    // show through, and turns opaque again when the video is hidden.
    m_client.setStageLayerOpaque(!visible);
    videoView().setHidden(!visible);
    m_client.setPlaneShown(visible);
}

} // namespace vyr
