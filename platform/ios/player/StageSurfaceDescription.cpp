/*
 * Fills the renderer's drawable record from the stage view's description, in one pass without
 * failing, turning the bounds from points into whole device pixels.
 */
#include "platform/ios/player/StageSurfaceDescription.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/GLDrawableConfig.h"

namespace vyr {

namespace {
constexpr int32_t kChannelBits = 8;
}

void StageSurfaceDescription::fill(coreplayer::GLDrawableConfig& config) const
{
    config.origin = 0;
    config.stageView = stageView;
    // The cast drops the fraction: 100.5 points at scale 1.5 give 150.75, stored as 150.
    config.width = static_cast<int32_t>(scale * boundsWidth);
    config.height = static_cast<int32_t>(scale * boundsHeight);
    config.visible = true;
    config.fullScreen = fullScreen;
    config.redBits = config.greenBits = config.blueBits = config.alphaBits = kChannelBits;
    config.depthAndStencil = depthAndStencil;
    config.forcedChange = false;
    if (renderMode == coreplayer::CorePlayer::kRenderGpu)
        config.depthWanted = config.stencilWanted = config.coverageSampling = true;
}

} // namespace vyr
