/*
 * Manages an off-screen or window render target in OpenGL ES: the framebuffers, renderbuffers and
 * textures drawn into, and the steps that resolve them into a final texture or the window. Setters
 * record what is wanted and raise m_dirty; realise() then turns that into a Plan, sizes it, makes
 * or reuses the GL objects and attaches them. A frame goes through bindForDrawing(), the caller's
 * drawing and resolve(), after which bindTexture() offers the result for sampling. Much of the
 * work calls GL directly, past the shared GLStateCache, so the cache is marked dirty around it.
 */
#include "player/gpu/GLRenderSurface.h"

#include <algorithm>

#include "host/eagl/GlProgramLink.h"
#include "player/gpu/GLPlatform.h"
#include "player/gpu/GLStateCache.h"

namespace coreplayer {

namespace {

// Sides are rounded up to a multiple of this when no window renderbuffer dictates the size, so
// that nearby sizes share one allocation: 97 to 128 all give 128.
constexpr int32_t kTextureRounding = 32;

// Positions arrive as fractions of the target, 0 to 1, and are mapped to clip space: 0 becomes -1,
// 0.5 becomes 0 and 1 becomes 1.
const char* const kQuadVertexSource = "attribute vec2 posAttr;\n"
                                      "attribute vec2 texAttr;\n"
                                      "varying vec2   texVary;\n"
                                      "void main() {\n"
                                      "  gl_Position.xy = 2.0*posAttr - 1.0;\n"
                                      "  gl_Position.zw = vec2(0.0, 1.0);\n"
                                      "  texVary = texAttr;\n"
                                      "}\n";
const char* const kQuadFragmentSource = "precision mediump float;\n"
                                        "varying vec2      texVary;\n"
                                        "uniform sampler2D img;\n"
                                        "void main() {\n"
                                        "  gl_FragColor = texture2D(img, texVary);\n"
                                        "}\n";

// The sum is taken in 64 bits so that a value near the int32_t limit does not overflow before the
// division. For 100 and 32: 131 / 32 is 4, times 32 is 128.
int32_t roundUp(int32_t value, int32_t step) { return int32_t((int64_t(value) + step - 1) / step * step); }

// 600 gives 1024 and 512 stays 512. Zero and negative values give 1, and the result stops at 1 <<
// 30, since one more shift would overflow.
int32_t powerOfTwoAtLeast(int32_t value)
{
    int32_t power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// A power of two has a single bit set, so clearing the lowest one leaves zero: 512 & 511 is 0,
// while 600 & 599 is 592.
bool isPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// GL can hold several error flags and hands back one per call, hence the loop. Callers run it
// before an operation to drop stale errors and again after it, so that a false result belongs to
// that operation.
bool drainErrors(const host::GlApi& gl)
{
    bool none = true;
    while (gl.glGetError() != GL_NO_ERROR)
        none = false;
    return none;
}

} // namespace

// What a realisation builds: which framebuffers render into what, the
// buffers beside them and the resolve steps between them.
struct GLRenderSurface::Plan {
    // Sample counts and supersampling chosen for the level; the rest of the plan follows from them
    // and from what the platform supports.
    GLSampleConfig entry;
    // Existing buffers are kept only if their size matches exactly; otherwise a larger one will
    // do.
    bool exact = false;
    bool supersampled = false;
    // Framebuffer 0 is the one drawn into and is part of every plan; each further one is the
    // target of a resolve step.
    int32_t framebuffers = 1;
    // Counts the wrapped object too, if there is one, as the highest index.
    int32_t textures = 0;
    // The texture each framebuffer renders into; -1 a renderbuffer or the
    // window's.
    std::array<int32_t, kMaxFramebuffers> framebufferTexture{-1, -1, -1};
    bool colourRenderbuffer = false;
    bool depthAndStencil = false;
    // One renderbuffer serves both depth and stencil instead of one for each.
    bool packed = false;
    bool coverage = false;
    std::vector<Step> steps;
    // The last step draws into the default framebuffer, not a texture.
    bool endsOnDefault = false;
    // The wrapped object is the last texture; a renderbuffer of the
    // surface's stands for it where colour is no texture.
    bool external = false;
    bool wrappedColour = false;

    // With a wrapped object and two textures only index 0 is made here. Index 1 then equals
    // m_textureCount, which is how textureName() and rendersIntoExternal() recognise the wrapped
    // object.
    int32_t texturesMade() const { return external && textures > 0 ? textures - 1 : textures; }

    // A step into a new framebuffer with a new texture.
    void addStepIntoTexture(int32_t kind, int32_t source, int32_t texture)
    {
        // The current counts are the indices of the new framebuffer and texture, so both are used
        // before they are raised. Callers pass the step's own texture: the new one for a blit or
        // resolve, the previous one for a quad that samples it.
        framebufferTexture[size_t(framebuffers)] = textures;
        steps.push_back({kind, source, framebuffers, texture});
        ++framebuffers;
        ++textures;
    }
};

GLRenderSurface::GLRenderSurface(GLPlatform& platform, GLStateCache& state) : m_platform(platform), m_state(state)
{
    // Registration lasts until the destructor, which still needs the platform and the state cache
    // to free its GL objects.
    m_platform.registerSurface(*this);
}

GLRenderSurface::~GLRenderSurface()
{
    releaseGLObjects();
    m_platform.unregisterSurface(*this);
}

const host::GlApi& GLRenderSurface::gl() const { return m_platform.gl(); }

// Repeating the same size leaves the buffers alone. A wrapped object stays recorded but is ignored
// while m_window is set.
void GLRenderSurface::setWindowSize(int32_t width, int32_t height)
{
    if (!m_window || width != m_requestedWidth || height != m_requestedHeight)
        m_dirty = true;
    m_window = true;
    m_requestedWidth = width;
    m_requestedHeight = height;
}

// Turns the surface into an off-screen one that owns its textures. Coming from a window or a
// wrapped object forces a rebuild even at the same size, because the plan differs.
void GLRenderSurface::requestSize(int32_t width, int32_t height)
{
    if (m_window || m_externalObject != 0 || width != m_requestedWidth || height != m_requestedHeight)
        m_dirty = true;
    m_window = false;
    m_externalObject = 0;
    m_externalKind = 0;
    m_requestedWidth = width;
    m_requestedHeight = height;
}

// Wrapping the same object again with the same kind and size costs nothing, so it can be repeated
// for each frame.
void GLRenderSurface::wrapExternal(uint32_t object, int32_t width, int32_t height, int32_t kind)
{
    if (m_window || object != m_externalObject || kind != m_externalKind || width != m_requestedWidth
        || height != m_requestedHeight)
        m_dirty = true;
    m_window = false;
    m_externalObject = object;
    m_externalKind = kind;
    m_requestedWidth = width;
    m_requestedHeight = height;
}

// Takes the wrapped object off the framebuffers but keeps it recorded and leaves m_dirty alone;
// attachExternal() puts it back on the next bindForDrawing().
void GLRenderSurface::detachExternal()
{
    if (m_externalObject == 0)
        return;
    const host::GlApi& gl = this->gl();
    for (int32_t i = 0; i < m_framebufferCount; ++i) {
        if (!rendersIntoExternal(i))
            continue;
        m_state.bindFramebuffer(m_framebuffers[size_t(i)]);
        if (colourIsTexture())
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        else
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    }
}

void GLRenderSurface::setKind(int32_t kind)
{
    if (kind != m_kind)
        m_dirty = true;
    m_kind = kind;
}

// Differs from setAntialiasLevel() in also choosing plain: level 0 makes the surface plain and any
// other level makes it not plain.
void GLRenderSurface::setAntiAliasLevel(int32_t level)
{
    setAntialiasLevel(level);
    setPlain(level == 0);
}

// Compared with the level last built, not the last one set. Going back to the built level before a
// rebuild does not lower m_dirty again.
void GLRenderSurface::setAntialiasLevel(int32_t level)
{
    m_level = level;
    if (level != m_realisedLevel)
        m_dirty = true;
}

void GLRenderSurface::setPlain(bool plain)
{
    m_plain = plain;
    if (plain != m_realisedPlain)
        m_dirty = true;
}

void GLRenderSurface::setDepthStencil(bool on)
{
    m_depthStencil = on;
    if (on != m_realisedDepthStencil)
        m_dirty = true;
}

// Kept until the next bindForDrawing(), where copyBack() uses it once; a second call before that
// replaces the first rectangle.
void GLRenderSurface::setCopyBackRect(const SRECT& rect)
{
    m_copyBack = true;
    m_copyBackRect = rect;
}

// The caller decides whether a rebuild is due. planFor() is what reads m_resolveToDefault, so the
// setting shows in the steps from the next rebuild on.
void GLRenderSurface::setResolveToDefault(bool dirty)
{
    m_dirty = dirty;
    m_resolveToDefault = true;
}

void GLRenderSurface::setWindowSamples(int32_t samples)
{
    m_platform.setAntialiasSamples(0, GLPlatform::kWindowRow, samples);
}

// Decides without creating anything: the first framebuffer's colour target comes first, then the
// steps that this platform needs, then whether the last step can go straight to the default
// framebuffer.
GLRenderSurface::Plan GLRenderSurface::planFor() const
{
    Plan plan;
    const GLPlatform::Capabilities& caps = m_platform.capabilities();
    const GLPlatform::Extensions& ext = m_platform.extensions();
    const GLPlatform::SurfaceRow row = m_window ? GLPlatform::kWindowRow : GLPlatform::kOffscreenRow;
    const bool plainLevel = m_plain || m_kind == kPlainKind;
    // A plain surface is planned with the entry for level 0, whatever level is set.
    plan.entry = m_platform.antialiasEntry(plainLevel ? 0 : m_level, row);
    const bool hasWindowRenderbuffer = m_renderbuffers[kWindow] != 0;
    // While a window renderbuffer is attached or being attached, the other buffers have to match
    // its size, so larger leftovers are not reused.
    plan.exact = (!m_plain && ext.framebufferObjectCore == GLPlatform::kAbsent)
        || (m_window && (hasWindowRenderbuffer || m_attaching));
    plan.supersampled = plan.entry.supersampling > 1;
    plan.external = !m_window && m_externalObject != 0;
    const bool multisampled = plan.entry.colourSamples > 1 || plan.entry.coverageSamples > 1;
    bool resolveNeeded = multisampled;
    // A wrapped texture of 600x400 where powers of two are required is drawn in a padded 1024x512
    // buffer and needs a step to reach it. At 512x256 the drawing can go into it directly.
    if (!plan.supersampled && !multisampled && plan.exact && plan.external && m_externalKind != 0)
        resolveNeeded = caps.powerOfTwoRequired
            && !(isPowerOfTwo(m_requestedWidth) && isPowerOfTwo(m_requestedHeight));
    // A multisampled colour buffer has to be a renderbuffer here. Coverage samples alone still
    // allow a texture if they live in a coverage buffer of their own.
    const bool rendersIntoTexture = plan.entry.colourSamples < 2
        && (plan.entry.coverageSamples < 2 || plan.entry.coverageSampleFlag)
        && (plan.external || colourIsTexture());
    // With a window renderbuffer, framebuffer 0 gets no texture and attachAll() puts the window's
    // renderbuffer there instead.
    if (rendersIntoTexture && !(m_window && hasWindowRenderbuffer)) {
        plan.framebufferTexture[0] = 0;
        plan.textures = 1;
    }
    plan.colourRenderbuffer = !rendersIntoTexture;

    const int32_t last = 0;
    const bool appleMultisample = ext.framebufferMultisample == GLPlatform::kApple;
    // A blit resolves samples and scales down in one step. The Apple resolve cannot scale, so
    // supersampling adds a quad after it. With neither, pixels are copied into a texture and a
    // quad draws that texture, which a window needs even without antialiasing.
    if (m_platform.entryPoints().blit) {
        if (plan.supersampled || resolveNeeded)
            plan.addStepIntoTexture(kBlit, last, plan.textures);
    } else if (appleMultisample) {
        if (resolveNeeded)
            plan.addStepIntoTexture(kMultisampleResolve, last, plan.textures);
        if (plan.supersampled)
            plan.addStepIntoTexture(kQuad, -1, plan.textures - 1);
    } else {
        if (resolveNeeded) {
            // A copy reads from a framebuffer into a texture, so it has no destination framebuffer
            // and adds none.
            plan.steps.push_back({kCopyToTexture, plan.framebuffers - 1, -1, plan.textures});
            ++plan.textures;
        }
        if (plan.supersampled || m_window)
            plan.addStepIntoTexture(kQuad, -1, plan.textures - 1);
    }
    // Under Apple multisampling a window keeps its last framebuffer, because
    // attachWindowRenderbuffer() hangs the window's renderbuffer on it; the step goes to the
    // default framebuffer there only on request.
    const bool dropLast = plan.framebuffers > 1
        && ((m_window && !appleMultisample) || (m_resolveToDefault && appleMultisample));
    // A window without blit or samples has one quad sampling texture 0 into framebuffer 1.
    // Dropping that framebuffer leaves a count of 1, so index 1 is out of range and
    // framebufferName() returns 0, the default framebuffer. Texture 1 is dropped too, while the
    // quad keeps sampling texture 0.
    if (dropLast) {
        --plan.framebuffers;
        plan.framebufferTexture[size_t(plan.framebuffers)] = -1;
        Step& last = plan.steps.back();
        if (last.destination == plan.framebuffers) {
            --plan.textures;
            // A blit or resolve names its destination texture here, which no longer exists; -1
            // makes runStep() skip the bind.
            if (last.texture == plan.textures)
                last.texture = -1;
        }
        plan.endsOnDefault = true;
    }
    plan.wrappedColour = plan.external && !colourIsTexture();
    // A plain surface gets depth and stencil only when setDepthStencil() asked for them.
    plan.depthAndStencil = !m_plain || m_depthStencil;
    plan.packed = caps.packedDepthStencil;
    plan.coverage = plan.entry.coverageSampleFlag;
    return plan;
}

// Runs after planFor() and before any buffer is made, while m_textureCount and the stored sizes
// still describe the previous build.
void GLRenderSurface::sizeAllocation(const Plan& plan)
{
    m_factor = 1.0f;
    m_allocWidth = m_requestedWidth;
    m_allocHeight = m_requestedHeight;
    if (plan.supersampled) {
        const int32_t longer = std::max(m_requestedWidth, m_requestedHeight);
        const int32_t maxSize = m_platform.maxTextureSize();
        // The factor is 2 unless doubling the longer side passes the texture limit. With a limit
        // of 4096, 1500 gives 2, while 3000 gives 4096 / 3000 = 1. realise() turns away zero sizes
        // first, so the divisor is not zero.
        const int32_t factor = maxSize < 2 * longer ? maxSize / longer : 2;
        m_factor = float(std::max(factor, 1));
        m_allocWidth = m_requestedWidth * int32_t(m_factor);
        m_allocHeight = m_requestedHeight * int32_t(m_factor);
    }
    // Follows the scaling, so that the scaled size is what gets padded: 300 doubled is 600 and
    // becomes 1024.
    if (!m_window && m_platform.capabilities().powerOfTwoRequired) {
        m_allocWidth = powerOfTwoAtLeast(m_allocWidth);
        m_allocHeight = powerOfTwoAtLeast(m_allocHeight);
    }
    int32_t width = 0;
    int32_t height = 0;
    // The window renderbuffer's real size wins over everything computed so far, because the
    // buffers attached beside it have to agree with it.
    if (m_window && m_renderbuffers[kWindow] != 0 && m_platform.windowRenderbufferSize(&width, &height)) {
        m_allocWidth = width;
        m_allocHeight = height;
    } else if (m_renderbuffers[kWindow] == 0) {
        m_allocWidth = roundUp(m_allocWidth, kTextureRounding);
        m_allocHeight = roundUp(m_allocHeight, kTextureRounding);
    }
    if (plan.exact)
        return;
    // Buffers only grow, so that a target resized every frame settles on
    // the largest size asked and stops reallocating.
    for (int32_t i = 0; i < m_textureCount; ++i) {
        m_allocWidth = std::max(m_allocWidth, m_textureSizes[size_t(i * 2)]);
        m_allocHeight = std::max(m_allocHeight, m_textureSizes[size_t(i * 2 + 1)]);
    }
    // The window's slot is left out: its storage is not allocated by this surface, so it does not
    // take part in the growth.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (slot == kWindow)
            continue;
        m_allocWidth = std::max(m_allocWidth, m_renderbufferSizes[size_t(slot * 2)]);
        m_allocHeight = std::max(m_allocHeight, m_renderbufferSizes[size_t(slot * 2 + 1)]);
    }
}

// Does nothing while the surface is up to date. On failure everything is released and m_dirty
// stays set, so the next call tries again from the start.
bool GLRenderSurface::realise()
{
    if (!m_dirty)
        return true;
    if (m_requestedWidth == 0 || m_requestedHeight == 0)
        return false;
    // The helpers below bind framebuffers directly, not through m_state.
    m_state.markDirty();
    // Emptied first so that a failed build leaves no steps referring to buffers that are gone.
    m_steps.clear();
    const Plan plan = planFor();
    sizeAllocation(plan);
    // Attaching comes last because it needs the new names, and because m_textureCount must already
    // be the new count for the wrapped object's index to be recognised.
    if (!makeFramebuffers(plan.framebuffers) || !makeRenderbuffers(plan) || !makeTextures(plan)
        || !attachAll(plan)) {
        releaseGLObjects();
        return false;
    }
    m_steps = plan.steps;
    m_framebufferTexture = plan.framebufferTexture;
    // Callers see the size of whatever holds the final picture: the wrapped object, else the last
    // texture, else a renderbuffer.
    if (plan.external && plan.textures > 0) {
        m_drawableWidth = m_requestedWidth;
        m_drawableHeight = m_requestedHeight;
    } else if (m_textureCount > 0) {
        m_drawableWidth = m_textureSizes[size_t((m_textureCount - 1) * 2)];
        m_drawableHeight = m_textureSizes[size_t((m_textureCount - 1) * 2 + 1)];
    } else {
        const int32_t first = m_renderbuffers[kColour] != 0 ? kColour : kWindow;
        m_drawableWidth = m_renderbufferSizes[size_t(first * 2)];
        m_drawableHeight = m_renderbufferSizes[size_t(first * 2 + 1)];
        // makeRenderbuffers() has no entry for the window's slot, so its size has to come from the
        // platform.
        if (first == kWindow)
            m_platform.windowRenderbufferSize(&m_drawableWidth, &m_drawableHeight);
    }
    // With no reduced texture at the end, the last texture is still the enlarged one: 1280 at
    // factor 2 is reported as 640.
    if (plan.supersampled && plan.endsOnDefault) {
        m_drawableWidth = int32_t(float(m_drawableWidth) / m_factor);
        m_drawableHeight = int32_t(float(m_drawableHeight) / m_factor);
    }
    m_dirty = false;
    m_realisedLevel = m_level;
    m_realisedPlain = m_plain;
    m_realisedDepthStencil = m_depthStencil;
    return true;
}

// Reuses the names it has, deletes those beyond count and generates what is missing.
bool GLRenderSurface::makeFramebuffers(int32_t count)
{
    const host::GlApi& gl = this->gl();
    drainErrors(gl);
    for (int32_t i = count; i < m_framebufferCount; ++i) {
        // The cache has to drop the name before GL frees it, since GL may hand the same number out
        // again for a new framebuffer.
        m_state.forgetFramebuffer(m_framebuffers[size_t(i)]);
        gl.glDeleteFramebuffers(1, &m_framebuffers[size_t(i)]);
        m_framebuffers[size_t(i)] = 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (m_framebuffers[size_t(i)] != 0)
            continue;
        gl.glGenFramebuffers(1, &m_framebuffers[size_t(i)]);
        if (!drainErrors(gl) || m_framebuffers[size_t(i)] == 0)
            return false;
    }
    m_framebufferCount = count;
    // A reused framebuffer still carries its old attachments, and attachAll() adds only what the
    // new plan has. Depth, stencil and coverage are cleared on framebuffer 0 alone, the one that
    // gets them.
    for (int32_t i = 0; i < count; ++i) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[size_t(i)]);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        if (i != 0)
            continue;
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (m_platform.extensions().coverageSample != GLPlatform::kAbsent)
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COVERAGE_ATTACHMENT_NV, GL_RENDERBUFFER, 0);
    }
    return true;
}

// All slots get the same size and sample counts, as the attachments of one framebuffer have to
// agree. A slot the plan does not need is freed, so attachAll() can go by whether a name is there.
bool GLRenderSurface::makeRenderbuffers(const Plan& plan)
{
    const int32_t w = m_allocWidth;
    const int32_t h = m_allocHeight;
    const int32_t colour = plan.entry.colourSamples;
    const int32_t coverage = plan.entry.coverageSamples;
    // Packed and separate storage exclude each other, so switching between them frees the other
    // kind.
    const bool separate = plan.depthAndStencil && !plan.packed;
    const struct {
        int32_t slot;
        bool needed;
    } slots[] = {
        {kColour, plan.colourRenderbuffer},
        {kDepth, separate},
        {kStencil, separate},
        {kDepthStencil, plan.depthAndStencil && plan.packed},
        {kCoverage, plan.coverage},
        {kWrappedColour, plan.wrappedColour},
    };
    for (const auto& s : slots) {
        if (!s.needed) {
            deleteRenderbuffer(s.slot);
            continue;
        }
        if (!makeRenderbuffer(s.slot, w, h, colour, coverage, plan.exact))
            return false;
    }
    return true;
}

// Keeps the present buffer if its samples match and its size fits. Otherwise the old one is
// deleted and a new one is generated, bound and given storage.
bool GLRenderSurface::makeRenderbuffer(int32_t slot, int32_t width, int32_t height, int32_t samples,
                                       int32_t coverage, bool exact)
{
    const size_t at = size_t(slot);
    if (m_renderbuffers[at] != 0) {
        const int32_t oldWidth = m_renderbufferSizes[at * 2];
        const int32_t oldHeight = m_renderbufferSizes[at * 2 + 1];
        const bool sameSamples = m_colourSamples[at] == samples && m_coverageSamples[at] == coverage;
        // A 1024x512 buffer serves 800x400 when not exact, but has to be remade when exact.
        const bool fits = exact ? oldWidth == width && oldHeight == height
                                : oldWidth >= width && oldHeight >= height;
        if (sameSamples && fits)
            return true;
        deleteRenderbuffer(slot);
    }
    const host::GlApi& gl = this->gl();
    drainErrors(gl);
    gl.glGenRenderbuffers(1, &m_renderbuffers[at]);
    if (!drainErrors(gl) || m_renderbuffers[at] == 0)
        return false;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[at]);
    return storeRenderbuffer(slot, width, height, samples, coverage);
}

// Gives storage to the renderbuffer that is currently bound, which makeRenderbuffer() has just
// bound for this slot. Formats are tried in order of preference until GL accepts one, and false
// means that none was accepted.
bool GLRenderSurface::storeRenderbuffer(int32_t slot, int32_t width, int32_t height, int32_t samples,
                                        int32_t coverage)
{
    const bool sixteen = m_platform.capabilities().prefer16BitColour;
    std::vector<GLenum> formats;
    switch (slot) {
    case kColour:
    case kWrappedColour:
        // The preferred depth comes first and the other serves as fallback, so a driver that lacks
        // one still gets a colour buffer.
        formats = sixteen ? std::vector<GLenum>{GL_RGBA4, GL_RGBA8_OES, GL_RGBA}
                          : std::vector<GLenum>{GL_RGBA8_OES, GL_RGBA4, GL_RGBA};
        break;
    case kDepth:
        formats = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT};
        break;
    case kStencil:
        formats = {GL_STENCIL_INDEX8};
        break;
    case kDepthStencil:
        formats = {GL_DEPTH24_STENCIL8_OES};
        break;
    default:
        formats = {GL_COVERAGE_COMPONENT_NV};
        break;
    }
    const host::GlApi& gl = this->gl();
    const size_t at = size_t(slot);
    for (const GLenum format : formats) {
        if (samples != 0 || coverage != 0)
            m_platform.renderbufferStorageSampled(GL_RENDERBUFFER, coverage, samples, format, width, height);
        else
            gl.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        if (drainErrors(gl)) {
            // Recorded only on success, so the size and sample checks in makeRenderbuffer()
            // compare against real storage.
            m_renderbufferSizes[at * 2] = width;
            m_renderbufferSizes[at * 2 + 1] = height;
            m_colourSamples[at] = samples;
            m_coverageSamples[at] = coverage;
            return true;
        }
    }
    return false;
}

void GLRenderSurface::deleteRenderbuffer(int32_t slot)
{
    const size_t at = size_t(slot);
    if (m_renderbuffers[at] == 0)
        return;
    // The window's renderbuffer belongs to whoever passed it to attachWindowRenderbuffer(), so it
    // is forgotten here and not deleted.
    if (slot != kWindow)
        gl().glDeleteRenderbuffers(1, &m_renderbuffers[at]);
    m_renderbuffers[at] = 0;
    m_renderbufferSizes[at * 2] = m_renderbufferSizes[at * 2 + 1] = 0;
    m_colourSamples[at] = m_coverageSamples[at] = 0;
}

// Makes the surface's own textures, leaving out a wrapped object. Surplus ones are deleted and
// those that fit are kept.
bool GLRenderSurface::makeTextures(const Plan& plan)
{
    const host::GlApi& gl = this->gl();
    const int32_t made = plan.texturesMade();
    for (int32_t i = made; i < m_textureCount; ++i) {
        gl.glDeleteTextures(1, &m_textures[size_t(i)]);
        m_textures[size_t(i)] = 0;
        m_textureSizes[size_t(i * 2)] = m_textureSizes[size_t(i * 2 + 1)] = 0;
    }
    m_textureCount = made;
    const bool sixteen = m_platform.capabilities().prefer16BitColour;
    for (int32_t i = 0; i < made; ++i) {
        // The last of several off-screen textures receives the finished picture, so it is made at
        // the requested size and not at the enlarged or padded one.
        const bool requestedSize = i > 0 && i == plan.textures - 1 && !m_window;
        int32_t width = requestedSize ? m_requestedWidth : m_allocWidth;
        int32_t height = requestedSize ? m_requestedHeight : m_allocHeight;
        // These references point into the member arrays, so assigning to them updates the
        // surface's records.
        GLuint& name = m_textures[size_t(i)];
        int32_t& oldWidth = m_textureSizes[size_t(i * 2)];
        int32_t& oldHeight = m_textureSizes[size_t(i * 2 + 1)];
        // Only texture 0 shares a framebuffer with depth and stencil, so only it has to match
        // exactly.
        const bool exact = plan.exact && i == 0;
        const bool fits = exact ? oldWidth == width && oldHeight == height : oldWidth >= width && oldHeight >= height;
        if (name != 0 && fits)
            continue;
        // Each side grows by itself: an old 1024x256 texture asked for 512x512 becomes 1024x512.
        if (!exact) {
            width = std::max(width, oldWidth);
            height = std::max(height, oldHeight);
        }
        if (name != 0)
            gl.glDeleteTextures(1, &name);
        drainErrors(gl);
        gl.glGenTextures(1, &name);
        gl.glBindTexture(GL_TEXTURE_2D, name);
        // Linear filtering lets the quad average when it scales down: at factor 2 each output
        // pixel samples the corner between four texels.
        const GLint filter = plan.supersampled ? GL_LINEAR : GL_NEAREST;
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // OpenGL ES 2 needs edge clamping, and no mipmapped filter, to sample textures whose sides
        // are not powers of two.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA,
                        sixteen ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_BYTE, nullptr);
        if (!drainErrors(gl))
            return false;
        oldWidth = width;
        oldHeight = height;
        m_filter = filter == GL_LINEAR ? 2 : 0;
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Judges the framebuffer now bound. Of the pending errors only running out of memory counts as
// failure; the others are dropped, and the completeness check decides.
bool GLRenderSurface::framebufferUsable()
{
    const host::GlApi& gl = this->gl();
    bool outOfMemory = false;
    for (GLenum error = gl.glGetError(); error != GL_NO_ERROR; error = gl.glGetError())
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    return !outOfMemory && gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Puts depth, stencil and coverage on framebuffer 0, then each framebuffer's colour, checking for
// completeness after each colour attachment.
bool GLRenderSurface::attachAll(const Plan& plan)
{
    const host::GlApi& gl = this->gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[0]);
    if (m_renderbuffers[kDepthStencil] != 0) {
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     m_renderbuffers[kDepthStencil]);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     m_renderbuffers[kDepthStencil]);
    }
    if (m_renderbuffers[kDepth] != 0)
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[kDepth]);
    if (m_renderbuffers[kStencil] != 0)
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     m_renderbuffers[kStencil]);
    if (m_renderbuffers[kCoverage] != 0)
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COVERAGE_ATTACHMENT_NV, GL_RENDERBUFFER,
                                     m_renderbuffers[kCoverage]);
    // Without a colour renderbuffer or a texture, planFor() has found a window renderbuffer, so
    // that one is used. Zero means that the loop below attaches a texture instead.
    const uint32_t colour = plan.colourRenderbuffer ? m_renderbuffers[kColour]
        : plan.framebufferTexture[0] < 0                 ? m_renderbuffers[kWindow]
                                                         : 0;
    if (colour != 0) {
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (!framebufferUsable())
            return false;
    }
    for (int32_t i = 0; i < plan.framebuffers; ++i) {
        const int32_t texture = plan.framebufferTexture[size_t(i)];
        if (texture < 0)
            continue;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[size_t(i)]);
        // An index equal to m_textureCount is the wrapped object, replaced here by the
        // renderbuffer that stands for it.
        if (plan.wrappedColour && texture == m_textureCount)
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         m_renderbuffers[kWrappedColour]);
        else
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName(texture), 0);
        if (!framebufferUsable())
            return false;
    }
    return true;
}

bool GLRenderSurface::colourIsTexture() const
{
    return m_externalKind != 0 || m_platform.capabilities().targetsAsTextures;
}

// A framebuffer without a texture holds -1, which cannot equal m_textureCount. The answer
// describes the last successful build, as m_framebufferTexture is set there.
bool GLRenderSurface::rendersIntoExternal(int32_t framebuffer) const
{
    return m_externalObject != 0 && !m_window && m_framebufferTexture[size_t(framebuffer)] == m_textureCount;
}

// Indices below m_textureCount are the surface's own textures and the one equal to it is the
// wrapped object. Anything else, -1 included, gives 0, which runStep() takes as nothing to bind.
uint32_t GLRenderSurface::textureName(int32_t index) const
{
    if (index >= 0 && index < m_textureCount)
        return m_textures[size_t(index)];
    return index == m_textureCount && !m_window ? m_externalObject : 0;
}

// Wrapped objects come and go between binds: the framebuffers that render
// into one take it again each time.
bool GLRenderSurface::attachExternal()
{
    const host::GlApi& gl = this->gl();
    for (int32_t i = 0; i < m_framebufferCount; ++i) {
        if (!rendersIntoExternal(i))
            continue;
        m_state.bindFramebuffer(m_framebuffers[size_t(i)]);
        if (colourIsTexture())
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_externalObject, 0);
        else
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         m_renderbuffers[kWrappedColour]);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
    }
    return true;
}

// Drawing into a renderbuffer that stands for the wrapped texture reaches
// the texture only by copying.
void GLRenderSurface::copyIntoExternal(const SRECT& rect)
{
    // The copy reads from whichever framebuffer is bound, so the surface's own must still be bound
    // when resolve() gets here.
    const host::GlApi& gl = this->gl();
    const int32_t f = int32_t(m_factor);
    gl.glBindTexture(GL_TEXTURE_2D, m_externalObject);
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, rect.xmin, rect.ymin, rect.xmin * f, rect.ymin * f,
                           rect.xmax - rect.xmin, rect.ymax - rect.ymin);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

// An index past the end gives 0, the default framebuffer. planFor() relies on this when it drops
// the last framebuffer but leaves its index in the step.
uint32_t GLRenderSurface::framebufferName(int32_t index) const
{
    return index >= 0 && index < m_framebufferCount ? m_framebuffers[size_t(index)] : 0;
}

// Makes the surface ready for drawing, rebuilding it first if needed. False means that it could
// not be built or that the wrapped object could not be attached.
bool GLRenderSurface::bindForDrawing(const SRECT* viewport, bool setViewport)
{
    if (!realise() || !attachExternal())
        return false;
    // Has to come before the bind below, because it binds the default framebuffer to read the
    // window's pixels.
    copyBack();
    m_state.bindFramebuffer(m_framebuffers[0]);
    if (setViewport) {
        // The members of SRECT go in pairs, xmin, xmax, ymin, ymax. The whole area is already in
        // enlarged pixels, while a caller's viewport is in requested pixels and is multiplied by
        // the factor.
        const SRECT whole{0, m_allocWidth, 0, m_allocHeight};
        SRECT rect = viewport ? *viewport : whole;
        if (viewport && m_factor > 1.0f) {
            const int32_t f = int32_t(m_factor);
            rect = {rect.xmin * f, rect.xmax * f, rect.ymin * f, rect.ymax * f};
        }
        m_state.setViewportAndScissor(rect);
    }
    return true;
}

// Takes requested pixels, like the viewport: at factor 2, 10 to 50 becomes 20 to 100.
void GLRenderSurface::setScissor(const SRECT& rect)
{
    const auto f = int32_t(m_factor);
    const SRECT scaled = m_factor > 1.0f ? SRECT{rect.xmin * f, rect.xmax * f, rect.ymin * f, rect.ymax * f} : rect;
    m_state.setScissor(&scaled);
}

// The window's pixels go into texture 0, rows flipped into its bottom-up
// order.
void GLRenderSurface::copyBack()
{
    if (!m_copyBack)
        return;
    // Cleared before the checks, so a request that cannot be carried out is dropped and not kept
    // for a later frame.
    m_copyBack = false;
    if (!m_window || m_steps.empty() || m_textureCount == 0 || m_copyBackRect.isEmpty())
        return;
    const host::GlApi& gl = this->gl();
    const SRECT& r = m_copyBackRect;
    m_state.bindFramebuffer(0);
    gl.glBindTexture(GL_TEXTURE_2D, m_textures[0]);
    // The rectangle counts rows from the top and GL from the bottom. With a window height of 480,
    // a texture height of 512 and rows 10 to 110, 100 rows are read from row 370 and written from
    // row 402.
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, r.xmin, m_textureSizes[1] - r.ymax, r.xmin, m_requestedHeight - r.ymax,
                           r.xmax - r.xmin, r.ymax - r.ymin);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_state.markDirty();
}

// Binds the texture holding the final picture. It does not run the steps, so resolve() has to come
// first for the latest drawing to show. False means that the build failed or that colour ended in
// no texture.
bool GLRenderSurface::bindTexture(int32_t unit, int32_t filter)
{
    if (!realise())
        return false;
    const uint32_t last = m_externalObject != 0 && !m_window ? m_externalObject : textureName(m_textureCount - 1);
    if (last == 0)
        return false;
    const host::GlApi& gl = this->gl();
    gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    gl.glBindTexture(GL_TEXTURE_2D, last);
    // Only 2 asks for linear filtering and any other value means nearest. The GL calls are skipped
    // when m_filter already says so.
    const int32_t wanted = filter == 2 ? 2 : 0;
    if (wanted != m_filter) {
        const GLint mode = wanted == 2 ? GL_LINEAR : GL_NEAREST;
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
        m_filter = wanted;
    }
    return true;
}

// Makes the window's renderbuffer the target of the last framebuffer: the one drawn into if there
// is only one, else the one the final step writes. The force flag attaches it again even if
// nothing changed.
bool GLRenderSurface::attachWindowRenderbuffer(uint32_t renderbuffer, bool force)
{
    if (!force && renderbuffer == m_renderbuffers[kWindow] && renderbuffer != 0 && !m_dirty)
        return true;
    if (m_renderbuffers[kWindow] != renderbuffer)
        m_dirty = true;
    // Stored before realise(), because planFor() and sizeAllocation() look at this slot to pick
    // the colour target and the size.
    m_renderbuffers[kWindow] = renderbuffer;
    m_attaching = true;
    const bool realised = realise();
    m_attaching = false;
    if (!realised)
        return false;
    const host::GlApi& gl = this->gl();
    drainErrors(gl);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[size_t(m_framebufferCount - 1)]);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    m_state.markDirty();
    const bool accepted = drainErrors(gl);
    if (accepted && gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    // Forgetting a refused renderbuffer keeps the early return above from reporting success when
    // the same name is passed again.
    m_renderbuffers[kWindow] = 0;
    return false;
}

// Carries the drawn area to its final place, or the whole requested size if rect is null. A dirty
// surface is refused, as its steps belong to buffers that no longer fit the settings.
bool GLRenderSurface::resolve(const SRECT* rect)
{
    if (m_dirty)
        return false;
    const SRECT whole{0, m_requestedWidth, 0, m_requestedHeight};
    const SRECT area = rect ? *rect : whole;
    // Goes before the steps, since they bind other framebuffers and this copy reads from the bound
    // one.
    if (m_externalObject != 0 && !m_window && !colourIsTexture())
        copyIntoExternal(area);
    // Order matters: a later step reads the texture that an earlier one filled.
    for (const Step& step : m_steps) {
        runStep(step, area);
        discardAfter(step);
        m_state.markDirty();
    }
    return true;
}

void GLRenderSurface::runStep(const Step& step, const SRECT& rect)
{
    const host::GlApi& gl = this->gl();
    const int32_t f = int32_t(m_factor);
    // The source area in enlarged pixels: at factor 2, 0 to 100 becomes 0 to 200, which a blit
    // shrinks back to 100.
    const SRECT scaled{rect.xmin * f, rect.xmax * f, rect.ymin * f, rect.ymax * f};
    // For a copy this is the texture written to, and for a quad the one sampled.
    if (const uint32_t texture = textureName(step.texture)) {
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
    }
    switch (step.kind) {
    case kBlit:
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferName(step.source));
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferName(step.destination));
        if (const auto blit = m_platform.entryPoints().blit)
            blit(scaled.xmin, scaled.ymin, scaled.xmax, scaled.ymax, rect.xmin, rect.ymin, rect.xmax, rect.ymax,
                 GL_COLOR_BUFFER_BIT, f > 1 ? GL_LINEAR : GL_NEAREST);
        break;
    case kMultisampleResolve:
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferName(step.source));
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferName(step.destination));
        // The resolve call takes no rectangle, so the scissor box is what limits it to the area.
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(scaled.xmin, scaled.ymin, scaled.xmax - scaled.xmin, scaled.ymax - scaled.ymin);
        m_platform.resolveMultisample();
        break;
    case kCopyToTexture:
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebufferName(step.source));
        // Both sides use enlarged coordinates because a copy cannot scale; the quad that may
        // follow does the reduction.
        gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, scaled.xmin, scaled.ymin, scaled.xmin, scaled.ymin,
                               scaled.xmax - scaled.xmin, scaled.ymax - scaled.ymin);
        break;
    default:
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebufferName(step.destination));
        // Gets the unscaled rectangle, as drawQuad() applies the factor to the texture coordinates
        // itself.
        drawQuad(rect, step.texture);
        break;
    }
}

// Tells the driver that the window's depth, stencil and colour buffers are no longer needed once a
// step has read them, which spares tile-based GPUs from writing them to memory. Their contents are
// undefined afterwards, so each frame has to draw them anew. A quad reads a texture, so it has
// nothing to drop.
void GLRenderSurface::discardAfter(const Step& step)
{
    if (step.kind == kQuad || !m_window || m_platform.extensions().discard == GLPlatform::kAbsent)
        return;
    GLenum attachments[3];
    GLsizei count = 0;
    // A packed buffer sits on both attachment points, so both are named. At most three entries are
    // written, which is the size of the array.
    if (m_renderbuffers[kDepthStencil] != 0 || m_renderbuffers[kDepth] != 0)
        attachments[count++] = GL_DEPTH_ATTACHMENT;
    if (m_renderbuffers[kDepthStencil] != 0 || m_renderbuffers[kStencil] != 0)
        attachments[count++] = GL_STENCIL_ATTACHMENT;
    if (m_renderbuffers[kColour] != 0)
        attachments[count++] = GL_COLOR_ATTACHMENT0;
    // A copy bound its source as GL_FRAMEBUFFER, while a blit or resolve left it on the read
    // binding.
    const GLenum target = step.kind == kCopyToTexture ? GL_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
    if (count > 0)
        m_platform.discardAttachments(target, count, attachments);
}

// Linked on first use and then kept. After a failed link m_quadProgram is still 0, so the next
// quad tries again.
bool GLRenderSurface::buildQuadProgram()
{
    if (m_quadProgram != 0)
        return true;
    const host::GlApi& gl = this->gl();
    m_quadProgram = host::linkGlProgram(gl, kQuadVertexSource, kQuadFragmentSource);
    if (m_quadProgram == 0)
        return false;
    m_posAttr = gl.glGetAttribLocation(m_quadProgram, "posAttr");
    m_texAttr = gl.glGetAttribLocation(m_quadProgram, "texAttr");
    m_imgUniform = gl.glGetUniformLocation(m_quadProgram, "img");
    return true;
}

void GLRenderSurface::deleteQuadProgram()
{
    const host::GlApi& gl = this->gl();
    if (m_quadProgram != 0)
        gl.glDeleteProgram(m_quadProgram);
    // Zero makes buildQuadProgram() link anew when a quad is next drawn.
    m_quadProgram = 0;
}

// Draws the given area of one of the surface's own textures into the framebuffer that runStep()
// bound. An index outside those textures, or a program that does not link, draws nothing.
void GLRenderSurface::drawQuad(const SRECT& rect, int32_t texture)
{
    if (texture < 0 || texture >= m_textureCount || !buildQuadProgram())
        return;
    const host::GlApi& gl = this->gl();
    const float w = float(m_requestedWidth);
    const float h = float(m_requestedHeight);
    const float f = m_factor;
    const float tw = float(m_textureSizes[size_t(texture * 2)]);
    const float th = float(m_textureSizes[size_t(texture * 2 + 1)]);
    const float x0 = float(rect.xmin);
    const float x1 = float(rect.xmax);
    const float y0 = float(rect.ymin);
    const float y1 = float(rect.ymax);
    const GLfloat positions[] = {x0 / w, y0 / h, x1 / w, y0 / h, x0 / w, y1 / h, x1 / w, y1 / h};
    // The texture is often larger than the part in use, so coordinates are divided by its real
    // size. For a width of 100 at factor 2, 200 pixels are used of a texture rounded up to 224,
    // and the right edge samples at 200 / 224, about 0.89.
    const GLfloat texels[] = {x0 * f / tw, y0 * f / th, x1 * f / tw, y0 * f / th,
                              x0 * f / tw, y1 * f / th, x1 * f / tw, y1 * f / th};
    gl.glViewport(0, 0, m_requestedWidth, m_requestedHeight);
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(rect.xmin, rect.ymin, rect.xmax - rect.xmin, rect.ymax - rect.ymin);
    // Blending and the depth and stencil tests would mix or reject pixels, and the quad has to
    // replace them. Nothing is restored here; resolve() marks the state cache dirty after the
    // step.
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_STENCIL_TEST);
    // With a buffer bound, GL would take the array pointers below as offsets into it.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glUseProgram(m_quadProgram);
    // Unit 0 is where runStep() bound the texture.
    gl.glUniform1i(m_imgUniform, 0);
    gl.glEnableVertexAttribArray(GLuint(m_posAttr));
    gl.glEnableVertexAttribArray(GLuint(m_texAttr));
    gl.glVertexAttribPointer(GLuint(m_posAttr), 2, GL_FLOAT, GL_FALSE, 0, positions);
    gl.glVertexAttribPointer(GLuint(m_texAttr), 2, GL_FLOAT, GL_FALSE, 0, texels);
    // The corners run bottom left, bottom right, top left, top right, so four vertices make the
    // two triangles of a strip.
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glDisableVertexAttribArray(GLuint(m_posAttr));
    gl.glDisableVertexAttribArray(GLuint(m_texAttr));
}

// Frees the GL objects and resets the records of them, but keeps the requested size, level and
// wrapped object, so a later realise() can build the surface again.
void GLRenderSurface::releaseGLObjects()
{
    const bool any = m_framebufferCount > 0 || m_textureCount > 0 || m_quadProgram != 0
        || std::any_of(m_renderbuffers.begin(), m_renderbuffers.end(), [](uint32_t name) { return name != 0; });
    // Without any objects GL is not called at all, only the records below are reset.
    if (any) {
        const host::GlApi& gl = this->gl();
        for (int32_t i = 0; i < kMaxFramebuffers; ++i) {
            if (m_framebuffers[size_t(i)] == 0)
                continue;
            m_state.forgetFramebuffer(m_framebuffers[size_t(i)]);
            gl.glDeleteFramebuffers(1, &m_framebuffers[size_t(i)]);
            m_framebuffers[size_t(i)] = 0;
        }
        for (int32_t slot = 0; slot < kSlots; ++slot)
            deleteRenderbuffer(slot);
        for (int32_t i = 0; i < kMaxFramebuffers; ++i) {
            if (m_textures[size_t(i)] != 0)
                gl.glDeleteTextures(1, &m_textures[size_t(i)]);
            m_textures[size_t(i)] = 0;
        }
        deleteQuadProgram();
    }
    m_textureSizes.fill(0);
    m_framebufferCount = m_textureCount = 0;
    m_framebufferTexture = {-1, -1, -1};
    m_steps.clear();
    // Matches neither 0 nor 2, so the next bindTexture() sets the filter unless a new texture has
    // recorded its own by then.
    m_filter = -1;
    m_dirty = true;
}

} // namespace coreplayer
