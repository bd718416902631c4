// The GL stage video plane: its frame slots and the frame converter.

#include "platform/ios/GLVideoPlane.h"

#include "platform/ios/VideoTextureHost.h"
#include "player/media/video/yuv/VideoColorSpace.h"

namespace vyr {

namespace {

// Video-range luma, 16 to 235, spread over the whole range.
constexpr float kVideoLumaScale = 255.0f / 219.0f;

} // namespace

GLVideoPlane::GLVideoPlane(VideoTextureHost& host, coreplayer::VideoPlaneOwner* owner,
                           coreplayer::GLResourceList* resources)
    : coreplayer::BufferedVideoPlane(owner), coreplayer::GLResourceNode(resources), m_host(&host)
{
}

// When this runs as part of destroying a subclass, releaseSlotTextures() reaches this class's
// releaseBuffer(), since the subclass part is already gone.
GLVideoPlane::~GLVideoPlane()
{
    // Without its context the GL objects went with it.
    if (!contextAlive())
        return;
    m_host->videoPlaneGoing(*this);
    releaseConverter();
    releaseSlotTextures();
}

void GLVideoPlane::releaseSlotTextures()
{
    for (int32_t i = 0; i < kMostBuffers; ++i) {
        if (slot(i))
            releaseBuffer(i);
    }
}

// Gives null after hostGone() or when the textures cannot be prepared; a slot left null makes
// resize() return false.
std::unique_ptr<coreplayer::VideoPlaneBuffer> GLVideoPlane::createBuffer(int32_t index, int32_t width, int32_t height)
{
    if (!m_host)
        return nullptr;
    auto made = std::make_unique<VideoPlaneTexture>(m_host);
    if (!made->prepare(width, height))
        return nullptr;
    return made;
}

void GLVideoPlane::updateBuffer(int32_t index, int32_t width, int32_t height)
{
    // The slot must already hold a texture, as it is used without a test. If preparing fails the
    // slot ends up empty.
    auto* texture = static_cast<VideoPlaneTexture*>(slot(index).get());
    // On a decoder's thread: the context deletes the slot's textures.
    if (!texture->prepare(width, height)) {
        texture->retireTextures();
        slot(index).reset();
    }
}

void GLVideoPlane::releaseBuffer(int32_t index)
{
    // The false marks a context that still stands; release() passes true because its context has
    // gone.
    static_cast<VideoPlaneTexture*>(slot(index).get())->releaseTextures(false);
}

VideoPlaneTexture* GLVideoPlane::currentTexture() const
{
    // A negative index means no slot is current. In this const method the call to buffer() picks
    // the base class's const overload, not the upload target one below.
    const int32_t index = currentIndex();
    return index < 0 ? nullptr : static_cast<VideoPlaneTexture*>(buffer(index));
}

bool GLVideoPlane::showFrame(const VideoPlaneTexture* texture)
{
    // Set before the slot is looked up, so even a refused texture makes the next
    // convertFrameToTexture() draw the current frame again.
    m_needsRender = true;
    if (!selectBuffer(texture))
        return false;
    setChanged(true);
    return true;
}

bool GLVideoPlane::resize(int32_t width, int32_t height)
{
    // This call gives no result, so each slot is checked afterwards: one that is missing or still
    // has another size makes the whole resize fail.
    resizeBuffers(width, height);
    for (int32_t i = 0; i < bufferCount(); ++i) {
        const coreplayer::VideoPlaneBuffer* made = BufferedVideoPlane::buffer(i);
        if (!made || made->width() != width || made->height() != height)
            return false;
    }
    return true;
}

void GLVideoPlane::setColorSetup(const coreplayer::VideoColorSetup& setup)
{
    setColorSpaceIndex(setup.colorSpaceIndex);
}

void GLVideoPlane::selectBuffer(int32_t index)
{
    // Goes through the virtual showFrame(), so a subclass that overrides it sees selections by
    // index as well as by texture. The pointer overload called there is the base class's, so the
    // two do not recurse.
    showFrame(static_cast<VideoPlaneTexture*>(BufferedVideoPlane::buffer(index)));
}

coreplayer::VideoUploadTarget* GLVideoPlane::buffer(int32_t index)
{
    return static_cast<VideoPlaneTexture*>(BufferedVideoPlane::buffer(index));
}

BlitTexelEdges GLVideoPlane::texelEdges()
{
    const coreplayer::SRECT& shown = source();
    return BlitTexelEdges{float(shown.xmin), float(shown.xmax), float(shown.ymin), float(shown.ymax)};
}

// The YUV program multiplies luma and the second and first bytes of each
// chroma texel (V, then U) by the rows red, green and blue; the plane holds
// its colour space's chroma factors, luma scaled from video range.
const ColourMatrixRecord& GLVideoPlane::colourMatrix()
{
    using coreplayer::VideoColorSpace;
    const auto& chroma = colorCoefficients();
    // Video-range luma spans 219 steps, so the factor 255 / 219, about 1.164, stretches it to 255;
    // full-range luma keeps a factor of 1.
    const float luma = fullRangeColor() ? 1.0f : kVideoLumaScale;
    const float rows[9] = {luma, chroma[VideoColorSpace::kCrToRed], 0.0f,
                           luma, -chroma[VideoColorSpace::kCrToGreen], -chroma[VideoColorSpace::kCbToGreen],
                           luma, 0.0f, chroma[VideoColorSpace::kCbToBlue]};
    std::copy(std::begin(rows), std::end(rows), m_matrix.values);
    // The reference is to a member that the next call overwrites.
    return m_matrix;
}

bool GLVideoPlane::makeConverterTexture(int32_t width, int32_t height)
{
    const host::GlApi& gl = m_host->gl();
    // The frame's size is compared, not the rounded one: going from 100x100 to 120x120 remakes the
    // texture although both round up to 128x128.
    if (width != m_frameWidth || height != m_frameHeight) {
        // The framebuffer drew into the old texture: both are made anew.
        releaseConverter();
        m_frameWidth = width;
        m_frameHeight = height;
        m_textureWidth = VideoTexturePlanes::roundUpTo32(width);
        m_textureHeight = VideoTexturePlanes::roundUpTo32(height);
    }
    if (m_texture != 0)
        return true;
    // If this fails the new size is already recorded but m_texture stays 0, so the next call
    // simply tries again.
    m_texture = VideoTexturePlanes::makeClampedTexture(gl, GL_LINEAR);
    if (m_texture == 0)
        return false;
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null pointer only reserves storage; the pixels are undefined until the conversion draws
    // over them.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool GLVideoPlane::bindConverterFramebuffer()
{
    const host::GlApi& gl = m_host->gl();
    // The attachment made at creation stays right because releaseConverter() drops texture and
    // framebuffer together. The framebuffer is left bound, and the caller puts the earlier one
    // back.
    if (m_framebuffer != 0) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        return true;
    }
    gl.glGenFramebuffers(1, &m_framebuffer);
    if (m_framebuffer == 0)
        return false;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    return true;
}

bool GLVideoPlane::convertFrameToTexture(const ColourMatrixRecord& matrix, int32_t width, int32_t height,
                                         int32_t programType, float lumaOffset, float inverseWidth,
                                         float inverseHeight)
{
    // Tested before the size, so with no new frame the call returns true whatever size it is
    // given.
    if (!m_needsRender)
        return true;
    // A failed conversion leaves the frame to convert on the next call.
    if (!m_host || width <= 0 || height <= 0)
        return false;
    VideoPlaneTexture* frame = currentTexture();
    if (!frame || !makeConverterTexture(width, height))
        return false;
    const host::GlApi& gl = m_host->gl();
    GLint previous = 0;
    // The caller may be drawing into a framebuffer other than 0, so its binding is read here and
    // restored on both ways out below.
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!bindConverterFramebuffer()) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        return false;
    }
    if (!m_programs)
        m_programs = std::make_unique<BlitProgramSet>();
    // Any of these tests, or a masked channel, could drop pixels of the quad. They are not
    // restored afterwards, nor are the viewport and buffer bindings, so later drawing must set its
    // own.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_STENCIL_TEST);
    gl.glDisable(GL_CULL_FACE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With a buffer bound GL takes vertex and index pointers as offsets into it; 0 lets arrays in
    // plain memory be read.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_host->setVideoViewport(m_textureWidth, m_textureHeight);
    frame->bind(0);
    const float w = float(m_textureWidth);
    const float h = float(m_textureHeight);
    // Both must be exactly 1 to be replaced; otherwise the caller's pair is used as given.
    if (inverseWidth == 1.0f && inverseHeight == 1.0f) {
        inverseWidth = 1.0f / w;
        inverseHeight = 1.0f / h;
    }
    // Row for row: the frame's rows keep their texels, and a frame whose
    // sides are multiples of 32 is copied as it is.
    const float top = inverseHeight * float(height);
    // For 1080 rows in a 1088 row texture, with the inverse 1/1088, top is 1080/1088 and bottom is
    // -8/1088, so frame row n lands in GL row n + 8.
    const float bottom = inverseHeight * (float(height) - h);
    const float right = inverseWidth * w;
    const float projection[4] = {2.0f / w, -2.0f / h, -1, 1};
    // Each vertex is x, y and then its texture position. The projection puts y = 0 at the upper
    // edge of clip space, hence top goes with y = 0 and bottom with y = h.
    const float quad[16] = {0, 0, 0, top, w, 0, right, top, 0, h, 0, bottom, w, h, right, bottom};
    m_programs->drawQuad(gl, projection, quad, &matrix, 0, programType, lumaOffset);
    frame->unbind();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    m_needsRender = false;
    return true;
}

void GLVideoPlane::releaseConverter()
{
    // Without its context the objects went with it, forgotten then.
    if (!m_host)
        return;
    const host::GlApi& gl = m_host->gl();
    if (m_framebuffer != 0)
        gl.glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture != 0)
        gl.glDeleteTextures(1, &m_texture);
    m_framebuffer = 0;
    m_texture = 0;
    // The program set itself is kept, so a later conversion can use it again.
    if (m_programs)
        m_programs->deleteAll(gl);
}

void GLVideoPlane::release()
{
    // No GL call is made here: the old names mean nothing once their context is lost, and deleting
    // them could hit objects of a new one.
    m_framebuffer = 0;
    m_texture = 0;
    if (m_programs)
        m_programs->forgetPrograms();
    for (int32_t i = 0; i < kMostBuffers; ++i) {
        if (slot(i))
            static_cast<VideoPlaneTexture*>(slot(i).get())->releaseTextures(true);
    }
    // The converted picture went too, so the current frame has to be drawn again even if no new
    // one is shown.
    m_needsRender = true;
}

void GLVideoPlane::hostGone()
{
    // Runs before the pointer is cleared; from then on convertFrameToTexture() returns false and
    // releaseConverter() does nothing. The slots were given the host when they were made, so each
    // is told as well.
    release();
    m_host = nullptr;
    for (int32_t i = 0; i < kMostBuffers; ++i) {
        if (slot(i))
            static_cast<VideoPlaneTexture*>(slot(i).get())->hostGone();
    }
}

} // namespace vyr
