#pragma once

// What a GL display context asks of the view and player it draws for.

#include <cstdint>

namespace TVgc {
class TelemetryTarget;
}

namespace coreplayer {
class CorePlayer;
struct SRECT;
class VideoPlaneOwner;
}

namespace vyr {

class GLDisplayHost {
public:
    virtual ~GLDisplayHost() = default;

    // The anti-aliasing factor the stage's quality draws at (1, 2, 4, ...),
    // as the renderer asks for it; it sets the anti-aliasing level.
    virtual int32_t stageQuality() = 0;
    // The player's "depthAndStencil" setting.
    virtual bool depthAndStencil() = 0;
    // Whether a 3D back buffer's depth-and-stencil request agrees with that
    // setting, by the player's rule (CorePlayer::depthAndStencil).
    virtual bool depthAndStencilAgrees(bool requested) = 0;
    // The player's GPU failure flag.
    virtual bool gpuFailed() = 0;
    // Sets the flag and has the player take its fallback.
    virtual void reportGpuFailure() = 0;
    // The context was rebuilt: GPU resources are back.
    virtual void notifyGpuRestored() = 0;
    // The stage's background, 0xRRGGBB, when the view shows a display list.
    virtual bool stageBackground(uint32_t* colour) = 0;
    // Display state 5: the stage shows through.
    virtual bool fullScreenInteractive() = 0;
    // The player is being destroyed: its GL objects go with the context
    // and are not deleted one by one.
    virtual bool playerTearingDown() = 0;
    // The player's telemetry, null without a session.
    virtual TVgc::TelemetryTarget* playerTelemetry() = 0;
    // The player's telemetry is there and active.
    virtual bool telemetryActive() = 0;
    virtual void reportStringMetric(const char* name, const char* value) = 0;
    // The player drawn for, to whom GL errors are reported; null without one.
    virtual coreplayer::CorePlayer* player() { return nullptr; }
    // What the context's video planes are placed for; null without a view.
    virtual coreplayer::VideoPlaneOwner* videoPlaneOwner() { return nullptr; }
};

} // namespace vyr
