/*
 * Converts decoded YUV pictures to 32-bit pixels in memory and later copies the newest into a GL
 * texture. A source gets this object from frameTarget, fills m_pixels through uploadPlanes and
 * publishes them with commit; neither step uploads to GL, so both can run on a decoder's thread.
 * drawFrame makes the upload, creating the texture name with the first picture. The frame lock
 * covers the flags, sizes and pixels these steps share, and it must be recursive, because commit
 * holds it while calling markFrameDirty, which takes it again.
 */
#include "player/gpu/device3dgl/Context3DVideoTextureGL.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/GLContextScope.h"
#include "player/media/video/yuv/YuvColorTable.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

namespace {

// Frame codes from this value up name the same matrices in full range: code 16 is matrix 0 with
// full range, code 0 the same matrix without it.
constexpr int32_t kFullRangeOffset = 16;
constexpr int32_t kLastMatrix = kColorMatrixFcc;

struct TableRelease {
    void operator()(YuvColorTable* table) const { YuvColorTable::destroy(table); }
};

} // namespace

Context3DVideoTextureGL::Context3DVideoTextureGL(Context3DDeviceGL* device) : DeviceVideoTexture(device) {}

Context3DVideoTextureGL::~Context3DVideoTextureGL()
{
    releaseNames(glDevice());
}

void Context3DVideoTextureGL::detach()
{
    releaseNames(glDevice());
    detachFrameSource();
    DeviceVideoTexture::detach();
}

Context3DDeviceGL* Context3DVideoTextureGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

bool Context3DVideoTextureGL::isValid() const
{
    return DeviceVideoTexture::isValid() && m_attached && m_hasPicture;
}

bool Context3DVideoTextureGL::attachFrameSource()
{
    std::lock_guard lock(frameLock());
    if (m_attached)
        return true;
    if (!glDevice())
        return false;
    m_attached = true;
    // The texture counts as complete from here: its one level is the picture.
    updateLowestLevel(1);
    return true;
}

void Context3DVideoTextureGL::detachFrameSource()
{
    // A decoder may still hold the target after this. Its later uploadPlanes and commit calls find
    // m_attached false under the same lock and change nothing.
    std::lock_guard lock(frameLock());
    m_attached = false;
    m_hasPicture = false;
    m_newPicture = false;
    m_pixels.clear();
}

VideoUploadTarget* Context3DVideoTextureGL::frameTarget()
{
    std::lock_guard lock(frameLock());
    return m_attached ? this : nullptr;
}

bool Context3DVideoTextureGL::lock(const SoftwareVideoFrame*)
{
    // The frame lock is released again on return, so a true answer can be out of date by the time
    // planes arrive; uploadPlanes therefore tests m_attached once more.
    std::lock_guard lock(frameLock());
    return m_attached;
}

void Context3DVideoTextureGL::uploadPlanes(const YuvPlanes& planes, int32_t bitmapHeight, int32_t width,
                                           int32_t height)
{
    if (!planes.y || width <= 0 || height <= 0)
        return;
    // Only rows the source bitmap has are converted. For a height of 1088 and a bitmap of 1080
    // rows, the last 8 rows keep the zeros assigned below.
    const int32_t rows = bitmapHeight > 0 ? std::min(height, bitmapHeight) : height;
    const int32_t code = frameCode();
    const int32_t space = code >= kFullRangeOffset ? code - kFullRangeOffset : code;
    // A code past the last matrix falls back to BT.601 without full range, even if it is 16 or
    // more.
    const bool fullRange = code >= kFullRangeOffset && space <= kLastMatrix;
    std::unique_ptr<YuvColorTable, TableRelease> table(
        YuvColorTable::create(space >= 0 && space <= kLastMatrix ? space : kColorMatrixBt601, fullRange));
    if (!table)
        return;
    // The table is built before the lock is taken, which keeps a waiting draw from being held up
    // by that work.
    std::lock_guard lock(frameLock());
    if (!m_attached)
        return;
    m_pixels.assign(size_t(width) * size_t(height) * 4, 0);
    PixelDestination destination;
    destination.width = width;
    destination.height = height;
    destination.rowBytes = width * 4;
    destination.base = m_pixels.data();
    convertPlanar(*table, width, rows, planes, destination);
    m_pictureWidth = width;
    m_pictureHeight = height;
}

void Context3DVideoTextureGL::commit()
{
    std::lock_guard lock(frameLock());
    if (!m_attached || m_pixels.empty())
        return;
    m_hasPicture = true;
    setFrameSize(m_pictureWidth, m_pictureHeight);
    markFrameDirty();
}

void Context3DVideoTextureGL::markFrameDirty()
{
    std::lock_guard lock(frameLock());
    m_newPicture = true;
    DeviceVideoTexture::markFrameDirty();
}

bool Context3DVideoTextureGL::drawFrame(bool&)
{
    std::lock_guard lock(frameLock());
    if (!m_newPicture)
        return true;
    if (!m_attached || !m_hasPicture)
        return false;
    // Cleared under the lock, so a picture is sent once and later draws return early until
    // markFrameDirty sets the flag again.
    m_newPicture = false;
    return uploadPicture();
}

// Runs inside the draw's scope, with the frame lock held.
bool Context3DVideoTextureGL::uploadPicture()
{
    Context3DDeviceGL* device = glDevice();
    if (!device)
        return false;
    const host::GlApi& gl = device->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    // The name is made here and not at attachment, because this runs with the draw's context
    // current. Later pictures reuse it.
    if (mainName == 0) {
        glFormat = device->glFormat(device3d::kBgra);
        if (glFormat.internalFormat == 0 || !generateNames(gl, 0))
            return false;
    }
    TextureUploadSource source;
    source.pixels = m_pixels.data();
    source.rowBytes = uint32_t(m_pictureWidth) * 4;
    source.sourceFormat = device3d::kBgra;
    source.width = m_pictureWidth;
    source.height = m_pictureHeight;
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = nullptr;
    if (!preparePixels(*this, source, m_pictureWidth, m_pictureHeight, buffer, pixels))
        return false;
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glBindTexture(GL_TEXTURE_2D, mainName);
    uploadImage(gl, GL_TEXTURE_2D, 0, m_pictureWidth, m_pictureHeight, pixels, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    samplerCache = kUnsetSampler;
    device->forgetTextureUnit(0);
    return gl.glGetError() == GL_NO_ERROR;
}

} // namespace coreplayer
