#pragma once

// What a stage video plane reaches through the stage video it serves: the
// stream attached to it, its shown flag and render-state events, the facts
// of its player the plane's events depend on, the way into that player, and
// the stage view the plane's video view lies below.

#include <cstdint>
#include <functional>
#include <string>

namespace host {
class UIView;
}

namespace vyr {

class PlatformStreamClient;

// The way into the player of a stream the media player plays, and the one
// compatibility flag its buffer notices depend on.
class PlatformPlayerAccess {
public:
    // The compatibility flag under which "NetStream.Buffer.Full" follows
    // playback likely to keep up rather than a full buffer.
    virtual bool bufferFullWhenLikelyToKeepUp() = 0;
    // Runs the body inside the player's entry guards; when the player is
    // pending teardown it is torn down instead and the body does not run.
    // False when the body did not run to its end: after a teardown the
    // caller reaches nothing more of the player.
    virtual bool enterPlayer(const std::function<void()>& body) = 0;

protected:
    ~PlatformPlayerAccess() = default;
};

class StageVideoPlaneClient : public PlatformPlayerAccess {
public:
    // False once the stage video's script object or its player is gone.
    virtual bool stageVideoLive() = 0;
    // The stream attached to the stage video; null when none.
    virtual PlatformStreamClient* attachedStream() = 0;
    virtual void setPlaneShown(bool shown) = 0;
    // codecInfo may be null.
    virtual void dispatchRenderState(const char* status, const char* colorSpace, const char* codecInfo) = 0;

    virtual bool mainMovieFromMakerDomain() = 0;
    // The version of the content running in the stream's player.
    virtual int32_t swfVersion() = 0;
    // The native path of an "app:/" or "app-storage:/" URL after the checks
    // a script File makes of it; empty when a check refused it.
    virtual std::string applicationFilePath(const std::string& url) = 0;

    // The view the video view goes into, below the stage view; null when
    // there is none.
    virtual host::UIView* stageSuperview() = 0;
    virtual void setStageLayerOpaque(bool opaque) = 0;
    // The stage view's controller is told its video view; null when it goes.
    virtual void setVideoView(host::UIView* view) = 0;
    virtual double screenScale() = 0;
    // The view is drawn again at once.
    virtual void requestRedraw() = 0;

protected:
    ~StageVideoPlaneClient() = default;
};

} // namespace vyr
