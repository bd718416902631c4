/*
 * Builds, binds, resolves and reads back the framebuffers the GL device renders into: the view's
 * own, reached through the surface, or one made here from textures and renderbuffers. A request
 * for a shape either reuses the present allocation or releases it and builds a new one inside a
 * resource scope. Render target textures are attached to and detached from the bound framebuffer;
 * with multisampling, drawing goes to a renderbuffer, and its samples reach a texture only when
 * resolved. The device's records of the bound framebuffer, unit 0, viewport, scissor and write
 * masks are shared with the drawing code, so steps that change GL directly must correct or forget
 * them.
 */
#include "player/gpu/device3dgl/Context3DFramebufferGL.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "host/eagl/AppleMultisample.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3dgl/Context3DCubeTextureGL.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/device3dgl/GLContextScope.h"
#include "player/gpu/device3dgl/GLTextureBinding.h"

namespace coreplayer {

using namespace device3d;

namespace {

constexpr GLenum kRgba8 = 0x8058;            // GL_RGBA8_OES
constexpr GLenum kDepth24Stencil8 = 0x88F0;  // GL_DEPTH24_STENCIL8_OES
constexpr GLenum kDepth24 = 0x81A6;          // GL_DEPTH_COMPONENT24_OES
constexpr GLenum kMaxSamples = 0x8D57;       // GL_MAX_SAMPLES_APPLE
constexpr GLenum kBgraExt = 0x80E1;          // GL_BGRA_EXT

// 640 becomes 1024, and 512 stays. Zero and negative values give 1, which also keeps them out of
// the unsigned conversion.
int32_t nextPowerOfTwo(int32_t value)
{
    return value <= 1 ? 1 : int32_t(std::bit_ceil(uint32_t(value)));
}

// Adding 31 and clearing the low five bits moves 33 up to 64 and leaves 32 alone.
int32_t roundUpTo32(int32_t value)
{
    return (value + 31) & ~31;
}

bool takesRenderTarget(int32_t kind)
{
    return kind == kKindTexture || kind == kKindCubeTexture || kind == kKindRectangleTexture ||
           kind == kKindVideoTexture;
}

// Turns RGBA into BGRA in place, four bytes a pixel; green and alpha stay where they are.
void swapRedBlue(uint8_t* row, int32_t columns)
{
    for (int32_t x = 0; x < columns; ++x)
        std::swap(row[x * 4], row[x * 4 + 2]);
}

} // namespace

// Makes no GL object; that waits for allocate(). The back buffer flag is kept only for the
// rounding in adjusted().
Context3DFramebufferGL::Context3DFramebufferGL(Context3DDeviceGL* device, Dudud3ASurface* surface, bool isBackBuffer)
    : m_device(device), m_surface(surface), m_alignTo32(isBackBuffer)
{
}

// releaseGL() may open a scope on the device and call the surface, so both have to outlive this
// object.
Context3DFramebufferGL::~Context3DFramebufferGL()
{
    releaseGL();
}

const host::GlApi& Context3DFramebufferGL::gl() const
{
    return m_surface->gl();
}

// ---- Shape ----------------------------------------------------------------------

Context3DFramebufferGL::Shape Context3DFramebufferGL::adjusted(const FramebufferShape& shape) const
{
    // The result is the size that gets allocated, while m_width and m_height keep the size that
    // was asked for. Comparing adjusted shapes lets several requests share one allocation.
    Shape out{shape.width, shape.height, shape.antiAlias, shape.depthAndStencil, shape.format, shape.flag};
    if (m_surface && m_surface->needsPowerOfTwo()) {
        out.width = nextPowerOfTwo(out.width);
        out.height = nextPowerOfTwo(out.height);
    }
    // Only a back buffer made here is rounded, not one in the view's framebuffer: 800 by 600
    // becomes 800 by 608.
    if (m_surface && !m_surface->hasOwnFramebuffer() && m_alignTo32) {
        out.width = roundUpTo32(out.width);
        out.height = roundUpTo32(out.height);
    }
    return out;
}

// Stricter than configure(): the requested size must match as well. With rounding to 32, requests
// 790 and 800 wide share an allocation of 800, yet a framebuffer set up for one is not compatible
// with the other.
bool Context3DFramebufferGL::isCompatible(const FramebufferShape& shape) const
{
    return m_allocated && adjusted(shape) == m_allocation && m_width == shape.width && m_height == shape.height;
}

bool Context3DFramebufferGL::configure(const FramebufferShape& shape, bool isBackBuffer)
{
    // The allocation already fits, so only the visible size changes and no GL call is made.
    if (m_allocated && adjusted(shape) == m_allocation) {
        m_width = shape.width;
        m_height = shape.height;
        return true;
    }
    if (!allocate(shape, isBackBuffer))
        return false;
    m_width = shape.width;
    m_height = shape.height;
    return true;
}

// ---- Allocation -----------------------------------------------------------------

bool Context3DFramebufferGL::allocate(const FramebufferShape& requested, bool isBackBuffer)
{
    if (!m_device || !m_surface)
        return false;
    // Stays open until the method returns, as every GL call below needs the context.
    GLContextScope scope = m_device->openResourceScope();
    if (scope.failed())
        return false;
    // Also clears m_allocated. If a later step fails it stays false, so the next configure() tries
    // again, and objects made before the failure are deleted by the next releaseGL().
    releaseGL();
    m_device->forgetViewport();
    m_device->forgetScissor();
    const Shape shape = adjusted(requested);
    const bool made = isBackBuffer && m_surface->hasOwnFramebuffer() ? allocateOnSurface(shape)
                                                                     : allocateOwn(shape, isBackBuffer);
    // Checks the framebuffer that the helper left bound, so both helpers must return with theirs
    // still current.
    if (!made || gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // makeColorTexture() binds and then unbinds on unit 0, behind the cache.
    m_device->forgetTextureUnit(0);
    // Record 0 differs from the name of a framebuffer made here, so the next bind() binds it
    // properly. One on the surface keeps the name 0 and is already bound at this point.
    m_device->setBoundFramebuffer(0);
    m_currentColor = 0;
    m_width = requested.width;
    m_height = requested.height;
    // Set only after all steps have succeeded, as configure() and isCompatible() trust these two
    // fields.
    m_allocation = shape;
    m_allocated = true;
    return true;
}

// The surface owns the storage here, so m_framebuffer stays 0 and no names are made. Formats other
// than kBgra are refused.
bool Context3DFramebufferGL::allocateOnSurface(const Shape& shape)
{
    m_usesSurface = true;
    if (shape.format != kBgra ||
        !m_surface->configureBackBuffer(shape.width, shape.height, shape.antiAlias, shape.depthAndStencil != 0))
        return false;
    m_surface->setAntiAlias(shape.antiAlias);
    m_multisampled = shape.antiAlias != 0;
    // Anti-alias levels 0, 1 and 2 give 1, 2 and 4 samples; level 3 and up stay at 4.
    m_samples = shape.antiAlias < 3 ? 1 << std::max(shape.antiAlias, 0) : 4;
    return m_surface->bindFramebuffer();
}

// The order counts: colour comes first, then multisampling, then depth and stencil, whose sample
// count has to equal that of the colour buffer.
bool Context3DFramebufferGL::allocateOwn(const Shape& shape, bool isBackBuffer)
{
    m_usesSurface = false;
    const host::GlApi& gl = this->gl();
    gl.glGenFramebuffers(1, &m_framebuffer);
    if (m_framebuffer == 0)
        return false;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    int32_t sampleLimit = 0;
    if (shape.antiAlias != 0) {
        GLint limit = 0;
        gl.glGetIntegerv(kMaxSamples, &limit);
        // Level 2 asks for 4 samples, or fewer if the GPU's limit is lower. Where the limit can't
        // be queried GL reports an error, and 0 then rules multisampling out.
        sampleLimit = gl.glGetError() == GL_NO_ERROR ? std::min<int32_t>(limit, 1 << std::min(shape.antiAlias, 8)) : 0;
    }
    const GLFormat& format = m_device->glFormat(shape.format);
    m_colorTextures[0] =
        makeColorTexture(format.internalFormat, format.pixelFormat, format.pixelType, shape.width, shape.height);
    if (m_colorTextures[0] == 0)
        return false;
    // With multisampling a renderbuffer takes this place, but the texture is kept as the one the
    // samples are resolved into.
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTextures[0], 0);
    const bool canMultisample = m_device->glesMajorVersion() >= 3 || m_surface->hasExtension("GL_APPLE_framebuffer_multisample");
    // Sides of 2048 and more, or another format, simply go without multisampling; they are no
    // failure.
    if (sampleLimit >= 2 && shape.width < 2048 && shape.height < 2048 && shape.format == kBgra && canMultisample &&
        !tryMultisampling(sampleLimit, shape.width, shape.height))
        return false;
    if (shape.depthAndStencil)
        attachDepthAndStencil(shape.width, shape.height);
    if (isBackBuffer && !m_multisampled) {
        // The second texture of the pair presents alternate with, starting
        // opaque black.
        m_colorTextures[1] = makeColorTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, shape.width, shape.height);
        if (m_colorTextures[1] == 0)
            return false;
        // Attached just long enough to be cleared, because glTexImage2D without data leaves the
        // content undefined. Afterwards texture 0 is back in place, matching m_currentColor.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTextures[1], 0);
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTextures[0], 0);
    }
    return true;
}

// Makes a texture with one level and no data. Returns 0 if GL gives no name; otherwise the caller
// owns the name and has to forget unit 0 in the device's cache.
GLuint Context3DFramebufferGL::makeColorTexture(GLenum internalFormat, GLenum pixelFormat, GLenum pixelType,
                                                int32_t width, int32_t height)
{
    const host::GlApi& gl = this->gl();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    if (name == 0)
        return 0;
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, pixelFormat, pixelType, nullptr);
    // GL's default minifying filter reads mipmaps, and this texture has none, so it would be
    // incomplete if sampled without this setting.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The caller owns the name returned. A sample count of 0 asks for plain storage, which is also
// used when GL lacks the multisample call.
GLuint Context3DFramebufferGL::makeRenderbuffer(GLenum format, int32_t samples, int32_t width, int32_t height)
{
    const host::GlApi& gl = this->gl();
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    if (name == 0)
        return 0;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 0 && gl.glRenderbufferStorageMultisample)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // Storage the GPU refuses is reported as 0, which lets callers try fewer samples or another
    // format.
    if (gl.glGetError() != GL_NO_ERROR) {
        gl.glDeleteRenderbuffers(1, &name);
        return 0;
    }
    return name;
}

// Halves the samples until the GPU takes them; below 2 there is no
// multisampling, which is no failure.
bool Context3DFramebufferGL::tryMultisampling(int32_t sampleLimit, int32_t width, int32_t height)
{
    const host::GlApi& gl = this->gl();
    // A limit of 8 tries 8, 4 and 2. Only a renderbuffer that can't be made leads to the next
    // count.
    for (int32_t samples = sampleLimit; samples >= 2; samples /= 2) {
        const GLuint buffer = makeRenderbuffer(kRgba8, samples, width, height);
        if (buffer == 0)
            continue;
        // Displaces the colour texture as attachment 0; from here on draws write samples, and
        // resolve() carries them into a texture.
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer);
        m_msaaColor[0] = buffer;
        m_samples = samples;
        m_multisampled = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The renderbuffer exists but the framebuffer is incomplete with it. The texture goes back
        // in place and the framebuffer carries on single-sampled, without trying lower counts.
        if (!m_multisampled) {
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTextures[0], 0);
            gl.glDeleteRenderbuffers(1, &m_msaaColor[0]);
            m_msaaColor[0] = 0;
            m_samples = 0;
        }
        return true;
    }
    return true;
}

// Tries one packed buffer for both first, since many GPUs accept only that, then two separate
// ones, and finally depth alone. It returns no result; allocate() finds out through its status
// check.
void Context3DFramebufferGL::attachDepthAndStencil(int32_t width, int32_t height)
{
    const host::GlApi& gl = this->gl();
    // All attachments must have the same number of samples, or GL calls the framebuffer
    // incomplete.
    const int32_t samples = m_multisampled ? m_samples : 0;
    m_depthStencilBuffer = makeRenderbuffer(kDepth24Stencil8, samples, width, height);
    if (m_depthStencilBuffer != 0) {
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
        if (gl.glGetError() == GL_NO_ERROR)
            return;
        // Both attachment points are emptied before the buffer is deleted, so that the separate
        // buffers start from a clean framebuffer.
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.glDeleteRenderbuffers(1, &m_depthStencilBuffer);
        m_depthStencilBuffer = 0;
    }
    // Separate buffers, single-sampled: 24-bit depth where the GPU has it.
    if (m_surface->hasExtension("GL_OES_depth24"))
        m_depthBuffer = makeRenderbuffer(kDepth24, 0, width, height);
    // Reached both without the extension and when 24-bit storage was refused.
    if (m_depthBuffer == 0)
        m_depthBuffer = makeRenderbuffer(GL_DEPTH_COMPONENT16, 0, width, height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    m_stencilBuffer = makeRenderbuffer(GL_STENCIL_INDEX8, 0, width, height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilBuffer);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return;
    // Some GPUs won't combine separate depth and stencil buffers. Stencil is given up so that
    // depth can still be used.
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (m_stencilBuffer != 0)
        gl.glDeleteRenderbuffers(1, &m_stencilBuffer);
    m_stencilBuffer = 0;
}

// Can be called at any time and repeatedly; with nothing allocated it opens no scope and only
// resets the fields.
void Context3DFramebufferGL::releaseGL()
{
    const bool owns = m_framebuffer != 0 || m_colorTextures[0] != 0 || m_colorTextures[1] != 0 ||
                      m_depthStencilBuffer != 0 || m_depthBuffer != 0 || m_stencilBuffer != 0 ||
                      std::ranges::any_of(m_msaaColor, [](GLuint name) { return name != 0; });
    if (owns && m_device && m_surface) {
        GLContextScope scope = m_device->openResourceScope();
        if (!scope.failed()) {
            m_surface->releaseHook();
            const host::GlApi& gl = this->gl();
            // GL ignores the name 0 in these deletions, so unused slots need no test.
            gl.glDeleteTextures(2, m_colorTextures);
            gl.glDeleteRenderbuffers(4, m_msaaColor);
            const GLuint buffers[3] = {m_stencilBuffer, m_depthBuffer, m_depthStencilBuffer};
            gl.glDeleteRenderbuffers(3, buffers);
            if (m_framebuffer != 0) {
                // GL may give the same name to a later framebuffer. Were the record left alone,
                // bind() would take that new one for already bound.
                if (m_device->boundFramebuffer() == m_framebuffer)
                    m_device->setBoundFramebuffer(Context3DDeviceGL::kUnsetFramebuffer);
                gl.glDeleteFramebuffers(1, &m_framebuffer);
            }
        }
        m_device->forgetTextureUnit(0);
    }
    // The names are dropped even when no scope could be opened, so they are never used again from
    // here.
    m_framebuffer = 0;
    std::fill(std::begin(m_colorTextures), std::end(m_colorTextures), 0);
    std::fill(std::begin(m_msaaColor), std::end(m_msaaColor), 0);
    m_stencilBuffer = m_depthBuffer = m_depthStencilBuffer = 0;
    m_multisampled = false;
    m_samples = 0;
    m_width = m_height = 0;
    m_allocation = Shape{};
    m_allocated = false;
    // The draw buffer list is part of the GL framebuffer object, so a new object has to be sent it
    // again.
    m_drawBuffersDirty = true;
}

// ---- Binding --------------------------------------------------------------------

bool Context3DFramebufferGL::bind()
{
    if (!m_device)
        return false;
    const host::GlApi& gl = this->gl();
    // The surface's framebuffer goes by the name 0 here, the same value the device records for it.
    // Viewport and scissor are forgotten on a switch because their origin and direction depend on
    // the framebuffer.
    if (m_device->boundFramebuffer() != m_framebuffer) {
        m_device->setBoundFramebuffer(m_framebuffer);
        m_device->forgetViewport();
        m_device->forgetScissor();
        if (m_usesSurface) {
            if (!m_surface->bindFramebuffer())
                return false;
        } else {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        }
    }
    // Sent after the bind, since the list goes to the framebuffer that is bound, and only when
    // attachColor(), detachColor() or a release has changed it.
    if (!m_usesSurface && m_device->profile() > kStandardConstrained && m_drawBuffersDirty && gl.glDrawBuffers) {
        gl.glDrawBuffers(4, m_drawBuffers);
        m_drawBuffersDirty = false;
    }
    // First use of the packed buffer: its content is undefined until depth and stencil are
    // cleared. Colour is left alone, as the bits passed to glClear don't include it.
    if (!cleared && m_depthStencilBuffer != 0) {
        gl.glClearStencil(0);
        gl.glStencilMask(255);
        gl.glClearDepthf(0.0f);
        gl.glDepthMask(GL_TRUE);
        gl.glClearColor(0, 0, 0, 1);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The masks were opened for the clear without telling the cache, so the next draw has to
        // send its own.
        m_device->forgetWriteMasks();
        cleared = true;
    }
    return true;
}

// Record 0 means that no framebuffer made here is bound, so there is nothing to undo.
void Context3DFramebufferGL::unbind()
{
    if (!m_device || m_device->boundFramebuffer() == 0)
        return;
    m_device->setBoundFramebuffer(0);
    if (m_surface->hasOwnFramebuffer())
        m_surface->bindFramebuffer();
    else
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- Render targets -------------------------------------------------------------

bool Context3DFramebufferGL::attachColor(DeviceTextureBase* texture, int32_t face, int32_t output)
{
    GLTextureBinding* binding = texture ? GLTextureBinding::of(texture) : nullptr;
    // Refuses outputs outside 0 to 3, a slot still taken, and with multisampling every output but
    // 0, because only one sample buffer is made.
    if (!m_device || !binding || !takesRenderTarget(texture->kind()) || output < 0 || output > 3 ||
        m_targets[output] || (output > 0 && m_multisampled))
        return false;
    m_targets[output] = binding;
    m_targetFaces[output] = face;
    if (!binding->prepareRenderTarget(face))
        return false;
    const host::GlApi& gl = this->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(binding->target, binding->currentName);
    const GLenum target =
        binding->target == GL_TEXTURE_CUBE_MAP ? Context3DCubeTextureGL::faceTarget(face) : binding->target;
    if (!m_multisampled) {
        // glFramebufferTexture2D changes whichever framebuffer is bound, so this one has to be
        // current first.
        if (m_device->boundFramebuffer() != m_framebuffer)
            bind();
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + output), target, binding->mainName, 0);
        if (output > 0) {
            // Outputs above 0 receive nothing until they are named in the draw buffer list; bind()
            // sends it at the next chance.
            m_drawBuffers[output] = GLenum(GL_COLOR_ATTACHMENT0 + output);
            m_drawBuffersDirty = true;
        }
    } else if (!texture->cleared) {
        // What the texture held shows through until it is cleared.
        GLuint temporaries[2] = {};
        gl.glGenFramebuffers(2, temporaries);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, temporaries[0]);
        gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor[0]);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, temporaries[1]);
        gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, binding->mainName, 0);
        if (gl.glBlitFramebuffer)
            gl.glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glDeleteFramebuffers(2, temporaries);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        m_device->setBoundFramebuffer(m_framebuffer);
    }
    // A texture already marked as cleared spares this framebuffer the first clear in bind(). The
    // mark is then taken off the texture, since drawing into it is about to begin.
    if (texture->cleared)
        cleared = true;
    texture->cleared = false;
    gl.glBindTexture(binding->target, 0);
    // Makes the next bindTextures() send filter and wrap for this texture in full.
    binding->samplerCache = GLTextureBinding::kUnsetSampler;
    m_device->forgetTextureUnit(0);
    m_device->forgetViewport();
    return true;
}

bool Context3DFramebufferGL::detachColor(DeviceTextureBase* texture, int32_t face, int32_t output)
{
    GLTextureBinding* binding = texture ? GLTextureBinding::of(texture) : nullptr;
    // Texture, face and output must be the same as in attachColor(); otherwise nothing is changed.
    if (!m_device || output < 0 || output > 3 || !binding || m_targets[output] != binding ||
        m_targetFaces[output] != face)
        return false;
    m_targets[output] = nullptr;
    if (m_device->boundFramebuffer() != m_framebuffer)
        bind();
    if (!binding->finishRenderTarget(face))
        return false;
    const GLenum target =
        binding->target == GL_TEXTURE_CUBE_MAP ? Context3DCubeTextureGL::faceTarget(face) : binding->target;
    // Drawing has changed level 0 only. bindTextures() rebuilds the other levels when a sampler
    // first needs them.
    binding->mipmapsStale = true;
    const host::GlApi& gl = this->gl();
    if (m_multisampled) {
        // The samples exist only in the renderbuffer, so this is the step that puts the drawn
        // image into the texture.
        resolve(binding->mainName, target, output);
    } else {
        // An empty copy: it moves no pixels, but touches the cube face while it is still attached,
        // for devices that ask for this workaround.
        if (binding->target == GL_TEXTURE_CUBE_MAP && m_device->cubeDetachWorkaround())
            gl.glCopyTexSubImage2D(target, 0, 0, 0, 0, 0, 0, 0);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + output), target, 0, 0);
        if (output > 0) {
            m_drawBuffers[output] = GL_NONE;
            m_drawBuffersDirty = true;
        }
    }
    m_device->forgetViewport();
    return true;
}

// GL_MAJOR_VERSION is known from ES 3 on. On ES 2 the query raises an error, which here counts as
// the answer that Apple's resolve call must be used.
bool Context3DFramebufferGL::blitUsesApple() const
{
    const host::GlApi& gl = this->gl();
    GLint major = 0;
    gl.glGetIntegerv(GL_MAJOR_VERSION, &major);
    return gl.glGetError() != GL_NO_ERROR || major < 3 || !gl.glBlitFramebuffer;
}

// Puts the sample buffer on a temporary read framebuffer and the texture on a temporary draw
// framebuffer, then lets GL average the samples between them. Does nothing for the view's
// framebuffer or a single-sampled one.
void Context3DFramebufferGL::resolve(GLuint texture, GLenum target, int32_t output)
{
    if (m_usesSurface || !m_multisampled)
        return;
    const host::GlApi& gl = this->gl();
    GLuint temporaries[2] = {};
    gl.glGenFramebuffers(2, temporaries);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, temporaries[0]);
    gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor[output]);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, temporaries[1]);
    gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    // The scissor would cut the copy down to its box. It is forgotten as well, so that the next
    // draw turns it on again if it needs it.
    gl.glDisable(GL_SCISSOR_TEST);
    m_device->forgetScissor();
    if (blitUsesApple())
        host::AppleMultisample::resolveFramebuffer();
    else
        gl.glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glDeleteFramebuffers(2, temporaries);
    // Drawing resumes in this framebuffer, so the binding and the device's record are set
    // together.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    m_device->setBoundFramebuffer(m_framebuffer);
}

// ---- Presenting and reading back ------------------------------------------------

void Context3DFramebufferGL::copyToTexture(GLuint texture)
{
    // The two paths treat the texture differently: a resolve writes into storage that must already
    // exist, while glCopyTexImage2D makes new RGB storage of the visible size, without alpha.
    if (!m_device)
        return;
    if (m_multisampled) {
        resolve(texture, GL_TEXTURE_2D, 0);
    } else {
        bind();
        const host::GlApi& gl = this->gl();
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, m_width, m_height, 0);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_device->forgetTextureUnit(0);
}

// Alternates between the two colour textures, 0 to 1 and back to 0. Expects a single-sampled back
// buffer made here, since only that has a second texture. readPixels() uses the same index.
void Context3DFramebufferGL::swap()
{
    m_currentColor = 1 - m_currentColor;
    bind();
    gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTextures[m_currentColor],
                                0);
}

// Stays in force for later calls of readPixels(). A width or height of 0 means as much as the
// bitmap holds.
void Context3DFramebufferGL::setReadRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    m_readRect[0] = x;
    m_readRect[1] = y;
    m_readRect[2] = width;
    m_readRect[3] = height;
}

// Where in the bitmap the rectangle lands, counted from the left and in the same vertical
// direction as the rectangle.
void Context3DFramebufferGL::setReadPoint(uint32_t x, uint32_t y)
{
    m_readPoint[0] = x;
    m_readPoint[1] = y;
}

// Row by row straight into the bitmap, bottom row of the rectangle first,
// from the bitmap row that the surface's flip turns into the right one.
void Context3DFramebufferGL::readRows(uint8_t* pixels, int32_t height, int32_t rowBytes, int32_t readX,
                                      int32_t readY, int32_t columns, int32_t rows, int32_t pointX, int32_t pointY)
{
    const host::GlApi& gl = this->gl();
    // A failed allocation gives null rather than an exception; reading then goes row by row, with
    // more GL calls but no extra memory.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(columns) * size_t(rows) * 4]);
    uint8_t* staging = block.get();
    bool bgra = true;
    if (staging) {
        gl.glReadPixels(readX, readY, columns, rows, kBgraExt, GL_UNSIGNED_BYTE, staging);
        // Reading BGRA is optional in GL ES, while RGBA with bytes is what it guarantees. After an
        // error the block is read again as RGBA and each row is swapped on its way out.
        if (gl.glGetError() != GL_NO_ERROR) {
            bgra = false;
            gl.glReadPixels(readX, readY, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, staging);
        }
    }
    // In a bitmap 100 high, 20 rows at point 10 fill rows 70 to 89.
    const int32_t firstRow = height - rows - pointY;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t destinationRow = firstRow + r;
        // Keeps writes inside the bitmap. Since rows only increase, a first row below 0 ends the
        // loop before anything is written.
        if (destinationRow < 0 || destinationRow >= height)
            break;
        uint8_t* to = pixels + size_t(destinationRow) * size_t(rowBytes) + size_t(pointX) * 4;
        if (staging) {
            // The block has no padding: with four bytes a pixel each row already meets GL's
            // default pack alignment of 4.
            std::memcpy(to, staging + size_t(r) * size_t(columns) * 4, size_t(columns) * 4);
        } else {
            // Without room for the block, each row is read where it goes.
            if (bgra) {
                gl.glReadPixels(readX, readY + r, columns, 1, kBgraExt, GL_UNSIGNED_BYTE, to);
                // One refusal settles it for the remaining rows, and the refused row is read again
                // at once as RGBA.
                bgra = gl.glGetError() == GL_NO_ERROR;
            }
            if (!bgra)
                gl.glReadPixels(readX, readY + r, columns, 1, GL_RGBA, GL_UNSIGNED_BYTE, to);
        }
        if (!bgra)
            swapRedBlue(to, columns);
    }
}

bool Context3DFramebufferGL::readPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                                        bool opaque)
{
    if (!m_device || !pixels || rowBytes <= 0)
        return false;
    // Serves only as a check: a row too short for even one byte per pixel gives 0 and is refused.
    // An empty width would divide by zero, so it counts as 4.
    const int32_t bytesPerPixel = width == 0 ? 4 : rowBytes / width;
    if (bytesPerPixel == 0 || bytesPerPixel > rowBytes)
        return false;
    // Held in 64 bits and signed, so that the subtractions below can go negative instead of
    // wrapping round.
    int64_t rectWidth = m_readRect[2];
    int64_t rectHeight = m_readRect[3];
    const int64_t pointX = m_readPoint[0];
    const int64_t pointY = m_readPoint[1];
    // Cuts the rectangle to the room beside the point: in a bitmap 100 wide, a rectangle of 50 at
    // point 80 keeps 20 columns.
    if (pointX != 0 && width - pointX < rectWidth)
        rectWidth = width - pointX;
    if (pointY != 0 && height - pointY < rectHeight)
        rectHeight = height - pointY;
    int64_t columns = rectWidth != 0 && rectWidth < width ? rectWidth : width;
    int64_t rows = rectHeight != 0 && rectHeight < height ? rectHeight : height;
    // Then the rectangle is cut to the framebuffer. One that starts beyond its edge ends up at
    // zero or less and is refused below.
    if (m_readRect[0] + columns > m_width)
        columns = int64_t(m_width) - m_readRect[0];
    if (m_readRect[1] + rows > m_height)
        rows = int64_t(m_height) - m_readRect[1];
    // A whole-width rectangle copied to a point right of 0 stops at the
    // bitmap's edge instead of running into the next row.
    columns = std::min<int64_t>(columns, int64_t(width) - pointX);
    // The last test before memory is written: it holds every row within rowBytes and requires the
    // point to lie inside the bitmap's height.
    if (rows <= 0 || columns <= 0 || columns * 4 > rowBytes || pointY >= height)
        return false;
    const host::GlApi& gl = this->gl();
    GLuint temporaryFramebuffer = 0;
    GLuint temporaryBuffer = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t sourceHeight = m_height;
    if (m_usesSurface) {
        originX = m_surface->viewportX();
        originY = m_surface->viewportY();
        sourceHeight = m_surface->viewportHeight();
        bind();
        if (m_multisampled) {
            // The view's samples resolved into a buffer of the view's size.
            const int32_t viewWidth = originX + m_surface->viewportWidth();
            const int32_t viewHeight = originY + sourceHeight;
            // Multisampled pixels can't be read directly. The buffer includes the origin's offset,
            // so positions in it are the same as in the view.
            temporaryBuffer = makeRenderbuffer(kRgba8, 0, viewWidth, viewHeight);
            gl.glGenFramebuffers(1, &temporaryFramebuffer);
            // Only the draw binding changes; the view's framebuffer bound above remains the source
            // of the resolve.
            gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, temporaryFramebuffer);
            gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, temporaryBuffer);
            if (blitUsesApple())
                host::AppleMultisample::resolveFramebuffer();
            else
                gl.glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, viewWidth, viewHeight, GL_COLOR_BUFFER_BIT,
                                     GL_NEAREST);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, temporaryFramebuffer);
        }
    } else {
        if (m_multisampled) {
            // Brings the samples into the current colour texture, which is then read through a
            // framebuffer of its own, because this one still has the sample buffer attached.
            resolve(m_colorTextures[m_currentColor], GL_TEXTURE_2D, 0);
            gl.glGenFramebuffers(1, &temporaryFramebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, temporaryFramebuffer);
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                      m_colorTextures[m_currentColor], 0);
        } else {
            bind();
        }
    }
    const int32_t readX = originX + int32_t(m_readRect[0]);
    // The rectangle counts from the top and GL from the bottom: 50 rows at y 10 of an image 600
    // high start at GL row 540.
    const int32_t readY = originY + sourceHeight - int32_t(rows) - int32_t(m_readRect[1]);
    readRows(pixels, height, rowBytes, readX, readY, int32_t(columns), int32_t(rows), int32_t(pointX),
             int32_t(pointY));
    if (temporaryFramebuffer != 0) {
        gl.glDeleteFramebuffers(1, &temporaryFramebuffer);
        if (temporaryBuffer != 0)
            gl.glDeleteRenderbuffers(1, &temporaryBuffer);
        // The temporary framebuffer was bound behind the device's back, and deleting it leaves the
        // binding at 0. The unset value makes bind() restore this framebuffer without fail.
        m_device->setBoundFramebuffer(Context3DDeviceGL::kUnsetFramebuffer);
        bind();
    }
    // Overwrites the fourth byte of each pixel, its alpha, within the copied columns; the rest of
    // the bitmap isn't touched.
    if (opaque) {
        const int32_t firstRow = std::max<int32_t>(height - int32_t(rows) - int32_t(pointY), 0);
        for (int32_t r = firstRow; r < std::min<int32_t>(firstRow + int32_t(rows), height); ++r) {
            uint8_t* row = pixels + size_t(r) * size_t(rowBytes) + size_t(pointX) * 4;
            for (int64_t x = 0; x < columns; ++x)
                row[x * 4 + 3] = 0xFF;
        }
    }
    return true;
}

} // namespace coreplayer
