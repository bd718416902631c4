/*
 * Holds the GL work common to the texture kinds. chooseStorageFormat settles the GL format first,
 * generateNames makes the names, and defineLevels and uploadImage then fill whichever texture the
 * caller has bound. preparePixels turns an upload into rows GL can read, and chooseSampledName
 * moves currentName between the streaming textures and the main one as levels become complete.
 * When the sampled name changes or the names are released, the device is told to forget the
 * texture, so its bind record does not outlive them.
 */
#include "player/gpu/device3dgl/GLTextureBinding.h"

#include <algorithm>
#include <cstring>

#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTexturePixels.h"
#include "player/gpu/device3dgl/Context3DCubeTextureGL.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Context3DRectangleTextureGL.h"
#include "player/gpu/device3dgl/Context3DVideoTextureGL.h"
#include "player/gpu/device3dgl/Context3DTexture2DGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/device3dgl/GLContextScope.h"

namespace coreplayer {

using namespace device3d;

GLTextureBinding* GLTextureBinding::of(DeviceTextureBase* texture)
{
    // Only the GL device makes textures of these kinds for itself.
    if (!texture || !texture->device() || texture->device()->renderMode() != Context3DDeviceGL::kRenderModeGL)
        return nullptr;
    // Each kind derives from both DeviceTextureBase and GLTextureBinding, so the cast must go
    // through the concrete class for the pointer to be adjusted to the binding part. The kind must
    // match the real class.
    switch (texture->kind()) {
    case kKindTexture:
        return static_cast<Context3DTexture2DGL*>(texture);
    case kKindCubeTexture:
        return static_cast<Context3DCubeTextureGL*>(texture);
    case kKindRectangleTexture:
        return static_cast<Context3DRectangleTextureGL*>(texture);
    case kKindVideoTexture:
        return static_cast<Context3DVideoTextureGL*>(texture);
    default:
        return nullptr;
    }
}

namespace {

// A R G B nibbles (from the top) become R G B A, the order GL reads 4444
// texels in: the alpha nibble moves from the top to the bottom.
void rotate4444(uint8_t* pixels, size_t texels)
{
    for (size_t i = 0; i < texels; ++i) {
        uint16_t texel;
        std::memcpy(&texel, pixels + i * 2, 2);
        // For example 0xA123 becomes 0x123A: the shift left drops the top nibble and the shift
        // right brings it back at the bottom.
        texel = uint16_t(texel << 4 | texel >> 12);
        std::memcpy(pixels + i * 2, &texel, 2);
    }
}

} // namespace

bool GLTextureBinding::preparePixels(const DeviceTextureBase& texture, const TextureUploadSource& upload,
                                     int32_t levelWidth, int32_t levelHeight, std::vector<uint8_t>& buffer,
                                     const uint8_t*& pixels)
{
    // The result may point into the caller's upload or into buffer, so both must outlive its use.
    pixels = upload.pixels;
    const int32_t sourceBase = textureFormat(upload.sourceFormat).baseFormat;
    const int32_t textureBase = textureFormat(texture.storageFormat()).baseFormat;
    if (isBlockFormat(upload.sourceFormat))
        return pixels != nullptr;
    const int32_t bytesPerPixel = textureFormat(upload.sourceFormat).bytes;
    // Red and blue are swapped here only when both sides are bgra. A bgra source for another base
    // format keeps its order, and convertPixels is told so through kSourceBgra.
    const bool swap = sourceBase == kBgra && textureBase == kBgra;
    const uint32_t packedRow = uint32_t(levelWidth) * uint32_t(bytesPerPixel);
    // Rows that already have the level's size and tight packing, and need no flip or swap, are
    // passed on without a copy.
    const bool asIs = upload.width == levelWidth && upload.height == levelHeight && upload.rowBytes == packedRow &&
                      !upload.flip && !swap;
    if (!asIs) {
        buffer.assign(size_t(packedRow) * size_t(levelHeight), 0);
        // A source larger than the level is cut and a smaller one padded: 3 columns for a level 4
        // wide copy 3 and leave 1 to pad.
        const int32_t columns = std::min(upload.width, levelWidth);
        const int32_t rows = std::min(upload.height, levelHeight);
        const uint8_t* first = upload.pixels;
        std::vector<uint8_t> flipped;
        if (upload.flip) {
            // The bottom row first in memory: read the rows in turn upwards.
            flipped.resize(size_t(upload.rowBytes) * size_t(upload.height));
            // Flipped in a copy, so the caller's pixels stay as they were. The whole source is
            // turned before rows are cut, so a source that is too tall keeps the rows that come
            // last in memory.
            std::memcpy(flipped.data(), upload.pixels, flipped.size());
            flipRows(flipped.data(), upload.height, upload.rowBytes);
            first = flipped.data();
        }
        copyPixelRows(first, bytesPerPixel, upload.rowBytes, packedRow, columns, rows, levelWidth - columns,
                      levelHeight - rows, buffer.data(), swap);
        pixels = buffer.data();
    }
    if (sourceBase != textureBase) {
        const int32_t kind = sourceBase == kBgra ? kSourceBgra : sourceBase;
        uint32_t rowBytes = 0;
        // Collected in a vector of its own because pixels may point into buffer, which must stay
        // intact until the conversion has read it.
        std::vector<uint8_t> converted = convertPixels(texture, pixels, kind, packedRow, levelWidth, levelHeight,
                                                       texture.storageFormat(), rowBytes, nullptr);
        if (converted.empty())
            return false;
        buffer = std::move(converted);
        pixels = buffer.data();
    }
    if (texture.storageFormat() == kBgraPacked4444) {
        // The rotation works in place, so pixels that still belong to the caller are copied first.
        if (pixels != buffer.data())
            buffer.assign(pixels, pixels + size_t(levelWidth) * size_t(levelHeight) * 2);
        rotate4444(buffer.data(), size_t(levelWidth) * size_t(levelHeight));
        pixels = buffer.data();
    }
    return true;
}

bool GLTextureBinding::chooseStorageFormat(DeviceTextureBase& texture, Context3DDeviceGL* device)
{
    const int32_t id = texture.storageFormat();
    const int32_t kind = defaultCompressionKind(id, device->textureCompressionSupport());
    // The base's setter: the GL kinds' own one would drop storage not yet made.
    if (isBlockFormat(id) && texture.compressionKind() == 0 && kind != 0)
        texture.DeviceTextureBase::setCompressionKind(kind);
    compressed = isBlockFormat(texture.storageFormat());
    // Compressed uploads take no pixel format or type, hence the zeros. A block format still
    // without a kind gets internal format 0 here, which makes the method return false.
    glFormat = compressed ? GLFormat{compressedInternalFormat(texture.storageFormat(), texture.compressionKind()), 0, 0}
                          : device->glFormat(texture.storageFormat());
    return glFormat.internalFormat != 0;
}

bool GLTextureBinding::generateNames(const host::GlApi& gl, int32_t streamingLevels)
{
    // Filled with 0 first, so that a name GL did not write is found by the check at the end. A
    // negative level count is treated as 0.
    streamingNames.assign(size_t(std::max(streamingLevels, 0)), 0);
    if (!streamingNames.empty())
        gl.glGenTextures(GLsizei(streamingNames.size()), streamingNames.data());
    gl.glGenTextures(1, &mainName);
    currentName = mainName;
    return mainName != 0 && std::ranges::find(streamingNames, GLuint(0)) == streamingNames.end();
}

void GLTextureBinding::defineLevels(const host::GlApi& gl, GLenum levelTarget, int32_t width, int32_t height,
                                    const std::vector<uint8_t>& zeros)
{
    // Each side halves on its own and stops at 1: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1. Both sides
    // must start at 1 or more for the 1 x 1 test to be met as the end of a full chain.
    for (int32_t level = 0;; ++level) {
        if (compressed) {
            // The same zeros serve each level, so they must hold at least the bytes of level 0,
            // the largest.
            gl.glCompressedTexImage2D(levelTarget, level, glFormat.internalFormat, width, height, 0,
                                      GLsizei(compressedLevelBytes(glFormat.internalFormat, width, height)),
                                      zeros.data());
        } else {
            gl.glTexImage2D(levelTarget, level, GLint(glFormat.internalFormat), width, height, 0, glFormat.pixelFormat,
                            glFormat.pixelType, nullptr);
        }
        if (width == 1 && height == 1)
            break;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

void GLTextureBinding::uploadImage(const host::GlApi& gl, GLenum levelTarget, int32_t level, int32_t width,
                                   int32_t height, const uint8_t* pixels, uint32_t bytes)
{
    // Acts on the texture bound to the active unit. bytes counts only for compressed data, where
    // GL requires it to match the level's size exactly; otherwise the size follows from the format
    // and dimensions.
    if (compressed)
        gl.glCompressedTexImage2D(levelTarget, level, glFormat.internalFormat, width, height, 0, GLsizei(bytes), pixels);
    else
        gl.glTexImage2D(levelTarget, level, GLint(glFormat.internalFormat), width, height, 0, glFormat.pixelFormat,
                        glFormat.pixelType, pixels);
}

void GLTextureBinding::chooseSampledName(Context3DDeviceGL* device, int32_t lowestComplete)
{
    // A negative level means none is complete yet, so the sampled name stays. Once the main
    // texture has been chosen the streaming list is empty and later calls end here.
    if (streamingNames.empty() || lowestComplete < 0)
        return;
    const GLuint before = currentName;
    if (lowestComplete > 0) {
        // With two streaming textures, level 1 takes index 0, and levels 2 and 3 both take index
        // 1, since the last one also holds the smaller levels.
        currentName = streamingNames[size_t(std::min<int32_t>(lowestComplete, int32_t(streamingNames.size())) - 1)];
    } else {
        currentName = mainName;
        // No scope is opened here, so the caller must already have the context current.
        device->gl().glDeleteTextures(GLsizei(streamingNames.size()), streamingNames.data());
        streamingNames.clear();
    }
    if (currentName != before)
        device->forgetTexture(this);
}

void GLTextureBinding::releaseNames(Context3DDeviceGL* device)
{
    if (mainName != 0 && device) {
        GLContextScope scope = device->openResourceScope();
        if (!scope.failed()) {
            device->surface()->releaseHook();
            const host::GlApi& gl = device->gl();
            gl.glDeleteTextures(1, &mainName);
            if (!streamingNames.empty())
                gl.glDeleteTextures(GLsizei(streamingNames.size()), streamingNames.data());
        }
        device->forgetTexture(this);
    }
    mainName = currentName = 0;
    streamingNames.clear();
    // A texture created later starts with GL's default sampling, so the old cached state must not
    // match and suppress the first update.
    samplerCache = kUnsetSampler;
}

} // namespace coreplayer
