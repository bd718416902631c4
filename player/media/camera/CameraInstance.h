#pragma once

// One camera as the script of one security domain sees it: the older
// engine's Camera object (kind 12, its native data this instance) that the
// script Camera objects link to, the video display objects that show the
// camera's frames, the motion detection and its events. Every player tick
// pumps it: while something shows the camera it counts as a user of its
// device, takes each new frame over into the device's read buffer, measures
// the activity through the camera's own encoder when anyone listens for it,
// and draws the frame into the videos that show it: with loopback on, the
// own encoder's frame decoded back, as a viewer of the stream would see it.
//
// NetStreams that publish the camera are the other kind of taker its
// frames have; they come with publishing, which the streaming classes do
// not do yet, so only videos take frames here.

#include "player/media/camera/CameraActivity.h"
#include "player/media/camera/FrameRateHistory.h"
#include "player/media/video/VideoFeed.h"

#include "player/core/player/ScriptAtom.h"
#include "player/core/sensors/PermissionAsks.h"
#include "vm/gc/GCRoot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class CameraVideoView;
class CoreCamera;
class CorePlayer;
class MediaMessage;
class ScriptObject;
class SorensonFrame;
class SorensonEncoderKit;
class VideoEncoder;

// What the script Camera object that events go to hears.
class CameraScriptEvents {
public:
    // Whether anyone listens for "activity".
    virtual bool hearsActivity() = 0;
    virtual void dispatchActivity(bool activating) = 0;
    virtual void dispatchVideoFrame() = 0;
    // The answer to the instance's permission request, as a status string
    // index.
    virtual void dispatchPermissionStatus(int32_t status) = 0;

protected:
    ~CameraScriptEvents() = default;
};

class CameraInstance final : public TVgc::GCRoot, public VideoFeed {
public:
    // What one pump did.
    struct PumpResult {
        bool delivered = false;
        // Set when motion detection is on: whether the frame showed activity.
        std::optional<bool> activity;
    };

    // domain keys the security domain of the movie that asked for it.
    CameraInstance(CorePlayer& player, CoreCamera& core, bool isDefault, const void* domain, SorensonEncoderKit* kit);
    ~CameraInstance() override;
    CameraInstance(const CameraInstance&) = delete;
    CameraInstance& operator=(const CameraInstance&) = delete;

    // The older engine's object; it lives as long as the instance.
    ScriptObject* object() const { return m_object; }
    CoreCamera& core() const { return m_core; }
    bool isDefault() const { return m_isDefault; }
    const void* domain() const { return m_domain; }
    bool active() const { return m_active; }
    // -1 while not known.
    int32_t activityLevel() const { return m_activityLevel; }
    bool activityOn() const { return m_activity.on(); }
    // The rate of the frames processed, to one decimal.
    double currentFps() const { return truncatedFps(m_processedHistory); }
    size_t displayCount() const { return m_displays.size(); }

    // The newest script Camera object of the instance, which hears its
    // events from now on; held weakly.
    void setScriptCamera(razuvez::VmObject* object, CameraScriptEvents* events);

    // One player tick's work; then the activity change, if any, is told.
    bool pump();
    PumpResult processFrame();
    void deliverActivity(bool detected);
    // Asks the player's permission service for the camera; the answer goes
    // to the script camera.
    void requestPermission();

    // VideoFeed: the videos that show the camera.
    bool isStream() const override { return false; }
    void attachConsumer(VideoConsumer& consumer) override;
    void detachConsumer(VideoConsumer& consumer) override;
    bool decodedSize(int32_t& width, int32_t& height) override;
    void setVideoTexture(VideoTextureTarget* texture) override { m_texture = texture; }
    VideoTextureTarget* videoTexture() const override { return m_texture; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    void activate();
    void deactivate();
    void tellActivity();
    CameraScriptEvents* scriptEvents() const;
    bool wantsActivity();
    // The frame through the own encoder: its message, null when it made
    // none, and the similarity it measured (-1 for none).
    MediaMessage* encodeOwnFrame(const uint8_t* pixels, int32_t bytesPerPixel, int32_t& unchanged);
    // The raw frame into every video, or the loopback frame decoded into
    // the first and copied into the others; false when nothing was drawn.
    bool drawToDisplays(const uint8_t* pixels, int32_t bytesPerPixel, const MediaMessage* loopbackFrame);
    // A video that shows the camera, and the view the camera gave its node.
    struct Display {
        VideoConsumer* consumer;
        CameraVideoView* view;
    };
    void releaseView(Display& display);
    bool decodeLoopback(CameraVideoView& view, const MediaMessage& message);
    int64_t now() const;
    void permissionAnswered(int32_t status);

    CorePlayer& m_player;
    CoreCamera& m_core;
    ScriptObject* m_object = nullptr;
    // The counted reference that keeps the older object.
    ScriptAtom m_objectSlot = ScriptAtom::undefined();
    TVgc::GCWeakRef* m_scriptRef = nullptr;
    CameraScriptEvents* m_scriptEvents = nullptr;
    bool m_isDefault;
    const void* m_domain;
    SorensonEncoderKit* m_kit;
    bool m_active = false;
    CameraActivity m_activity;
    int64_t m_lastFrameTime = 0;
    int32_t m_activityLevel = -1;
    FrameRateHistory m_processedHistory;
    uint64_t m_seenModeChangeCount = 0;
    std::unique_ptr<VideoEncoder> m_ownEncoder;
    // Decodes the own encoder's frames for the videos while loopback is on.
    SorensonFrame* m_loopbackDecoder = nullptr;
    std::vector<Display> m_displays;
    VideoTextureTarget* m_texture = nullptr;
    // Requests the service still holds; they outlive the instance if need be.
    PermissionAsks m_asks{[this](int32_t status) { permissionAnswered(status); }};
};

} // namespace coreplayer
