#pragma once

// The GL side that the device's textures share, through which the device
// binds, samples and attaches them: the GL names (the sampled one, the main
// one and those of the streaming textures), the formats and target, the
// sampler state last applied, and the storage work the kinds have in
// common.

#include <cstdint>
#include <vector>

#include "host/eagl/GlApi.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3dgl/GLTextureFormats.h"

namespace coreplayer {

class Context3DDeviceGL;

class GLTextureBinding {
public:
    // Matches no sampler state.
    static constexpr uint64_t kUnsetSampler = ~uint64_t(0);

    virtual ~GLTextureBinding() = default;
    virtual bool prepareRenderTarget(int32_t face) = 0;
    virtual bool finishRenderTarget(int32_t face) = 0;

    // The GL binding of a device texture; null for another kind.
    static GLTextureBinding* of(DeviceTextureBase* texture);

    GLuint currentName = 0;
    GLuint mainName = 0;
    GLFormat glFormat;
    bool compressed = false;
    GLenum target = GL_TEXTURE_2D;
    // Streaming texture k at index k - 1: the texture's levels k, k + 1, ...
    std::vector<GLuint> streamingNames;
    uint64_t samplerCache = kUnsetSampler;
    // Rendered into since its mipmaps were made.
    bool mipmapsStale = false;

protected:
    // Prepares the pixels of an uncompressed level in the texture's own
    // layout: copied to the level's size (padded), red and blue swapped for
    // bgra, converted from another base format, 4444 texels rotated to
    // R G B A. A block source is used as it is. False when a conversion
    // fails; pixels then points at nothing.
    static bool preparePixels(const DeviceTextureBase& texture, const TextureUploadSource& upload, int32_t levelWidth,
                              int32_t levelHeight, std::vector<uint8_t>& buffer, const uint8_t*& pixels);
    // Chooses the GL format of the texture's storage: a block format without a
    // kind takes the GPU's default one; a GPU without the default kind leaves
    // the texture without one, and without storage, until an upload names its
    // kind. False when no GL format fits.
    bool chooseStorageFormat(DeviceTextureBase& texture, Context3DDeviceGL* device);
    // Names for the main and each streaming texture, the main one current.
    bool generateNames(const host::GlApi& gl, int32_t streamingLevels);
    // Every level of one GL target (a 2D texture or a cube face) from the
    // size down to 1 x 1, empty, or zero-filled for block formats.
    void defineLevels(const host::GlApi& gl, GLenum levelTarget, int32_t width, int32_t height,
                      const std::vector<uint8_t>& zeros);
    void uploadImage(const host::GlApi& gl, GLenum levelTarget, int32_t level, int32_t width, int32_t height,
                     const uint8_t* pixels, uint32_t bytes);
    // Chooses the sampled name from the lowest complete level: a streaming
    // texture's for n > 0, the main one for 0 (the streaming ones then go).
    void chooseSampledName(Context3DDeviceGL* device, int32_t lowestComplete);
    // Deletes every GL name (inside a scope when one opens); the names are
    // forgotten even when none does.
    void releaseNames(Context3DDeviceGL* device);
};

} // namespace coreplayer
