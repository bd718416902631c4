/*
 * Keeps one GL texture for a rectangle texture and sends whole images into it. The constructor
 * makes no GL objects: both upload routes end in uploadLevel, whose call to allocate creates the
 * name and storage the first time and finds them ready afterwards. The binds go straight to GL on
 * unit 0, so the cached sampler state and, unless the caller's own context is used, the device's
 * record of that unit are dropped afterwards. detach releases the name before the base class
 * detaches, because the release needs the device.
 */
#include "player/gpu/device3dgl/Context3DRectangleTextureGL.h"

#include <optional>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/GLContextScope.h"

namespace coreplayer {

using namespace device3d;

Context3DRectangleTextureGL::Context3DRectangleTextureGL(Context3DDeviceGL* device, int32_t width, int32_t height,
                                                         int32_t format, bool optimizeForRenderToTexture)
    : DeviceRectangleTexture(device, format, optimizeForRenderToTexture)
{
    setSize(width, height);
}

Context3DRectangleTextureGL::~Context3DRectangleTextureGL()
{
    releaseNames(glDevice());
}

void Context3DRectangleTextureGL::detach()
{
    releaseNames(glDevice());
    DeviceRectangleTexture::detach();
}

Context3DDeviceGL* Context3DRectangleTextureGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

// Returns at once when a name exists, so each upload can call it. Both arguments are ignored,
// since there is a single level to define.
bool Context3DRectangleTextureGL::allocate(bool, int32_t)
{
    if (mainName != 0)
        return true;
    Context3DDeviceGL* device = glDevice();
    if (!device || !fitsDeviceLimits() || isBlockFormat(storageFormat()))
        return false;
    glFormat = device->glFormat(storageFormat());
    if (glFormat.internalFormat == 0)
        return false;
    GLContextScope scope = device->openResourceScope();
    if (scope.failed())
        return false;
    const host::GlApi& gl = device->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    if (!generateNames(gl, 0))
        return false;
    gl.glBindTexture(GL_TEXTURE_2D, mainName);
    // The null pointer reserves storage without filling it; the pixels come with uploadLevel.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat.internalFormat), width(), height(), 0, glFormat.pixelFormat,
                    glFormat.pixelType, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL's default minifying filter reads mipmaps, and with it a texture that has only level 0
    // would be incomplete and could not be sampled properly.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    samplerCache = kUnsetSampler;
    device->forgetTextureUnit(0);
    return gl.glGetError() == GL_NO_ERROR;
}

bool Context3DRectangleTextureGL::upload(const uint8_t* pixels, uint32_t rowBytes, int32_t, int32_t)
{
    TextureUploadSource source;
    source.pixels = pixels;
    source.rowBytes = rowBytes;
    source.sourceFormat = storageFormat();
    source.width = width();
    source.height = height();
    return uploadLevel(source);
}

bool Context3DRectangleTextureGL::uploadFrom(const TextureUploadSource& source, int32_t, int32_t)
{
    return uploadLevel(source);
}

bool Context3DRectangleTextureGL::uploadLevel(const TextureUploadSource& upload)
{
    // allocate stands last in this test, so a source that is rejected here creates no GL objects.
    if (!upload.pixels || isBlockFormat(upload.sourceFormat) || upload.width <= 0 || upload.height <= 0 ||
        !allocate(false, 0))
        return false;
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = nullptr;
    if (!preparePixels(*this, upload, width(), height(), buffer, pixels))
        return false;
    Context3DDeviceGL* device = glDevice();
    std::optional<GLContextScope> scope = device->openUploadScope(upload.contextCurrent);
    if (scope && scope->failed())
        return false;
    const host::GlApi& gl = device->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    const int32_t id = storageFormat();
    // GL rounds each row up to this alignment. A row of three 16-bit pixels takes 6 bytes, and
    // with an alignment of 4 GL would step 8 and skew the image.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, id == kBgrPacked565 || id == kBgraPacked4444 ? 2 : 4);
    gl.glBindTexture(GL_TEXTURE_2D, mainName);
    uploadImage(gl, GL_TEXTURE_2D, 0, width(), height(), pixels, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    markUploaded();
    samplerCache = kUnsetSampler;
    // An upload worker binds in a context of its own: the device's record
    // of its context's bindings stays true, and is the player thread's.
    if (!upload.contextCurrent)
        device->forgetTextureUnit(0);
    return true;
}

} // namespace coreplayer
