#pragma once

// The GL renderer's side of the GPU filters: its three filter targets
// (plain off-screen targets made on first use), the pass programs, the
// blending of the passes, the gradient ramp and displacement map textures,
// and the renderer's layers as the chain's target stack.

#include <functional>
#include <memory>

#include "player/gpu/filters/FilterProgramCache.h"
#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/renderer/BlendState.h"
#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/OffscreenTarget.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

class GLRenderer;

class GLRendererFilterHost final : public GpuFilterHost {
public:
    // Makes an empty builder for each pass program.
    using SourceFactory = std::function<std::unique_ptr<ShaderSourceBase>()>;

    GLRendererFilterHost(GLRenderer& renderer, SourceFactory sources);
    ~GLRendererFilterHost() override;
    GLRendererFilterHost(const GLRendererFilterHost&) = delete;
    GLRendererFilterHost& operator=(const GLRendererFilterHost&) = delete;

    const host::GlApi& gl() override;
    GLTextureHost& textureHost() override;
    IGPURenderInterface* renderer() override;
    bool flipY() const override;
    OffscreenTarget* filterTarget(FilterTarget which) override;
    void swapFilterTargets() override;
    FilterProgramCache& filterPrograms() override { return m_programs; }
    std::unique_ptr<ShaderSourceBase> makeShaderSource() override { return m_sources(); }
    bool beginFilterTarget(OffscreenTarget& target) override;
    void endFilterTarget(OffscreenTarget& target) override;
    RenderLayer* drawingTarget() override;
    void restoreTargetState() override;
    void setBlendMode(int32_t mode) override;
    void forgetDrawState() override;
    bool bindGradientRamp(const GradientRampRecord& ramp, int32_t unit) override;
    bool bindDisplacementMap(BitmapDataCore& map, int32_t unit) override;
    bool displacementMapSwapped(const BitmapDataCore& map) const override;
    void unbindTexture(int32_t unit) override;

    // The targets, programs and textures go; they are made again as needed.
    void releaseResources();

private:
    void restoreScissor();

    GLRenderer& m_renderer;
    SourceFactory m_sources;
    FilterProgramCache m_programs;
    std::unique_ptr<OffscreenTarget> m_targets[3];
    BlendState m_blend;
    GLTexture m_ramp;
    GLTexture m_map;
};

} // namespace coreplayer
