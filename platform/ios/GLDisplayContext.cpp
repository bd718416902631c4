/*
 * Runs a GL ES 2 display context on a GLDisplayPlatform: it builds the framebuffer, tracks GL
 * state and presents frames. initializeGL must succeed after construction before anything is
 * drawn; resizeDrawable later repeats as much of that work as the platform's change flags call
 * for. presentFrame takes the GPU lock, makes the context current, lets the concrete context draw
 * through beforeSwap and drawBeforeSwap, and then has the platform present. The framebuffer,
 * viewport and scissor setters share the bits of m_dirty, which tell whether a GL call may be left
 * out. Without a platform the GL paths fail early instead of drawing.
 */
#include "platform/ios/GLDisplayContext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/ios/BlitProgramHolder.h"
#include "platform/ios/GLDudud3APlane.h"
#include "platform/ios/GLQueuedVideoPlane.h"
#include "platform/ios/VideoFrameTexture.h"
#include "player/render/surface/BitmapGpuDrawing.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"
#include "vm/gc/TelemetrySpan.h"

namespace vyr {

namespace {

constexpr const char* kRendererPrefix = "OpenGLES2,";
// The flag byte of the frame's span; the swap's within it has none.
constexpr uint8_t kFrameSpanFlag = 1;
constexpr int32_t kDirectTextureUnits = 3;
constexpr int32_t kTextureUnits = 16;

// GL answers null when it has no string to give, for instance without a current context, so
// callers must check the result.
const char* glText(const host::GlApi& gl, GLenum name)
{
    return reinterpret_cast<const char*>(gl.glGetString(name));
}

} // namespace

// Holds the view's GPU lock for one sequence of GL work, telling later
// holders why and by whom it was taken, and keeping what the last holder
// told.
class GLDisplayContext::LockScope {
public:
    LockScope(coreplayer::DisplayGPULock& lock, int32_t reason, coreplayer::DisplayContext* holder = nullptr)
        : m_lock(lock)
    {
        m_lock.lock();
        // Read once the lock is held and before setReason replaces both values.
        m_previousReason = m_lock.value();
        m_previousHolder = m_lock.holder();
        m_lock.setReason(reason, holder);
    }
    ~LockScope() { m_lock.unlock(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

    int32_t previousReason() const { return m_previousReason; }
    const void* previousHolder() const { return m_previousHolder; }

private:
    coreplayer::DisplayGPULock& m_lock;
    int32_t m_previousReason = 0;
    // A bare address for comparison: presentFrame checks it against itself and nothing is called
    // through it.
    const void* m_previousHolder = nullptr;
};

GLDisplayContext::GLDisplayContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform, int32_t width,
                                   int32_t height)
    : m_host(host)
    , m_platform(std::move(platform))
    , m_width(width)
    , m_height(height)
{
    // A platform that cannot initialise is dropped, so that from here on a null m_platform covers
    // both cases and is the one thing the other methods test.
    if (m_platform && !m_platform->initialize(m_drawable))
        m_platform.reset();
    if (m_platform)
        m_drawThroughTarget = m_platform->drawsThroughTarget();
    m_blitPrograms = std::make_unique<BlitProgramHolder>(*this);
    // setProjection divides by both sizes, so a context made without a size waits for
    // updateDrawableSize to set it.
    if (width > 0 && height > 0)
        setProjection();
}

GLDisplayContext::~GLDisplayContext()
{
    // The concrete context's part is gone already: only the base's objects
    // are let go here. The planes it made may outlive it.
    releaseObjects(false);
    if (m_dudud3APlane)
        m_dudud3APlane->displayGone();
    // The list holds plain pointers to planes that others may still use, so each is told before
    // the list is emptied.
    for (GLQueuedVideoPlane* plane : m_madePlanes)
        plane->hostGone();
    m_madePlanes.clear();
    std::fill(std::begin(m_videoPlanes), std::end(m_videoPlanes), nullptr);
    m_targetPool.clear();
    m_target.reset();
    m_blitPrograms.reset();
    // The platform goes last, after the targets and programs that were made on top of it.
    if (m_platform)
        m_platform->release();
}

// Also used to start over: reconfigure releases what an earlier run left. Each step relies on the
// one before, and the first failure ends it with false.
bool GLDisplayContext::initializeGL()
{
    if (!m_platform)
        return false;
    // Set without being applied, because reconfigure applies the configuration just below.
    setAntiAliasLevel(m_host.stageQuality(), false);
    if (m_platform->refreshDescription(m_drawable) & GLDisplayPlatform::kDescriptionFailed)
        return false;
    if (!reconfigure(true, true) || !bindScreenFramebuffer(true, nullptr, true, 0))
        return false;
    // The cached state describes the previous context or none at all, so every part of it is
    // marked to be sent again.
    m_dirty = kDirtyAll;
    // The scissor would limit the clear that follows, so it is turned off first.
    setScissor(nullptr);
    clearBackground();
    updateDrawableSize();
    m_blitPrograms->programs().forgetPrograms();
    reportGpuInformation();
    return restoreResources();
}

// With reselect the configurations are chosen anew; without it the earlier choice is applied
// again. releaseFirst drops the GL objects too, after which the caller has to restore resources.
bool GLDisplayContext::reconfigure(bool reselect, bool releaseFirst)
{
    // Done before the lock is taken here, since releaseObjects takes it for itself.
    if (releaseFirst)
        releaseGL();
    LockScope hold(lock(), kLockReconfigure);
    if (!m_platform || (reselect && !chooseFramebufferConfigs()) || !applyFramebufferConfig())
        return false;
    if (!m_platform->createRenderbuffers()) {
        // A failure that came from a lost context is reported to the host; other failures just
        // return false.
        if (m_platform->takeContextLost())
            reportGpuFailureOnce();
        return false;
    }
    bool retained = false;
    // If the platform cannot tell, the earlier answer stands.
    if (m_platform->retainedBacking(&retained))
        m_retainedBacking = retained;
    return m_platform->makeCurrent();
}

void GLDisplayContext::releaseGL()
{
    releaseObjects(true);
}

// Deletes GL objects where the context can still be made current, and forgets their names in
// either case, so that none is used in a later context. releaseGL passes true to drop the chosen
// configuration as well; the destructor passes false.
void GLDisplayContext::releaseObjects(bool forgetConfiguration)
{
    if (m_platform) {
        LockScope hold(lock(), kLockReconfigure);
        const bool current = m_platform->makeCurrent();
        if (m_blitPrograms->programs().holdsPrograms())
            m_blitPrograms->programs().deleteAll(gl());
        // Without the right context current, these deletions would hit whatever context is, where
        // the same names may belong to other textures.
        if (current) {
            deleteScratchTexture();
            deleteRetiredTextures();
        }
    }
    forgetRetiredTextures();
    m_scratchTexture = 0;
    // The sizes must go with the name: ensureScratchTexture takes a request that fits them as
    // already met and would return the name 0.
    m_scratchWidth = 0;
    m_scratchHeight = 0;
    m_dudud3APresenting = false;
    releaseResources();
    // Framebuffers of a lost context name nothing, or another's objects in
    // the next context: the surfaces, pooled ones included, build anew.
    if (m_platform)
        m_platform->releaseSurfaces();
    if (forgetConfiguration)
        this->forgetConfiguration();
    if (m_platform)
        m_platform->deleteRenderbuffers();
}

// Collects the colour depths last read into m_drawable, the host's depth and stencil wish and the
// kind of engine. The platform's matching rules come last, when the rest is filled in.
FramebufferWants GLDisplayContext::wants()
{
    FramebufferWants wants;
    wants.red = m_drawable.redBits;
    wants.green = m_drawable.greenBits;
    wants.blue = m_drawable.blueBits;
    wants.alpha = m_drawable.alphaBits;
    wants.depthAndStencil = m_host.depthAndStencil();
    wants.engineKind = engineKind();
    if (m_platform)
        m_platform->matchingRules(wants);
    return wants;
}

bool GLDisplayContext::chooseFramebufferConfigs() { return m_choice.choose(*this, wants(), m_drawable); }

// A direct-mode screen is the software's frame blitted pixel for pixel:
// only the gpu mode's drawing is anti-aliased.
bool GLDisplayContext::applyFramebufferConfig()
{
    if (!m_choice.apply(*this, wants()))
        return false;
    const bool gpuDrawn = engineKind() == FramebufferConfigChoice::kGpuEngine;
    if (m_platform && m_choice.surfaceKind() >= 0)
        m_platform->multisampleWindow(gpuDrawn ? m_choice.antiAliasLevel() : 0);
    return true;
}

bool GLDisplayContext::setAntiAliasLevel(int32_t quality, bool apply)
{
    return m_choice.setAntiAliasLevel(*this, quality, apply);
}

std::span<const FramebufferConfig> GLDisplayContext::configurations(int32_t surfaceKind)
{
    if (!m_platform)
        return {};
    return m_platform->configurations(surfaceKind);
}

void GLDisplayContext::releaseTargetObjects()
{
    if (m_target)
        m_target->releaseObjects();
}

// The target is made on first use and kept; later calls only configure it again. Without a
// platform there is none and nothing happens.
void GLDisplayContext::configureTarget(bool directMode, int32_t level, bool depthAndStencil)
{
    if (!m_target && m_platform)
        m_target = m_platform->makeScreenTarget(*this);
    if (m_target)
        m_target->configure(directMode, level, targetsTakeStencil(depthAndStencil));
}

// The gpu mode gets a stencil whether asked or not. The screen's target and the pooled ones both
// use this rule, so they agree.
bool GLDisplayContext::targetsTakeStencil(bool asked) const
{
    return asked || engineKind() == FramebufferConfigChoice::kGpuEngine;
}

bool GLDisplayContext::useConfiguration(int32_t surfaceKind, int32_t index)
{
    return m_platform && m_platform->useConfiguration(surfaceKind, index);
}

void GLDisplayContext::setViewportAndScissor(const coreplayer::SRECT& rect)
{
    setViewport(rect, 1.0f);
    setScissor(&rect);
}

// The host remembers the failure, so repeated errors lead to one report.
void GLDisplayContext::reportGpuFailureOnce()
{
    if (!m_host.gpuFailed())
        m_host.reportGpuFailure();
}

// Asking also refreshes m_drawable. Any change flag calls for a resize, even if width and height
// are what they were.
bool GLDisplayContext::prepareResize(int32_t width, int32_t height)
{
    if (!m_platform)
        return false;
    const uint32_t flags = m_platform->refreshDescription(m_drawable);
    if (flags & GLDisplayPlatform::kDescriptionFailed)
        return false;
    return flags != 0 || DisplayContext::needsResize(width, height);
}

// Rebuilds what the platform says has changed, then takes on the new size. False means no
// platform, no description or a failed reconfiguration, and the stored size is then left as it
// was.
bool GLDisplayContext::resizeDrawable(int32_t width, int32_t height)
{
    if (!m_platform)
        return false;
    const uint32_t flags = m_platform->refreshDescription(m_drawable);
    if (flags & GLDisplayPlatform::kDescriptionFailed)
        return false;
    if (flags != 0) {
        // Three grades of change. The size flag alone gives neither reselect nor rebuild, so the
        // renderbuffers are made again with the same configuration. The configuration flag adds
        // reselect. Any other flag sets both, which releases all GL objects first.
        const bool reselect = (flags & ~GLDisplayPlatform::kSizeChanged) != 0;
        const bool rebuild =
            (flags & ~(GLDisplayPlatform::kSizeChanged | GLDisplayPlatform::kConfigurationChanged)) != 0;
        if (!reconfigure(reselect, rebuild))
            return false;
        // A rebuild has let go of the resources through releaseGL, so they are restored before the
        // host hears of it. The lighter grades kept them.
        if (rebuild) {
            restoreResources();
            m_host.notifyGpuRestored();
        }
    }
    // The size asked for stands until updateDrawableSize replaces it with the platform's own. A
    // zero or negative size skips the binding but still lets the drawable's size be read.
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
        bindScreenFramebuffer(true, nullptr, true, 0);
        m_dirty = kDirtyAll;
        setScissor(nullptr);
    }
    updateDrawableSize();
    return true;
}

void GLDisplayContext::updateDrawableSize()
{
    int32_t width = 0;
    int32_t height = 0;
    if (!m_platform || !m_platform->drawableSize(&width, &height))
        return;
    m_width = width;
    m_height = height;
    // A zero size is stored, but the projection keeps its last values rather than dividing by
    // zero.
    if (width > 0 && height > 0)
        setProjection();
}

void GLDisplayContext::setProjection()
{
    // Scales followed by offsets, from pixels with y downwards to clip space: at 800 by 600, x 200
    // gives 0.0025 * 200 - 1 = -0.5, and y 600 gives -2 + 1 = -1, the bottom.
    m_projection[0] = 2.0f / float(m_width);
    m_projection[1] = -2.0f / float(m_height);
    m_projection[2] = -1.0f;
    m_projection[3] = 1.0f;
}

// Leaves out the GL call when the name is already bound, unless forced or the binding was marked
// stale by invalidateFramebuffer.
void GLDisplayContext::bindFramebuffer(uint32_t name, bool force)
{
    if (name != m_boundFramebuffer || force)
        m_dirty |= kDirtyFramebuffer;
    if (!(m_dirty & kDirtyFramebuffer))
        return;
    m_boundFramebuffer = name;
    gl().glBindFramebuffer(GL_FRAMEBUFFER, name);
    m_dirty &= ~kDirtyFramebuffer;
}

// For when GL's binding may no longer match the cached name: the next bindFramebuffer then reaches
// GL even with the same name. Other names need no mark, since binding them is a change anyway.
void GLDisplayContext::invalidateFramebuffer(uint32_t name)
{
    if (name == m_boundFramebuffer)
        m_dirty |= kDirtyFramebuffer;
}

void GLDisplayContext::setViewport(const coreplayer::SRECT& rect, float scale)
{
    // This bit is left set on purpose: the scissor is scaled by the same factor, and setScissor
    // clears the bit once it has sent the box again.
    if (scale != m_viewportScale)
        m_dirty |= kDirtyViewportScale;
    if (rect.xmin != m_viewport.xmin || rect.xmax != m_viewport.xmax || rect.ymin != m_viewport.ymin ||
        rect.ymax != m_viewport.ymax)
        m_dirty |= kDirtyViewport;
    m_viewportScale = scale;
    m_viewport = rect;
    gl().glViewport(rect.xmin, rect.ymin, rect.xmax - rect.xmin, rect.ymax - rect.ymin);
    m_dirty &= ~kDirtyViewport;
}

void GLDisplayContext::setViewportSize(int32_t width, int32_t height, float scale)
{
    setViewport(coreplayer::SRECT{0, width, 0, height}, scale);
}

// Null turns the scissor off. The rectangle is in unscaled units and is multiplied by the
// viewport's scale on its way to GL, so setViewport belongs before this call.
void GLDisplayContext::setScissor(const coreplayer::SRECT* rect)
{
    const bool changed = rect ? !m_scissorEnabled || rect->xmin != m_scissor.xmin || rect->xmax != m_scissor.xmax ||
                                    rect->ymin != m_scissor.ymin || rect->ymax != m_scissor.ymax
                              : m_scissorEnabled;
    if (changed)
        m_dirty |= kDirtyScissor;
    // An unchanged rectangle still goes to GL when the viewport's scale has changed, since the box
    // sent depends on both.
    if (!(m_dirty & (kDirtyScissor | kDirtyViewportScale)))
        return;
    m_dirty &= ~(kDirtyScissor | kDirtyViewportScale);
    const host::GlApi& gl = this->gl();
    if (!rect) {
        m_scissorEnabled = false;
        m_scissorEmpty = false;
        gl.glDisable(GL_SCISSOR_TEST);
        return;
    }
    m_scissorEmpty = rect->xmin == coreplayer::SRECT::kEmpty;
    m_scissorEnabled = true;
    m_scissor = *rect;
    // Maps a rectangle given for the reference size to the drawable: with a reference width of 400
    // and a drawable of 800, xmin 10 becomes 20. The empty marker is not a coordinate and stays
    // unscaled, and a zero reference would divide by zero.
    if (m_rescaleScissor && !m_scissorEmpty && m_refWidth != 0 && m_refHeight != 0) {
        const double sx = double(m_width) / double(m_refWidth);
        const double sy = double(m_height) / double(m_refHeight);
        m_scissor.xmin = int32_t(std::lround(m_scissor.xmin * sx));
        m_scissor.xmax = int32_t(std::lround(m_scissor.xmax * sx));
        m_scissor.ymin = int32_t(std::lround(m_scissor.ymin * sy));
        m_scissor.ymax = int32_t(std::lround(m_scissor.ymax * sy));
    }
    const float s = m_viewportScale;
    gl.glEnable(GL_SCISSOR_TEST);
    // The extents are taken in 64 bits, since edges far apart could overflow a 32-bit difference
    // before it is scaled.
    gl.glScissor(GLint(s * float(m_scissor.xmin)), GLint(s * float(m_scissor.ymin)),
                 GLsizei(s * float(int64_t(m_scissor.xmax) - m_scissor.xmin)),
                 GLsizei(s * float(int64_t(m_scissor.ymax) - m_scissor.ymin)));
}

// Sends nothing to GL itself: the reference is applied when setScissor next sends a box.
void GLDisplayContext::setScissorReference(int32_t width, int32_t height, bool enabled)
{
    m_refWidth = width;
    m_refHeight = height;
    m_rescaleScissor = enabled;
}

// Binds what the screen is drawn into, the target where one is used and framebuffer 0 otherwise.
// prepareTarget gives the target its size and, if the platform draws through it, its colour
// renderbuffer. Set-up and resizing ask for that; presentFrame does not, as the target is ready by
// then. A null rect means the whole drawable.
bool GLDisplayContext::bindScreenFramebuffer(bool prepareTarget, const coreplayer::SRECT* rect, bool setViewport,
                                             int32_t attachFlag)
{
    if (drawsThroughScreenTarget()) {
        if (prepareTarget) {
            m_target->setSize(m_width, m_height);
            if (m_drawThroughTarget && !m_platform->attachColourRenderbuffer(*m_target, attachFlag))
                return false;
        }
        return m_target->bind(rect, setViewport);
    }
    bindFramebuffer(0, false);
    if (setViewport)
        this->setViewport(rect ? *rect : coreplayer::SRECT{0, m_width, 0, m_height}, 1.0f);
    return true;
}

// GL can hold several errors at once and hands out one per call, so the loop runs until none is
// left. The last one read is returned, 0 if there was none, and running out of memory counts as a
// GPU failure.
uint32_t GLDisplayContext::checkGLErrors()
{
    uint32_t last = 0;
    const host::GlApi& gl = this->gl();
    for (GLenum error = gl.glGetError(); error != GL_NO_ERROR; error = gl.glGetError()) {
        last = error;
        if (error == GL_OUT_OF_MEMORY)
            reportGpuFailureOnce();
    }
    return last;
}

// Throws away errors left by earlier work, so that a later check sees its own. True means there
// were none.
bool GLDisplayContext::drainGLErrors()
{
    bool none = true;
    const host::GlApi& gl = this->gl();
    while (gl.glGetError() != GL_NO_ERROR)
        none = false;
    return none;
}

void GLDisplayContext::clearBackground()
{
    uint32_t colour = m_platform ? m_platform->defaultBackground() : 0xffffff;
    const bool showsThrough = m_host.fullScreenInteractive();
    uint32_t stage = 0;
    if (m_host.stageBackground(&stage) && !showsThrough)
        colour = stage;
    // When the page shows through, colour and alpha are all multiplied by 0, which clears to full
    // transparency. Otherwise alpha is 1, and a stage colour of 0xff8000 gives 1.0, about 0.5 and
    // 0.
    const float k = showsThrough ? 0.0f : 1.0f;
    const host::GlApi& gl = this->gl();
    // glClear obeys the colour mask, so a mask left by earlier drawing would keep some channels
    // from being cleared.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(float(colour >> 16 & 0xff) / 255.0f * k, float(colour >> 8 & 0xff) / 255.0f * k,
                    float(colour & 0xff) / 255.0f * k, k);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

std::unique_ptr<coreplayer::GLTextureTarget> GLDisplayContext::acquireFramebufferTarget(int32_t kind,
                                                                                        int32_t width,
                                                                                        int32_t height)
{
    // The anti-alias level and the stencil rule are read at each request, so the pool is asked for
    // a target that suits the present configuration.
    return m_targetPool.acquire(kind, width, height,
                                GLTargetPool::Settings{m_choice.antiAliasLevel(),
                                                       targetsTakeStencil(m_host.depthAndStencil())});
}

std::unique_ptr<coreplayer::GLTextureTarget> GLDisplayContext::makeFramebufferTarget()
{
    return m_platform ? m_platform->makeTextureTarget(*this) : nullptr;
}

void GLDisplayContext::recycleFramebufferTarget(std::unique_ptr<coreplayer::GLTextureTarget> target)
{
    m_targetPool.recycle(std::move(target));
}

// Returns one shared texture at least as large as asked, or 0 on failure. It grows but does not
// shrink: holding 256 by 64, a request for 100 by 128 makes 256 by 128. Growing replaces the
// texture, so callers must use the name returned and not one from before, and its old contents are
// gone.
uint32_t GLDisplayContext::ensureScratchTexture(int32_t width, int32_t height)
{
    if (width <= m_scratchWidth && height <= m_scratchHeight)
        return m_scratchTexture;
    LockScope hold(lock(), kLockScratchTexture);
    if (!makeCurrent())
        return 0;
    deleteScratchTexture();
    m_scratchWidth = std::max(m_scratchWidth, width);
    m_scratchHeight = std::max(m_scratchHeight, height);
    const host::GlApi& gl = this->gl();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    if (name == 0)
        return 0;
    m_scratchTexture = name;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // No pixels are passed, so the contents are undefined until somebody writes them.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_scratchWidth, m_scratchHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    if (checkGLErrors() != 0) {
        deleteScratchTexture();
        return 0;
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return m_scratchTexture;
}

// The context must be current. The sizes are left alone, because ensureScratchTexture grows from
// them after deleting; releaseObjects clears them itself.
void GLDisplayContext::deleteScratchTexture()
{
    if (m_scratchTexture == 0)
        return;
    const GLuint name = m_scratchTexture;
    gl().glDeleteTextures(1, &name);
    m_scratchTexture = 0;
}

std::unique_ptr<coreplayer::PlatformBitmap> GLDisplayContext::createPlatformBitmap(int32_t width, int32_t height,
                                                                                   uint32_t format, uint32_t flags)
{
    // The base can offer plain memory and nothing else, so a request without CPU access gets null.
    if (!(flags & coreplayer::kSurfaceCpuAddressable))
        return nullptr;
    auto surface = std::make_unique<coreplayer::HeapBitmapSurface>(coreplayer::sharedSurfaceLock(), width, height,
                                                                   format, flags);
    if (!surface->createContext())
        return nullptr;
    return surface;
}

// Prefers a copy read back from the GPU. If the screen cannot be locked or read, the caller gets a
// view made from the screen bitmap, so null means that there is no screen bitmap.
std::unique_ptr<coreplayer::PlatformBitmap> GLDisplayContext::snapshotScreen()
{
    coreplayer::PlatformBitmap* screen = screenBitmap();
    if (!screen)
        return nullptr;
    if (screen->lock(nullptr)) {
        auto copy = readScreen(*screen);
        // Only read: the mapping holds nothing to upload.
        screen->unlock(true);
        if (copy)
            return copy;
    }
    return std::make_unique<coreplayer::PlatformBitmapView>(*screen, nullptr);
}

std::unique_ptr<coreplayer::PlatformBitmap> GLDisplayContext::readScreen(coreplayer::PlatformBitmap& screen)
{
    coreplayer::BitmapGpuDrawing* drawing = screen.gpuDrawing();
    if (!drawing)
        return nullptr;
    const int32_t width = screen.width();
    const int32_t height = screen.height();
    auto copy = createPlatformBitmap(width, height, coreplayer::kPlatformPremultiplied32,
                                     coreplayer::kSurfaceCpuAddressable);
    if (!copy || !copy->lock(nullptr))
        return nullptr;
    uint8_t* rows = copy->getBits();
    int32_t rowBytes = copy->getRowBytes();
    // The read fills rows in one direction, so for a bottom-up screen it starts at the copy's last
    // row and steps backwards: with 4 rows of 100 bytes it starts at byte 300 with a step of -100.
    if (screen.isBottomUp()) {
        rows += int64_t(height - 1) * rowBytes;
        rowBytes = -rowBytes;
    }
    const bool read = drawing->readPixels(rows, rowBytes, 0, 0, width, height);
    // Unlocked before the result is looked at, so a failed read does not leave the copy locked.
    copy->unlock();
    return read ? std::move(copy) : nullptr;
}

coreplayer::GLRendererHost::Capabilities GLDisplayContext::rendererCapabilities()
{
    return m_platform ? m_platform->rendererCapabilities() : Capabilities{};
}

// Unlike LockScope this returns with the lock held, and the caller has to unlock it. The null
// holder makes the next presentFrame reset the GL state, as the work done meanwhile was not its
// own.
void GLDisplayContext::lockGpu(int32_t reason)
{
    lock().lock();
    lock().setReason(reason, nullptr);
}

bool GLDisplayContext::makeCurrent()
{
    return m_platform && m_platform->makeCurrent();
}

// The text has the form "OpenGLES2,renderer,version", where a string GL does not give leaves its
// place empty. If the context cannot be made current, the result is false and the text holds just
// the prefix.
bool GLDisplayContext::describeRenderer(std::string& text)
{
    text = kRendererPrefix;
    LockScope hold(lock(), kLockDescribeRenderer);
    if (!makeCurrent())
        return false;
    const host::GlApi& gl = this->gl();
    if (const char* renderer = glText(gl, GL_RENDERER))
        text += renderer;
    text += ",";
    if (const char* version = glText(gl, GL_VERSION))
        text += version;
    return true;
}

// The context must be current for GL to answer; a value it does not give is reported as "unknown".
void GLDisplayContext::reportGpuInformation()
{
    const host::GlApi& gl = this->gl();
    const struct {
        const char* metric;
        const char* value;
    } metrics[] = {
        {".platform.gpu.kind", "opengles2"},
        {".platform.gpu.vendor", glText(gl, GL_VENDOR)},
        {".platform.gpu.renderer", glText(gl, GL_RENDERER)},
        {".platform.gpu.version", glText(gl, GL_VERSION)},
        {".platform.gpu.shadinglanguageversion", glText(gl, GL_SHADING_LANGUAGE_VERSION)},
    };
    for (const auto& metric : metrics) {
        if (m_host.telemetryActive())
            m_host.reportStringMetric(metric.metric, metric.value ? metric.value : "unknown");
    }
}

BlitProgramSet& GLDisplayContext::blitPrograms()
{
    return m_blitPrograms->programs();
}

// The plane is not owned. A replaced plane is told that its display is gone, and the count
// follows: from 1 it returns to 1 for another plane and falls to 0 for null. Setting the same
// plane again does nothing.
void GLDisplayContext::setDudud3APlane(GLDudud3APlane* plane)
{
    if (plane == m_dudud3APlane)
        return;
    if (m_dudud3APlane) {
        m_dudud3APlane->displayGone();
        --m_dudud3APlaneCount;
    }
    m_dudud3APlane = plane;
    if (plane)
        ++m_dudud3APlaneCount;
}

coreplayer::Dudud3ALayer* GLDisplayContext::dudud3ALayer(int32_t index)
{
    return index == 0 ? m_dudud3APlane : nullptr;
}

// The path of one frame: resolve the target if there is one, repair the GL state if needed, let
// the concrete context draw, then swap. A hidden drawable, a 3D layer that is presenting or a
// failed binding ends it with nothing shown.
void GLDisplayContext::presentFrame()
{
    if (!m_drawable.visible)
        return;
    // Opened before the lock is taken, so the time spent waiting for the lock counts towards the
    // frame.
    TVgc::TelemetrySpan frame(".rend.screen", m_host.playerTelemetry(), 0, kFrameSpanFlag);
    if (m_dudud3APresenting)
        return;
    // Names this context as holder, which the next present looks for. Work of its own under
    // another reason, such as growing the scratch texture, also leads to a reset there.
    LockScope hold(lock(), kLockPresent, this);
    if (!makeCurrent() || !bindScreenFramebuffer(false, nullptr, true, 0) ||
        (drawsThroughScreenTarget() && !m_target->resolveToDrawable()))
        return;
    // Somebody else drew with the context since this context's last present.
    if (hold.previousReason() != kLockPresent || hold.previousHolder() != this)
        resetGLState();
    beforeSwap();
    drawBeforeSwap();
    // The result is dropped and the frame is shown regardless; the call matters for emptying the
    // error queue and reporting a lack of memory.
    checkGLErrors();
    TVgc::TelemetrySpan swap(".rend.gl.swap", m_host.playerTelemetry());
    m_platform->present();
}

// Brings GL to a known state without asking what the last user left. It is too costly to run for
// each frame, so presentFrame calls it just when the lock shows other work in between.
void GLDisplayContext::resetGLState()
{
    const host::GlApi& gl = this->gl();
    // The direct mode samples its back buffer texel for texel and never
    // uses more than three units.
    const bool direct = engineKind() == 1;
    const int32_t units = direct ? kDirectTextureUnits : kTextureUnits;
    const GLint magnify = direct ? GL_NEAREST : GL_LINEAR;
    const GLint minify = direct ? GL_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    for (int32_t unit = 0; unit < units; ++unit) {
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    }
    gl.glUseProgram(0);
    gl.glDisable(GL_BLEND);
    gl.glCullFace(GL_BACK);
    gl.glDisable(GL_CULL_FACE);
    gl.glDepthFunc(GL_LESS);
    gl.glDepthMask(GL_FALSE);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glStencilMask(0xffffffff);
    gl.glDisable(GL_STENCIL_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    // The loop leaves the last unit active, and later texture calls would otherwise go to that
    // one.
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // While a buffer is bound, GL reads vertex and index pointers as offsets into it, so a
    // leftover binding would make drawing from plain memory read the wrong data.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLint attributes = 0;
    gl.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    // An attribute array left enabled would be fetched by the next draw from a pointer that may no
    // longer be valid.
    for (GLint index = 0; index < attributes; ++index)
        gl.glDisableVertexAttribArray(GLuint(index));
}

// Colour is cleared in any case, depth and stencil on request. The masks, the depth test and its
// function stay as set here, so the caller must set what its own drawing needs afterwards.
void GLDisplayContext::clearBuffers(bool clearDepth, bool clearStencil, int32_t stencilValue, float red, float green,
                                    float blue, float alpha, float depthValue)
{
    const host::GlApi& gl = this->gl();
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(red, green, blue, alpha);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (clearDepth) {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_ALWAYS);
        // glClear writes depth only where the depth mask allows it, and resetGLState leaves that
        // mask off.
        gl.glDepthMask(GL_TRUE);
        gl.glClearDepthf(depthValue);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil) {
        // The stencil clear is limited by the stencil mask, so the low eight bits are opened
        // first.
        gl.glStencilMask(0xff);
        gl.glClearStencil(stencilValue);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    gl.glClear(mask);
}

// Draws the plane's current picture, from its frame source if it has one and else from its own
// texture. The result tells drawPlanes whether the stage must be blended over the plane.
bool GLDisplayContext::drawVideoTexture(BlitPlane& plane)
{
    BlitFrameSource* source = plane.frameSource(m_projection);
    plane.clearChanged();
    BlitTexture* texture = nullptr;
    if (source) {
        // Negative is a failure. Zero leaves nothing more to draw here yet still counts as drawn,
        // so the stage is blended. A positive value means that frameTexture is ready to be
        // sampled.
        const int32_t prepared = source->prepareFrame(plane.rect(), plane.colourMatrix(), plane.lumaOffset());
        if (prepared < 0)
            return false;
        if (prepared == 0)
            return true;
        texture = source->frameTexture();
    } else {
        texture = plane.texture();
    }
    if (!texture)
        return false;
    const int32_t type = texture->programType();
    float inverseWidth = 0;
    float inverseHeight = 0;
    texture->inverseSize(&inverseWidth, &inverseHeight);
    texture->bind(0);
    const coreplayer::SRECT r = plane.rect();
    const BlitTexelEdges edges = plane.texelEdges();
    // The edges are in texels and GL wants fractions of the texture: in a texture 640 wide, a
    // right edge of 320 becomes 0.5.
    const float left = inverseWidth * edges.left;
    const float right = inverseWidth * edges.right;
    const float top = inverseHeight * edges.top;
    const float bottom = inverseHeight * edges.bottom;
    const float quad[16] = {float(r.xmin), float(r.ymin), left,  top,    float(r.xmax), float(r.ymin), right, top,
                            float(r.xmin), float(r.ymax), left,  bottom, float(r.xmax), float(r.ymax), right, bottom};
    // Drawn without blending, as the plane is the lowest layer; the colour matrix and luma offset
    // are the ones prepareFrame may just have set.
    blitPrograms().drawQuad(gl(), m_projection, quad, &plane.colourMatrix(), 0, type, plane.lumaOffset());
    texture->unbind();
    // The frame goes back after the draw that samples it, not before.
    plane.handBackFrame();
    return true;
}

// The list keeps a plain pointer and does not own the plane. videoPlaneGoing must take it out when
// the plane goes, or the destructor would call a dead object.
coreplayer::IVideoPlane* GLDisplayContext::createVideoPlane()
{
    auto* plane = new GLQueuedVideoPlane(*this, m_host.videoPlaneOwner(), this);
    m_madePlanes.push_back(plane);
    return plane;
}

// Null without the video texture flag, for a size that is not positive, or if the first frame
// cannot be prepared. Otherwise the caller takes over the texture.
coreplayer::VideoSurface* GLDisplayContext::createVideoTexture(int32_t width, int32_t height, uint32_t flags)
{
    if (!(flags & kVideoTextureFlag) || width <= 0 || height <= 0)
        return nullptr;
    auto texture = std::make_unique<VideoFrameTexture>(*this, this, flags);
    texture->setFrameSize(width, height);
    if (!texture->prepareVideoFrame())
        return nullptr;
    return texture.release();
}

// Puts a plane into a slot and returns 1, provided this context made it. A null or foreign plane
// empties the slot and returns 0; an index out of range returns 0 and changes nothing.
int32_t GLDisplayContext::setVideoPlane(coreplayer::IVideoPlane* plane, int32_t index)
{
    if (index < 0 || index >= kVideoPlaneSlots)
        return 0;
    GLQueuedVideoPlane* ours = nullptr;
    for (GLQueuedVideoPlane* made : m_madePlanes) {
        // Searching the list finds our own type for the interface pointer without casting a plane
        // that may be of another kind.
        if (static_cast<coreplayer::IVideoPlane*>(made) == plane)
            ours = made;
    }
    m_videoPlanes[index] = ours;
    return ours ? 1 : 0;
}

// Takes the plane out of the list and out of every slot that shows it, since one plane may have
// been set at several indices.
void GLDisplayContext::videoPlaneGoing(const GLVideoPlane& plane)
{
    std::erase_if(m_madePlanes, [&](GLQueuedVideoPlane* made) { return made == &plane; });
    for (GLQueuedVideoPlane*& shown : m_videoPlanes) {
        if (shown == &plane)
            shown = nullptr;
    }
}

bool GLDisplayContext::videoPlanesChanged()
{
    return videoPlane() && videoPlane()->changed();
}

// Queues names for deletion, so the caller needs neither the context nor the GPU lock. The names
// are deleted when the planes are next drawn, or on release if the context can be made current.
void GLDisplayContext::retireTextures(std::vector<GLuint> names)
{
    const std::lock_guard<std::mutex> held(m_retiredLock);
    m_retiredTextures.insert(m_retiredTextures.end(), names.begin(), names.end());
}

void GLDisplayContext::deleteRetiredTextures()
{
    std::vector<GLuint> names;
    {
        const std::lock_guard<std::mutex> held(m_retiredLock);
        // Swapped out under the lock and deleted after it is let go, so a thread retiring textures
        // does not wait for GL.
        names.swap(m_retiredTextures);
    }
    if (!names.empty())
        gl().glDeleteTextures(GLsizei(names.size()), names.data());
}

// Drops the names without a GL call. After a release with the context current the queue was
// emptied just before; without it the names can no longer be deleted from here.
void GLDisplayContext::forgetRetiredTextures()
{
    const std::lock_guard<std::mutex> held(m_retiredLock);
    m_retiredTextures.clear();
}

// Must run with the context current, as it also deletes the retired textures. True means that
// something lies below the stage, which must then be blended: a live 3D layer gives true even when
// the video plane is hidden.
bool GLDisplayContext::drawPlanes()
{
    deleteRetiredTextures();
    // A 3D layer lies below the stage and presents itself: the stage is
    // blended over it.
    const bool below3D = m_dudud3APlane && !m_dudud3APlane->disposed();
    // A plane without content or out of sight is not drawn.
    GLQueuedVideoPlane* plane = videoPlane();
    if (!plane || !plane->visible())
        return below3D;
    const bool drawn = drawVideoTexture(*plane);
    // The queue is drawn even if the plane's own picture failed, and after it, so that it lies on
    // top.
    plane->drawQueue(coreplayer::SPOINT{}, blitPrograms(), m_projection);
    return drawn || below3D;
}

void GLDisplayContext::setVideoViewport(int32_t width, int32_t height)
{
    setViewport(coreplayer::SRECT{0, width, 0, height}, 1);
}

} // namespace vyr
