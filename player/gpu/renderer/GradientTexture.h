#pragma once

// One ramp of the renderer's table: a gradient under one colour transform,
// built into a 256 x 1 texture when first bound and again whenever the
// table gives the entry another pair.

#include <array>
#include <cstdint>
#include <memory>

#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GradientRampTexture.h"
#include "player/render/bitmap/GPUTextureSource.h"

namespace coreplayer {

class GLTexture;
class GradientTextureHost;

class GradientTexture final : public GPUTextureSource {
public:
    GradientTexture(GradientTextureHost& host, const GradientRampRecord& record, const ColorTransform& transform,
                    int32_t home);
    ~GradientTexture() override;
    GradientTexture(const GradientTexture&) = delete;
    GradientTexture& operator=(const GradientTexture&) = delete;

    // The renderer argument is unused: an entry works through the host of
    // the table that made it, the only renderer whose table can hand it out.
    bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode) override;
    void unbindTexture(IGPURenderInterface* renderer, int32_t unit) override;
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override;
    int32_t textureWidth() const override { return kGradientTextureWidth; }
    int32_t textureHeight() const override { return 1; }

    // The flag word, then the alpha, red, green and blue pairs as
    // multiplier | offset << 16.
    static std::array<uint32_t, 5> transformWords(const ColorTransform& transform);

    bool matches(const GradientRampRecord& record, const ColorTransform& transform) const;
    // The entry serves another pair from now on, its texture kept.
    void reuse(const GradientRampRecord& record, const ColorTransform& transform, int32_t home);

    int32_t home() const { return m_home; }
    bool needsBuild() const { return m_needsBuild; }

    // The next entry of a chained slot, owned by this one.
    std::unique_ptr<GradientTexture> next;

private:
    // False when no storage could be had; the draw goes on without a ramp.
    bool bindRamp(int32_t unit, int32_t filterMode);
    bool hasStorage() const;
    bool uploadRamp();

    GradientTextureHost& m_host;
    GradientRampRecord m_record;
    ColorTransform m_transform;
    std::unique_ptr<GLTexture> m_texture;
    int32_t m_home;
    bool m_registered = false;
    bool m_needsBuild = true;
};

} // namespace coreplayer
