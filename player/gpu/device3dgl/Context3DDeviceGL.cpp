/*
 * Sets up the GL device, measures the GPU and makes the GL-backed resources and framebuffers.
 * initialize reads the vendor, renderer and version first, because the profile, the vendor flags
 * and the compression bits are derived from them, and it fills the format table last. The surface
 * supplies the GL functions and the context, and resources borrow a scope through
 * openResourceScope or openUploadScope. The create calls for textures hand out the new object even
 * when its storage could not be made.
 */
#include "player/gpu/device3dgl/Context3DDeviceGL.h"

#include <algorithm>

#include "player/gpu/device3dgl/Context3DCubeTextureGL.h"
#include "player/gpu/device3dgl/Context3DFramebufferGL.h"
#include "player/gpu/device3dgl/Context3DIndexBufferGL.h"
#include "player/gpu/device3dgl/Context3DProgramGL.h"
#include "player/gpu/device3dgl/Context3DRectangleTextureGL.h"
#include "player/gpu/device3dgl/Context3DVideoTextureGL.h"
#include "player/gpu/device3dgl/Context3DTexture2DGL.h"
#include "player/gpu/device3dgl/Context3DVertexBufferGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/device3dgl/GLContextScope.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

using namespace device3d;

namespace {

// The slots start at zero, so a query that GL does not answer reads as a limit of 0 and fails the
// minimums tested later. The second slot leaves room for a name that answers two values.
GLint integerLimit(const host::GlApi& gl, GLenum name)
{
    GLint values[2] = {0, 0};
    gl.glGetIntegerv(name, values);
    return values[0];
}

std::string glText(const host::GlApi& gl, GLenum name)
{
    const GLubyte* text = gl.glGetString(name);
    // glGetString answers null on an error, and a std::string must not be built from null.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

constexpr const char* kImagination = "Imagination Technologies";

} // namespace

Context3DDeviceGL::Context3DDeviceGL(Dudud3ASurface* surface, int32_t profile)
    : Context3DDevice(profile), m_surface(surface)
{
    if (m_surface)
        m_surface->attachDevice(this);
    adoptBackBufferFramebuffer(createFramebuffer(true));
}

Context3DDeviceGL::~Context3DDeviceGL()
{
    {
        // teardown runs with the scope open. The inner block then closes the scope, which was
        // given the surface and this device, before the surface lets the device go.
        GLContextScope scope(m_surface, GLContextScope::kDestruction, this, GLContextScope::kAnyUser, nullptr, false,
                             nullptr);
        teardown();
    }
    if (m_surface)
        m_surface->detachDevice();
}

const host::GlApi& Context3DDeviceGL::gl() const
{
    return m_surface->gl();
}

bool Context3DDeviceGL::hasExtension(const char* name) const
{
    return m_surface && m_surface->hasExtension(name);
}

GLContextScope Context3DDeviceGL::openResourceScope() const
{
    // The context is held as long as the caller's variable lives, so the scope must be kept for
    // the whole of the GL work and failed() asked before it starts.
    return GLContextScope(m_surface, GLContextScope::kResourceWork, this, GLContextScope::kDrawing, this, false,
                          core());
}

std::optional<GLContextScope> Context3DDeviceGL::openUploadScope(bool contextCurrent) const
{
    // An empty optional means that the caller's own context serves, not that opening failed;
    // failed() can be asked only when a scope is there.
    if (contextCurrent)
        return std::nullopt;
    return std::optional<GLContextScope>(std::in_place, m_surface, GLContextScope::kResourceWork, this,
                                         GLContextScope::kDrawing, this, false, core());
}

const GLFormat& Context3DDeviceGL::glFormat(int32_t formatId) const
{
    // An id that isStorageFormat rejects reads row 0 instead of indexing the table. The answer
    // refers to the device's own table and lasts as long as the device.
    return m_formatTable[isStorageFormat(formatId) ? formatId : 0];
}

// ---- Capabilities and profile ---------------------------------------------------

bool Context3DDeviceGL::chooseProfile(const host::GlApi& gl, bool extended)
{
    const GLint textureSize = integerLimit(gl, GL_MAX_TEXTURE_SIZE);
    const GLint attributes = integerLimit(gl, GL_MAX_VERTEX_ATTRIBS);
    const GLint fragmentUniforms = integerLimit(gl, GL_MAX_FRAGMENT_UNIFORM_VECTORS);
    const bool es3 = m_glesMajorVersion >= 3;
    const bool enhancedLimits = attributes >= 16 && fragmentUniforms >= 200;
    const int32_t requested = profile();
    // A requested profile is only checked, never lowered to one that fits: if the GPU falls short,
    // initialize fails. Profiles above kStandardConstrained need ES 3, and those from
    // kStandardExtended up also need enhancedLimits.
    if (requested != kProfileUnchosen) {
        const GLint needed = requested > kBaseline ? 4096 : 2048;
        if (textureSize < needed || (!es3 && requested > kStandardConstrained))
            return false;
        if (requested == kStandardConstrained && !extended)
            return false;
        return requested < kStandardExtended || enhancedLimits;
    }
    if (textureSize < 2048)
        return false;
    // A texture limit of 2048 gives kBaseline on any version. With 4096, ES 2 gets
    // kStandardConstrained or kBaselineExtended depending on extended, while ES 3 with 16
    // attributes gets kEnhanced for 224 fragment vectors and kStandard for 128.
    if (textureSize < 4096)
        setProfile(kBaseline);
    else if (!es3)
        setProfile(extended ? kStandardConstrained : kBaselineExtended);
    else
        setProfile(enhancedLimits ? kEnhanced : kStandard);
    return true;
}

void Context3DDeviceGL::readCompressionSupport()
{
    uint32_t bits = 0;
    if (hasExtension("GL_IMG_texture_compression_pvrtc"))
        bits |= kPvrtcRgb | kPvrtcRgba;
    if (m_glesMajorVersion >= 3)
        bits |= kEtc2Rgb | kEtc2Rgba;
    if (hasExtension("GL_EXT_texture_compression_s3tc"))
        bits |= kDxt1 | kDxt5;
    if (hasExtension("GL_EXT_texture_compression_dxt1"))
        bits |= kDxt1;
    if (hasExtension("GL_EXT_texture_compression_dxt5"))
        bits |= kDxt5;
    // One kind each for colour and alpha: a GPU with S3TC and PVRTC is
    // offered DXT5 for alpha textures.
    if ((bits & kDxt5) && (bits & kEtc1Alpha))
        bits &= ~uint32_t(kDxt5);
    if ((bits & kDxt1) && (bits & kEtc1))
        bits &= ~uint32_t(kDxt1);
    // On ES 2 with S3TC and PVRTC the bits go from 0x55 to 0x15: kPvrtcRgba gives way to kDxt5,
    // while kDxt1 and kPvrtcRgb both stay.
    if ((bits & kPvrtcRgba) && (bits & (kDxt5 | kEtc1Alpha)))
        bits &= ~uint32_t(kPvrtcRgba);
    m_compressionSupport = bits;
}

// Matches the strings that initialize has already stored. Some tests want the whole renderer name
// and others a part of it: "PowerVR SGX 540" from kImagination sets m_cubeDetachWorkaround and
// m_shadowBuffers but not m_cubeNoMipWorkaround.
void Context3DDeviceGL::readVendorFlags()
{
    const bool imagination = m_vendor == kImagination;
    m_useBufferObjects = true;
    if (contains(m_vendor, "Qualcomm") && contains(m_renderer, "Adreno")) {
        m_useBufferObjects = false;
        m_adrenoRebind = true;
    }
    m_cubeDetachWorkaround = imagination && m_renderer == "PowerVR SGX 540";
    m_shadowBuffers = (imagination && contains(m_renderer, "PowerVR")) ||
                      (m_vendor == "Qualcomm" && contains(m_renderer, "Adreno"));
    m_cubeNoMipWorkaround = imagination && contains(m_renderer, "PowerVR SGX 543");
}

bool Context3DDeviceGL::initialize()
{
    GLContextScope scope(m_surface, GLContextScope::kResourceWork, nullptr, GLContextScope::kAnyUser, nullptr, false,
                         core());
    if (scope.failed())
        return false;
    const host::GlApi& gl = this->gl();
    m_vendor = glText(gl, GL_VENDOR);
    m_renderer = glText(gl, GL_RENDERER);
    m_glesMajorVersion = m_surface->glesMajorVersion();
    bool extended = true;
    if (m_glesMajorVersion < 3) {
        const bool roomyPowerVR = m_vendor == kImagination &&
                                  (m_renderer == "PowerVR SGX 543" || m_renderer == "PowerVR SGX 554");
        // Both limits are strict: 256 vertex vectors with 64 fragment vectors do not pass, unless
        // the renderer is one of the two named above. On ES 3 these tests are skipped and extended
        // stays true.
        const bool uniformSpace = roomyPowerVR || (integerLimit(gl, GL_MAX_VERTEX_UNIFORM_VECTORS) > 250 &&
                                                   integerLimit(gl, GL_MAX_FRAGMENT_UNIFORM_VECTORS) > 64);
        const bool halfFloat =
            hasExtension("GL_OES_texture_half_float") && hasExtension("GL_OES_texture_half_float_linear");
        extended = uniformSpace && halfFloat && hasExtension("GL_OES_standard_derivatives");
    }
    if (!chooseProfile(gl, extended))
        return false;
    // Larger cubes are stored halved, so a 2048 cube is kept at 1024 even where the GPU takes
    // 4096.
    m_maxCubeTextureSize = std::min<GLint>(integerLimit(gl, GL_MAX_CUBE_MAP_TEXTURE_SIZE), 1024);
    readVendorFlags();
    // GL writes a width and a height here. Starting at 16384 keeps an unanswered query from
    // lowering the minimum below.
    GLint viewport[2] = {16384, 16384};
    gl.glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A back buffer has to fit every one of these limits: textures of 8192, renderbuffers of 4096
    // and a viewport of 8192 x 8192 give 4096. The cap of 16384 also keeps real sizes below
    // kUnsetViewport, 16385, which marks an unknown viewport in the cache.
    m_glMaxSize = std::min({integerLimit(gl, GL_MAX_TEXTURE_SIZE), GLint(16384),
                            integerLimit(gl, GL_MAX_RENDERBUFFER_SIZE), viewport[0], viewport[1]});
    if (m_glMaxSize < 2048)
        return false;
    m_maxVertexAttribs = std::min<GLint>(integerLimit(gl, GL_MAX_VERTEX_ATTRIBS), kStreams);
    readCompressionSupport();
    // Until this has run the rows are empty, so resources that look up their GL format must be
    // made after initialize.
    fillGLFormatTable(m_glesMajorVersion, m_formatTable);
    return true;
}

// ---- Resources and framebuffers ------------------------------------------------

DeviceTexture* Context3DDeviceGL::createTexture(int32_t width, int32_t height, int32_t format,
                                                bool optimizeForRenderToTexture, int32_t streamingLevels)
{
    auto* texture = new Context3DTexture2DGL(this, width, height, format, optimizeForRenderToTexture, streamingLevels);
    // Storage for every level now, so that uploads never reallocate; a
    // block texture without a kind the GPU has gets it at its upload.
    texture->allocate(false, 0);
    return texture;
}

DeviceCubeTexture* Context3DDeviceGL::createCubeTexture(int32_t size, int32_t format, bool optimizeForRenderToTexture,
                                                        int32_t streamingLevels)
{
    auto* texture = new Context3DCubeTextureGL(this, size, format, optimizeForRenderToTexture, streamingLevels);
    // The result is not needed: if allocate stops before a name is made, the cube answers false
    // from isValid, and its next upload tries to allocate again.
    texture->allocate(false, 0);
    return texture;
}

DeviceRectangleTexture* Context3DDeviceGL::createRectangleTexture(int32_t width, int32_t height, int32_t format,
                                                                  bool optimizeForRenderToTexture)
{
    auto* texture = new Context3DRectangleTextureGL(this, width, height, format, optimizeForRenderToTexture);
    texture->allocate(false, 0);
    return texture;
}

DeviceVideoTexture* Context3DDeviceGL::createVideoTexture()
{
    return new Context3DVideoTextureGL(this);
}

DeviceProgram* Context3DDeviceGL::createProgram()
{
    return new Context3DProgramGL(this);
}

DeviceIndexBuffer* Context3DDeviceGL::createIndexBuffer(int32_t indexCount, int32_t bufferUsage)
{
    return new Context3DIndexBufferGL(this, indexCount, bufferUsage);
}

DeviceVertexBuffer* Context3DDeviceGL::createVertexBuffer(int32_t numVertices, int32_t dwordsPerVertex,
                                                          int32_t bufferUsage, int32_t instancesPerElement)
{
    return new Context3DVertexBufferGL(this, numVertices, dwordsPerVertex, bufferUsage, instancesPerElement);
}

std::unique_ptr<DeviceFramebuffer> Context3DDeviceGL::createFramebuffer(bool isBackBuffer)
{
    return std::make_unique<Context3DFramebufferGL>(this, m_surface, isBackBuffer);
}

Context3DFramebufferGL* Context3DDeviceGL::backBuffer() const
{
    // The cast relies on the constructor adopting a framebuffer from createFramebuffer, which
    // makes this class and no other. A null stays null, so callers test the result.
    return static_cast<Context3DFramebufferGL*>(backBufferFramebuffer());
}

void Context3DDeviceGL::releaseBackBuffer()
{
    {
        // unbind needs the context, so it runs inside the scope, which closes before the base
        // class lets the framebuffer go. When no scope opens, unbind is skipped and the release
        // still happens.
        GLContextScope scope = openResourceScope();
        if (!scope.failed() && backBuffer())
            backBuffer()->unbind();
    }
    Context3DDevice::releaseBackBuffer();
}

void Context3DDeviceGL::setReadbackRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // Without a back buffer the rectangle is dropped, not kept for a later one.
    if (backBuffer())
        backBuffer()->setReadRect(x, y, width, height);
}

void Context3DDeviceGL::setReadbackPoint(uint32_t x, uint32_t y)
{
    if (backBuffer())
        backBuffer()->setReadPoint(x, y);
}

bool Context3DDeviceGL::present(View*)
{
    return m_surface && backBuffer() && m_surface->present(*backBuffer());
}

bool Context3DDeviceGL::drawToBitmapData(PlatformBitmap& bitmap)
{
    return m_surface && backBuffer() && m_surface->drawToBitmap(*backBuffer(), bitmap);
}

// ---- Queries --------------------------------------------------------------------

void Context3DDeviceGL::driverInfo(std::string& text) const
{
    text += "OpenGL";
    // Opened only to learn whether a scope can be had; no GL call follows.
    GLContextScope scope(m_surface, GLContextScope::kResourceWork, this, GLContextScope::kDrawing, this, false,
                         core());
    if (scope.failed())
        text += " (Context Failed)";
}

bool Context3DDeviceGL::isContextLost() const
{
    // Without a surface the answer is false, so false alone does not show that the device can
    // draw.
    return m_surface && m_surface->contextFailed();
}

} // namespace coreplayer
