/*
 * Runs the phone's window surface on a shared EAGL context: a colour renderbuffer takes its
 * storage from the stage layer, and optional multisampled buffers are resolved into it at each
 * present. Setup fetches context and layer and flags storage as needed; creating the window
 * framebuffer acts on that flag, attaching hands the right renderbuffer to the screen target, and
 * present shows the frame. Changes of pixel format or sample count mostly just set flags that
 * later calls act on, so the order setup, create, attach, draw, present matters. GL work here
 * assumes that the context is current.
 */
#include "platform/ios/gl/EAGLPlatform.h"

#include <cstring>

#include "host/eagl/AppleMultisample.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/gl/GLWindowTarget.h"

namespace vyr {

namespace {

// Bit code of these masks: the codes with retained backing, and those of
// 16-bit colour.
constexpr uint32_t kRetainedCodes = 0xCCE38E38u;
// Codes 28 to 31 are absent although their table rows have 5-6-5 channels: those rows count 32
// bits per pixel, and the layer gets RGBA8 for them.
constexpr uint32_t kRgb565Codes = 0x00FC0FC0u;

// The range test must come first, because shifting a 32-bit value by a negative count or by 32 and
// more is undefined. For code 4 the retained mask shifted right by 4 ends in a set bit, so the
// code is retained; code -1, the value before any choice, is in neither mask.
bool codeIn(uint32_t mask, int32_t code) { return code >= 0 && code < 32 && (mask >> code & 1u) != 0; }

// Keeps the renderbuffer binding of the context across a sequence of work.
class RenderbufferBindingScope {
public:
    explicit RenderbufferBindingScope(const host::GlApi& gl) : m_gl(gl)
    {
        m_gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_bound);
    }
    // Restores the renderbuffer binding alone; framebuffer bindings changed within the scope stay
    // changed.
    ~RenderbufferBindingScope() { m_gl.glBindRenderbuffer(GL_RENDERBUFFER, GLuint(m_bound)); }
    RenderbufferBindingScope(const RenderbufferBindingScope&) = delete;
    RenderbufferBindingScope& operator=(const RenderbufferBindingScope&) = delete;

private:
    const host::GlApi& m_gl;
    GLint m_bound = 0;
};

// An optional function called through the table of the current context, so
// that a table put in the context's place later is the one called.
template <auto Entry, typename... Args>
void currentGl(Args... args)
{
    host::EaglContext* context = host::EaglContext::current();
    if (!context)
        return;
    // An entry the current table lacks is skipped silently, as is a call with no current context.
    if (auto function = context->gl().*Entry)
        function(args...);
}

} // namespace

EAGLPlatform::EAGLPlatform(coreplayer::CorePlayer* player, EAGLSurfaceSource& source)
    : GLPlatform(player)
    , m_source(source)
{
}

EAGLPlatform::~EAGLPlatform()
{
    // Deleting names acts on whichever context is current, so this one is made current first; with
    // a lost context, or one that cannot be made current, the names are left alone.
    if (m_context && !m_context->lost() && makeCurrent())
        destroyWindowFramebuffer();
}

std::span<const FramebufferConfig> EAGLPlatform::pixelFormatTable() { return screenFramebufferConfigs(); }

host::EaglLayer::DrawableProperties EAGLPlatform::drawablePropertiesOf(int32_t code)
{
    host::EaglLayer::DrawableProperties properties;
    properties.retainedBacking = codeIn(kRetainedCodes, code);
    properties.colorFormat =
        codeIn(kRgb565Codes, code) ? host::EaglLayer::ColorFormat::kRGB565 : host::EaglLayer::ColorFormat::kRGBA8;
    return properties;
}

bool EAGLPlatform::initialize(coreplayer::GLDrawableConfig& description)
{
    return GLPlatform::initialize(description);
}

void EAGLPlatform::release()
{
    if (m_context && makeCurrent())
        destroyWindowFramebuffer();
}

bool EAGLPlatform::releasePlatform()
{
    release();
    return false;
}

uint32_t EAGLPlatform::refreshDescription(coreplayer::GLDrawableConfig& description)
{
    // The check runs before the copy, so the caller receives the drawable as it stands after the
    // check.
    const uint32_t flags = checkDrawableChange();
    description = drawable();
    return flags;
}

bool EAGLPlatform::takeContextLost() { return GLPlatform::takeContextLost(); }

bool EAGLPlatform::makeCurrent()
{
    // The error detail is dropped; callers learn only whether the context is current now. Without
    // a context the answer is false.
    host::GraphicsError error;
    return m_context && host::EaglContext::setCurrent(m_context.get(), &error);
}

// Needs a context: callers that can run before setup or after its failure test m_context first.
const host::GlApi& EAGLPlatform::gl() { return m_context->gl(); }

bool EAGLPlatform::setupContext()
{
    m_context = m_source.eaglContext();
    m_layer = m_source.stageLayer();
    if (!m_context || !m_layer || !makeCurrent())
        return false;
    m_layer->setOpaque(true);
    // No storage is allocated here; the flag makes the next createWindowFramebuffer ask the layer
    // for it.
    m_needsStorage = true;
    return true;
}

bool EAGLPlatform::applyPlatformCapabilities()
{
    Capabilities& c = capabilities();
    c.maxAntialiasLevel = 2;
    c.multisampleAllowed = {false, true};
    c.coverageAllowed = {false, false};
    c.supersampleEmptyLevels = false;
    c.prefer16BitColour = false;
    c.targetsAsTextures = true;
    c.exactColourBits = false;
    c.exactAlphaBits = false;
    // The string queries need a current context, which setupContext provides. The renderer string
    // may be null, hence the test before it is searched.
    const char* renderer = reinterpret_cast<const char*>(gl().glGetString(GL_RENDERER));
    const bool limitedNpot = findExtension(reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS)),
                                           "texture_2D_limited_npot")
        == kApple;
    const bool oldRenderer =
        renderer && (std::strstr(renderer, "PowerVR") != nullptr || std::strstr(renderer, "Apple Software") != nullptr);
    // All three conditions must hold. A version 2 context is never restricted, whatever its
    // renderer, and a version 1 context on a PowerVR renderer is restricted only when the APPLE
    // limited extension is absent.
    c.powerOfTwoRequired = majorVersion() <= 1 && !limitedNpot && oldRenderer;
    c.packedDepthStencil = true;
    c.depthFromDrawable = false;
    c.bgraUpload = false;
    const int32_t discard = extensions().discard;
    c.discardAfterPresent = discard == kExt || discard == kCore;
    c.projectiveTexturing = host::DeviceProfile::current().systemVersionNumber() < 6;
    return true;
}

coreplayer::GLPlatform::Proc EAGLPlatform::lookupEntryPoint(const char* name)
{
    // Whether an entry is offered is judged from this context's table at lookup, while the
    // currentGl wrappers fetch the function again from the context current at each call.
    const host::GlApi& table = gl();
    // The APPLE forms are the host's, made of the core entries they need.
    const struct {
        const char* name;
        bool offered;
        Proc wrapper;
    } known[] = {
        {"glRenderbufferStorageMultisampleAPPLE", table.glRenderbufferStorageMultisample != nullptr,
         reinterpret_cast<Proc>(&host::AppleMultisample::renderbufferStorage)},
        {"glResolveMultisampleFramebufferAPPLE", table.glBlitFramebuffer != nullptr,
         reinterpret_cast<Proc>(&host::AppleMultisample::resolveFramebuffer)},
        {"glDiscardFramebufferEXT", table.glDiscardFramebufferEXT != nullptr,
         reinterpret_cast<Proc>(&currentGl<&host::GlApi::glDiscardFramebufferEXT, GLenum, GLsizei, const GLenum*>)},
        {"glRenderbufferStorageMultisample", table.glRenderbufferStorageMultisample != nullptr,
         reinterpret_cast<Proc>(
             &currentGl<&host::GlApi::glRenderbufferStorageMultisample, GLenum, GLsizei, GLenum, GLsizei, GLsizei>)},
        {"glInvalidateFramebuffer", table.glInvalidateFramebuffer != nullptr,
         reinterpret_cast<Proc>(&currentGl<&host::GlApi::glInvalidateFramebuffer, GLenum, GLsizei, const GLenum*>)},
        {"glBlitFramebuffer", table.glBlitFramebuffer != nullptr,
         reinterpret_cast<Proc>(&currentGl<&host::GlApi::glBlitFramebuffer, GLint, GLint, GLint, GLint, GLint, GLint,
                                           GLint, GLint, GLbitfield, GLenum>)},
    };
    for (const auto& entry : known) {
        // Whole names are compared, so the APPLE storage name is not mistaken for the core name it
        // begins with. A known name that is not offered gives null, just like an unknown one.
        if (std::strcmp(entry.name, name) == 0)
            return entry.offered ? entry.wrapper : nullptr;
    }
    return nullptr;
}

void EAGLPlatform::setDrawableProperties(int32_t drawable, int32_t code)
{
    // The low bit picks the slot, so any number maps to 0 or 1. Both drawables share the one
    // layer: the properties set last are the ones it has.
    m_codes[size_t(drawable & 1)] = code;
    if (m_layer)
        m_layer->setDrawableProperties(drawablePropertiesOf(code));
    // Storage allocated earlier was made under the former properties, so the next
    // createWindowFramebuffer must allocate again.
    m_needsStorage = true;
}

std::span<const FramebufferConfig> EAGLPlatform::configurations(int32_t) { return pixelFormatTable(); }

bool EAGLPlatform::useConfiguration(int32_t surfaceKind, int32_t code)
{
    // Kind 1 is drawable 1 and every other kind is drawable 0. The code is accepted without a
    // check; one outside 0 to 31 yields RGBA8 without retained backing.
    setDrawableProperties(surfaceKind == 1 ? 1 : 0, code);
    return true;
}

// A level the window row holds only as a copy of the level below is not
// served, nor one whose multisampled drawing the window target would resolve
// into a default framebuffer: only the APPLE resolve keeps the window's
// framebuffer; this host multisamples the window itself (multisampleWindow).
bool EAGLPlatform::targetSupportsLevel(int32_t level)
{
    if (level <= 0)
        return true;
    return level <= capabilities().maxAntialiasLevel && antialiasEntry(level, kWindowRow).level == level
        && extensions().framebufferMultisample == kApple;
}

void EAGLPlatform::matchingRules(FramebufferWants& wants)
{
    wants.exactColour = capabilities().exactColourBits;
    wants.exactAlpha = capabilities().exactAlphaBits;
    wants.coverageAllowed = capabilities().coverageAllowed[kWindowRow];
    // Retained backing only for a drawable the GPU renders.
    wants.retainedAllowed = drawable().depthWanted;
}

std::unique_ptr<GLScreenTarget> EAGLPlatform::makeScreenTarget(coreplayer::GLStateCache& state)
{
    return std::make_unique<GLWindowTarget>(*this, state);
}

std::unique_ptr<coreplayer::GLTextureTarget> EAGLPlatform::makeTextureTarget(coreplayer::GLStateCache& state)
{
    return std::make_unique<coreplayer::GLRenderSurface>(*this, state);
}

bool EAGLPlatform::pendingError()
{
    bool pending = false;
    // GL can hold several error flags, so reading goes on until none is left; otherwise an old
    // error would be blamed on the next step checked. The answer therefore also covers errors
    // raised before the caller's own last call.
    while (gl().glGetError() != GL_NO_ERROR)
        pending = true;
    return pending;
}

bool EAGLPlatform::framebufferComplete()
{
    return gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void EAGLPlatform::createMultisampleNames()
{
    const host::GlApi& gl = this->gl();
    // Only names are made here; makeMultisampleBuffers gives them storage. All four are created
    // together, which lets other code test the multisampled framebuffer's name for the whole set.
    gl.glGenFramebuffers(1, &m_resolveFramebuffer);
    gl.glGenFramebuffers(1, &m_multisampleFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_multisampleFramebuffer);
    gl.glGenRenderbuffers(1, &m_multisampleColour);
    gl.glGenRenderbuffers(1, &m_multisampleDepthStencil);
}

bool EAGLPlatform::createWindowFramebuffer()
{
    if (!m_context || !m_layer)
        return false;
    const host::GlApi& gl = this->gl();
    // Names are made once and kept even if the sample count later returns to 0;
    // destroyWindowFramebuffer frees them.
    if (m_samples > 0 && m_multisampleFramebuffer == 0)
        createMultisampleNames();
    if (m_colourRenderbuffer == 0) {
        gl.glGenRenderbuffers(1, &m_colourRenderbuffer);
        if (pendingError())
            return false;
    }
    if (m_needsStorage) {
        m_needsStorage = false;
        if (!giveStorage())
            return false;
        // Remembered for attachWindowTarget, which must attach again after new storage even when
        // its caller does not force it.
        m_storageChanged = true;
        // Comes after giveStorage because the multisampled buffers copy the size of the window's
        // renderbuffer.
        if (m_samples > 0 && !makeMultisampleBuffers())
            return false;
    }
    clearChangeFlags();
    return true;
}

bool EAGLPlatform::giveStorage()
{
    RenderbufferBindingScope keep(gl());
    gl().glBindRenderbuffer(GL_RENDERBUFFER, m_colourRenderbuffer);
    host::GraphicsError error;
    if (m_context->renderbufferStorage(GL_RENDERBUFFER, *m_layer, &error))
        return true;
    // A lost context is recorded apart from a plain refusal by the layer; both return false.
    if (m_context->lost())
        markContextLost();
    return false;
}

bool EAGLPlatform::makeMultisampleBuffers()
{
    const EntryPoints& entries = entryPoints();
    // The size is kept in members because the resolve blit later uses the same rectangle.
    if (!entries.storageMultisample || !windowRenderbufferSize(&m_renderbufferWidth, &m_renderbufferHeight))
        return false;
    const host::GlApi& gl = this->gl();
    RenderbufferBindingScope keep(gl);
    // This binding is left in place on return; only the renderbuffer binding is restored.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_multisampleFramebuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_multisampleColour);
    entries.storageMultisample(GL_RENDERBUFFER, m_samples, GL_RGBA8_OES, m_renderbufferWidth, m_renderbufferHeight);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_multisampleColour);
    // Colour is checked alone first, so a failure here is not one of depth and stencil. Without
    // packed depth and stencil the colour buffer is all the framebuffer gets.
    if (!framebufferComplete())
        return false;
    if (!capabilities().packedDepthStencil)
        return true;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_multisampleDepthStencil);
    entries.storageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH24_STENCIL8_OES, m_renderbufferWidth,
                               m_renderbufferHeight);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                 m_multisampleDepthStencil);
    return framebufferComplete();
}

void EAGLPlatform::destroyWindowFramebuffer()
{
    if (!m_context)
        return;
    const host::GlApi& gl = this->gl();
    if (m_multisampleFramebuffer != 0) {
        const GLuint renderbuffers[] = {m_multisampleColour, m_multisampleDepthStencil};
        gl.glDeleteRenderbuffers(2, renderbuffers);
        gl.glDeleteFramebuffers(1, &m_multisampleFramebuffer);
        gl.glDeleteFramebuffers(1, &m_resolveFramebuffer);
        // Zeroed names make a second call harmless and let createWindowFramebuffer build
        // everything anew.
        m_multisampleColour = m_multisampleDepthStencil = m_multisampleFramebuffer = m_resolveFramebuffer = 0;
    }
    if (m_colourRenderbuffer != 0) {
        gl.glDeleteRenderbuffers(1, &m_colourRenderbuffer);
        m_colourRenderbuffer = 0;
        // A renderbuffer generated later starts without storage, so it has to be requested from
        // the layer again.
        m_needsStorage = true;
    }
}

bool EAGLPlatform::attachColourRenderbuffer(GLScreenTarget& target, int32_t flag)
{
    return attachWindowTarget(target, flag != 0);
}

bool EAGLPlatform::attachWindowTarget(GLScreenTarget& target, bool force)
{
    // The target is not owned; it is remembered so that applyPendingResize can attach it to the
    // new buffers.
    m_windowTarget = &target;
    const bool storageChanged = m_storageChanged;
    // The change is consumed by this one attach; a later unforced call passes false until storage
    // is given again.
    m_storageChanged = false;
    const uint32_t renderbuffer = m_samples > 0 ? m_multisampleColour : m_colourRenderbuffer;
    return target.attachWindowRenderbuffer(renderbuffer, force || storageChanged);
}

void EAGLPlatform::requestResize(int32_t samples)
{
    m_resizePending = true;
    m_pendingSamples = samples;
}

void EAGLPlatform::multisampleWindow(int32_t level)
{
    // Samples are nonzero only for a level above 0 that the screen target cannot serve itself;
    // otherwise the target does the multisampling and the window stays single-sampled.
    const int32_t samples =
        level > 0 && !targetSupportsLevel(level) ? antialiasEntry(level, kWindowRow).colourSamples : 0;
    // Compared with the count that will hold after any pending change. With 0 samples now and 2
    // pending, a request for 0 differs from 2 and replaces the pending count, while a repeated
    // request for 2 does nothing.
    if (samples == (m_resizePending ? m_pendingSamples : m_samples))
        return;
    if (m_colourRenderbuffer != 0) {
        requestResize(samples);
        return;
    }
    m_resizePending = false;
    m_samples = samples;
    setAntialiasSamples(0, kWindowRow, samples);
}

bool EAGLPlatform::windowRenderbufferSize(int32_t* width, int32_t* height)
{
    // On false the caller's width and height are left untouched.
    if (m_colourRenderbuffer == 0 || !m_context)
        return false;
    const host::GlApi& gl = this->gl();
    RenderbufferBindingScope keep(gl);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_colourRenderbuffer);
    gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, width);
    gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, height);
    return true;
}

bool EAGLPlatform::drawableSize(int32_t* width, int32_t* height) { return windowRenderbufferSize(width, height); }

// The multisampled framebuffer is cleared after each present: a window
// drawn through it keeps nothing of its last frame, whatever its layer
// keeps.
bool EAGLPlatform::retainedBacking(bool* retained)
{
    if (!m_layer)
        return false;
    // Answers for the state after a pending resize: with 2 samples now and 0 pending, the layer's
    // own setting already counts.
    const bool multisampled = m_resizePending ? m_pendingSamples > 0 : m_samples > 0;
    *retained = m_layer->drawableProperties().retainedBacking && !multisampled;
    return true;
}

// A version query that fails, or answers below 3, takes the resolve entry;
// a driver that offers none takes the blit when it has one.
void EAGLPlatform::resolveMultisampling()
{
    const host::GlApi& gl = this->gl();
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFramebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colourRenderbuffer);
    // GL_FRAMEBUFFER binds both the draw and the read side, so the clear reaches the window's
    // renderbuffer, and the read side must then be bound to the multisampled framebuffer again.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFramebuffer);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_multisampleFramebuffer);
    gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_multisampleColour);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFramebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_multisampleFramebuffer);
    GLint major = 0;
    gl.glGetIntegerv(GL_MAJOR_VERSION, &major);
    // A context before version 3 rejects this query, leaving major at 0 and an error set.
    // pendingError stands first so that the error is always drained, whatever major holds.
    const bool older = pendingError() || major < 3;
    // Version 3 and later goes straight to the blit. Older contexts try the resolve entry and fall
    // back to the blit only if it answers false.
    if (!(older && resolveMultisample()) && entryPoints().blit)
        entryPoints().blit(0, 0, m_renderbufferWidth, m_renderbufferHeight, 0, 0, m_renderbufferWidth,
                           m_renderbufferHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Leaves the framebuffer that holds the window's renderbuffer bound, so the discard in present
    // applies to it and not to the multisampled one.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFramebuffer);
}

bool EAGLPlatform::present()
{
    if (!m_context || m_colourRenderbuffer == 0)
        return false;
    const host::GlApi& gl = this->gl();
    bool presented = false;
    {
        RenderbufferBindingScope keep(gl);
        // While a resize is pending, both the resolve and the clear after the present are skipped,
        // and the window's renderbuffer is shown as it stands.
        const bool multisampled = m_samples > 0 && !m_resizePending;
        if (multisampled)
            resolveMultisampling();
        // Presenting shows the renderbuffer bound at this point, so this must follow the resolve,
        // which may have used other bindings.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_colourRenderbuffer);
        if (capabilities().discardAfterPresent) {
            // Despite the flag's name, the discard is issued before the present. Colour is not
            // listed, since it is about to be shown.
            const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            discardAttachments(GL_FRAMEBUFFER, 2, attachments);
            // A discard only hints: what it refuses is no failure of the
            // present.
            pendingError();
        }
        host::GraphicsError error;
        presented = m_context->presentRenderbuffer(GL_RENDERBUFFER, &error);
        if (presented && multisampled) {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, m_multisampleFramebuffer);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    // Runs after the scope has restored the caller's renderbuffer binding. If the present fails,
    // the resize stays pending for the next one.
    if (presented && m_resizePending)
        applyPendingResize();
    return presented;
}

void EAGLPlatform::applyPendingResize()
{
    // The count must change before createWindowFramebuffer, which reads it to decide whether to
    // build multisampled buffers. Going from 0 to 2 makes the names, renews the window's storage
    // and then allocates the 2-sample buffers.
    m_samples = m_pendingSamples;
    m_needsStorage = true;
    createWindowFramebuffer();
    setAntialiasSamples(0, kWindowRow, m_samples);
    m_resizePending = false;
    if (!m_windowTarget)
        return;
    m_windowTarget->setResolveToDefault(true);
    // Forced, because the renderbuffer to draw into may now be a different one: multisampled
    // colour for a count above 0, otherwise the window's.
    attachWindowTarget(*m_windowTarget, true);
}

} // namespace vyr
