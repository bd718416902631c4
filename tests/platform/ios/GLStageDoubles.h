#pragma once

// The stage a GL display context on Mesa serves, as its tests give it: a
// player describing the drawable the test chose, a display host answering
// fixed stage settings, and the EAGL context and layer the platform object
// takes.

#include <cstdint>
#include <memory>

#include "host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayHost.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "player/core/player/CorePlayer.h"

namespace vyr::gl_stage {

class StagePlayer : public coreplayer::CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool describeStageSurface(coreplayer::GLDrawableConfig& config) override
    {
        config = surface;
        return true;
    }

    coreplayer::GLDrawableConfig surface;
};

class StageHost : public GLDisplayHost {
public:
    int32_t stageQuality() override { return quality; }
    bool depthAndStencil() override { return false; }
    bool depthAndStencilAgrees(bool requested) override { return !requested; }
    bool gpuFailed() override { return false; }
    void reportGpuFailure() override {}
    void notifyGpuRestored() override {}
    bool stageBackground(uint32_t* colour) override
    {
        *colour = background;
        return true;
    }
    bool fullScreenInteractive() override { return false; }
    bool playerTearingDown() override { return false; }
    TVgc::TelemetryTarget* playerTelemetry() override { return nullptr; }
    bool telemetryActive() override { return false; }
    void reportStringMetric(const char*, const char*) override {}

    // High: level 1, which the window target does not serve on this host.
    int32_t quality = 2;
    uint32_t background = 0;
};

class StageSurfaces : public EAGLSurfaceSource {
public:
    StageSurfaces(int32_t width, int32_t height) : layer(width, height) {}
    std::shared_ptr<host::EaglContext> eaglContext() override { return context; }
    host::EaglLayer* stageLayer() override { return &layer; }

    std::shared_ptr<host::EaglContext> context;
    host::EaglLayer layer;
};

} // namespace vyr::gl_stage
