#pragma once

// The stage video plane of a stream the platform's media player plays: a
// plane below the stage whose video view the media player draws into, its
// controller's events turned into the stream's status events and the stage
// video's render-state events. The stream makes it for a stage video,
// attaches it, and forwards play, stop, pause and seek to it.
//
// Only "app:/" and "app-storage:/" URLs (in any case, after leading white
// space) of a file that exists, and URLs the stream's sandbox and network
// checks let through, ever reach the media player.

#include <cstdint>
#include <memory>
#include <string>

#include "player/gpu/planes/IVideoPlane.h"

namespace vyr {

class CTVideoView;
class CTVideoViewController;
class PlatformStreamClient;
class StageVideoPlaneClient;

class CTStageVideoView final : public coreplayer::IVideoPlane {
public:
    static constexpr const char* kStartCodecInfo = "iOS,H264,,,StageVideo";
    static constexpr const char* kFailureCodecInfo = "iOS,StageVideoView";

    // owner: the view that keeps the plane; client: the stage video's side.
    // Both outlive the plane.
    static std::unique_ptr<CTStageVideoView> create(coreplayer::VideoPlaneOwner* owner, StageVideoPlaneClient& client);
    ~CTStageVideoView() override;

    // The video view goes below the stage view.
    void attach();
    void play(const char* url);
    void stop();
    void pause(bool paused);
    // Reports "NetStream.Seek.Notify" or "NetStream.Seek.InvalidTime";
    // answers whether the seek was made.
    bool seek(int64_t milliseconds);
    float time() const;
    int64_t bytesTotal() const;
    double duration() const;

    // When either differs; the view is redrawn at once while playing.
    void setVideoSize(int32_t width, int32_t height);
    // Places the video view: hidden for an empty destination.
    void layout();

    // The controller's reports.
    void sendStatus(const char* code, const char* level);
    void playStarted();
    void videoSizeKnown();
    // False when the player was torn down on the way in.
    bool playFailed();
    void playEnded();
    void setVisible(bool visible);

    StageVideoPlaneClient& client() { return m_client; }
    CTVideoViewController& controller() { return *m_controller; }
    CTVideoView& videoView();
    bool playing() const { return m_playing; }

private:
    CTStageVideoView(coreplayer::VideoPlaneOwner* owner, StageVideoPlaneClient& client,
                     std::unique_ptr<CTVideoViewController> controller);
    uint32_t placementFlags() override { return kPlaceAsReported | kPlaceClip; }
    void applyPlacement(const coreplayer::SRECT&, const coreplayer::SRECT&, bool) override { layout(); }
    // The media URL of the stream's URL; empty, "NetStream.Play.StreamNotFound"
    // sent, when there is none. applicationFile tells whether it names an
    // application file the File's checks let through.
    std::string mediaUrl(const char* url, bool& applicationFile);
    // Inside the player's entry guards, with the stream attached.
    void sendStatusEntered(PlatformStreamClient& stream, const char* code, const char* level);
    void dispatchRenderState(const char* status, const char* codecInfo);

    StageVideoPlaneClient& m_client;
    std::unique_ptr<CTVideoViewController> m_controller;
    bool m_playing = false;
};

} // namespace vyr
