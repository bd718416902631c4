#pragma once

// A bitmap filter run on the GPU as a chain of full-quad passes between the
// renderer's filter targets. Each kind plans its passes, adds its GLSL and
// sets its uniforms; the chain itself (targets, clears, programs, textures,
// the quad) is the same for every kind and lives here.

#include <cstdint>

#include "player/gpu/filters/FilterProgramCache.h"
#include "player/gpu/filters/GpuFilterPass.h"
#include "player/render/filters/BitmapFilter.h"

namespace coreplayer {

class GPUTextureSource;
class GlProgramBase;
class GpuFilterHost;
class ShaderSourceBase;
struct GpuDrawState;

class GpuFilter : public FilterGpuObject {
public:
    GpuFilter(GpuFilterHost& host, FilterRecord& record) : m_host(host), m_record(record) {}

    // input holds the unfiltered image at inputRect (pixels). The last pass
    // draws into the host's drawing target at outputRect when
    // drawFinalToCurrentTarget, under context's colour transform and blend
    // (normal without context); otherwise the result stays in the host's
    // current filter target and outputRect becomes where it belongs.
    // inputRect becomes the pixel rectangle of the last pass. scaleX and
    // scaleY are device pixels per filter unit.
    bool apply(GPUTextureSource& input, bool drawFinalToCurrentTarget, SRECT& inputRect, FilterRectF& outputRect,
               const GpuDrawState* context, float scaleX, float scaleY);

    const FilterRecord& record() const { return m_record; }
    bool madeFor(const GpuFilterHost& host) const { return &m_host == &host; }

protected:
    // 0 draws nothing.
    virtual int32_t passCount(const SRECT& inputRect, const FilterRectF& outputRect) = 0;
    // currentRect: the pixels the previous pass drew, the input's for pass 0.
    virtual void setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass) = 0;
    virtual void emitFragment(int32_t index, ShaderSourceBase& builder) = 0;
    // texelW0, texelH0: of the scratch texture in two-texture passes;
    // texelW, texelH: of the pass input.
    virtual void setUniforms(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, float texelW0,
                             float texelH0, float texelW, float texelH) = 0;
    virtual void afterPass(int32_t) {}

    GpuFilterHost& host() const { return m_host; }
    FilterRecord& filterRecord() const { return m_record; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }

    // Common pass shapes: the whole input rectangle onto (0, 0, w, h).
    static void copyInput(const SRECT& inputRect, GpuFilterPass& pass);

private:
    struct Drawn {
        GPUTextureSource* texture;
        SRECT pixels;
    };

    GlProgramBase* programFor(int32_t index, const GpuFilterPass& pass, const GpuDrawState* transform);
    std::unique_ptr<GlProgramBase> buildProgram(int32_t index, const GpuFilterPass& pass, uint8_t transform);
    bool drawIntoNextTarget(int32_t index, GpuFilterPass& pass, GlProgramBase& program, GPUTextureSource& input,
                            Drawn& drawn);
    void drawFinal(int32_t index, GpuFilterPass& pass, GlProgramBase& program, GPUTextureSource& input,
                   const FilterRectF& outputRect, const GpuDrawState* context);
    void drawPass(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, GPUTextureSource& input,
                  int32_t targetWidth, int32_t targetHeight, const GpuDrawState* context, bool final);
    void clearTarget(const GpuFilterPass& pass, bool final);
    bool bindInputs(const GpuFilterPass& pass, GPUTextureSource& input);
    void unbindInputs(const GpuFilterPass& pass, GPUTextureSource& input);
    void drawUnitQuad();

    GpuFilterHost& m_host;
    FilterRecord& m_record;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

// The colour-transform uniforms of a program whose code folds one in.
void setFilterTransformUniforms(GlProgramBase& program, const GpuDrawState& context);

} // namespace coreplayer
