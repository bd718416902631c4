/*
 * Stores a mipmapped 2D texture as one full-size GL texture plus a smaller one for each streaming
 * level. The first upload makes allocate choose the format and define the storage of them all;
 * uploadLevel then writes a level into the main texture and again, under a lower index, into the
 * streaming textures that contain it. Once the level is marked as uploaded, the lowest complete
 * level decides which GL name is sampled. Changing the compression kind releases the names, so
 * that the next upload starts from allocation again.
 */
#include "player/gpu/device3dgl/Context3DTexture2DGL.h"

#include <algorithm>
#include <optional>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/GLContextScope.h"

namespace coreplayer {

using namespace device3d;

Context3DTexture2DGL::Context3DTexture2DGL(Context3DDeviceGL* device, int32_t width, int32_t height, int32_t format,
                                           bool optimizeForRenderToTexture, int32_t streamingLevels)
    : DeviceTexture(device, format, optimizeForRenderToTexture, streamingLevels)
{
    setSize(width, height);
}

Context3DTexture2DGL::~Context3DTexture2DGL()
{
    releaseNames(glDevice());
}

void Context3DTexture2DGL::detach()
{
    releaseNames(glDevice());
    DeviceTexture::detach();
}

Context3DDeviceGL* Context3DTexture2DGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

// allocate returns early while mainName is set, so storage for the new kind can only be defined
// once the old names are gone. Setting the same kind again keeps the texture and its contents.
void Context3DTexture2DGL::setCompressionKind(int32_t kind)
{
    // Storage defined for another kind is made again at the next upload.
    if (kind != compressionKind())
        releaseNames(glDevice());
    DeviceTexture::setCompressionKind(kind);
}

bool Context3DTexture2DGL::allocate(bool, int32_t)
{
    if (mainName != 0)
        return true;
    Context3DDeviceGL* device = glDevice();
    if (!device || !fitsDeviceLimits())
        return false;
    if (!chooseStorageFormat(*this, device))
        return false;
    samplerCache = kUnsetSampler;
    device->forgetTextureUnit(0);
    GLContextScope scope = device->openResourceScope();
    if (scope.failed())
        return false;
    return defineStorage();
}

bool Context3DTexture2DGL::defineStorage()
{
    Context3DDeviceGL* device = glDevice();
    const host::GlApi& gl = device->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    if (!generateNames(gl, streamingLevels()))
        return false;
    std::vector<uint8_t> zeros;
    if (compressed)
        zeros.assign(compressedLevelBytes(glFormat.internalFormat, width(), height()), 0);
    // Streaming texture k starts at the size of level k. With two streaming levels, a 512x256
    // texture gets top levels of 512x256, 256x128 and 128x64. The zero buffer is sized for the
    // largest, so it covers the others too.
    for (size_t k = 0; k <= streamingNames.size(); ++k) {
        const GLuint name = k == 0 ? mainName : streamingNames[k - 1];
        gl.glBindTexture(GL_TEXTURE_2D, name);
        defineLevels(gl, GL_TEXTURE_2D, std::max(width() >> k, 1), std::max(height() >> k, 1), zeros);
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return gl.glGetError() == GL_NO_ERROR;
}

bool Context3DTexture2DGL::upload(const uint8_t* pixels, uint32_t rowBytes, int32_t level, int32_t)
{
    TextureUploadSource source;
    source.pixels = pixels;
    source.rowBytes = rowBytes;
    source.sourceFormat = storageFormat();
    source.width = std::max(width() >> level, 1);
    source.height = std::max(height() >> level, 1);
    return uploadLevel(source, level);
}

bool Context3DTexture2DGL::uploadFrom(const TextureUploadSource& source, int32_t level, int32_t)
{
    return uploadLevel(source, level);
}

bool Context3DTexture2DGL::uploadLevel(const TextureUploadSource& upload, int32_t level)
{
    // The bound of 32 keeps the shifts below defined, as a 32-bit value cannot be shifted by its
    // full width.
    if (!upload.pixels || level < 0 || level >= 32 || !allocate(false, level))
        return false;
    const int32_t levelWidth = width() >> level;
    const int32_t levelHeight = height() >> level;
    // Only a level past 1x1 has both sides at zero. For 8x2, level 3 shifts to 1x0 and is stored
    // as 1x1, while level 4 gives 0x0 and is refused.
    if (levelWidth == 0 && levelHeight == 0)
        return false;
    const int32_t w = std::max(levelWidth, 1);
    const int32_t h = std::max(levelHeight, 1);
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = nullptr;
    if (!preparePixels(*this, upload, w, h, buffer, pixels))
        return false;
    Context3DDeviceGL* device = glDevice();
    std::optional<GLContextScope> scope = device->openUploadScope(upload.contextCurrent);
    if (scope && scope->failed())
        return false;
    const host::GlApi& gl = device->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    const int32_t id = storageFormat();
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, id == kBgrPacked565 || id == kBgraPacked4444 ? 2 : 4);
    // markLevelUploaded takes no argument, so the current level is set first. Both come before
    // lowestCompleteLevel, whose answer must count this level.
    setCurrentLevel(level);
    markLevelUploaded();
    const uint32_t bytes = compressed ? compressedLevelBytes(glFormat.internalFormat, w, h) : 0;
    gl.glBindTexture(GL_TEXTURE_2D, mainName);
    uploadImage(gl, GL_TEXTURE_2D, level, w, h, pixels, bytes);
    const int32_t streaming = int32_t(streamingNames.size());
    const int32_t lowest = lowestCompleteLevel();
    // Level n of the main texture is level n - k of streaming texture k, so k cannot exceed n.
    // With three streaming textures and level 2, the image also goes to level 1 of the first and
    // level 0 of the second. A lowest complete level of 1 would stop the copies after the first.
    const int32_t reach = std::min(level, lowest >= 1 && lowest <= streaming ? lowest : streaming);
    for (int32_t k = 1; k <= reach; ++k) {
        gl.glBindTexture(GL_TEXTURE_2D, streamingNames[size_t(k - 1)]);
        uploadImage(gl, GL_TEXTURE_2D, level - k, w, h, pixels, bytes);
    }
    chooseSampledName(device, lowestCompleteLevel());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    samplerCache = kUnsetSampler;
    // An upload worker binds in a context of its own: the device's record
    // of its context's bindings stays true, and is the player thread's.
    if (!upload.contextCurrent)
        device->forgetTextureUnit(0);
    mipmapsStale = false;
    return true;
}

} // namespace coreplayer
