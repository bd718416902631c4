/*
 * Works out what the GL driver can do and turns it into capabilities, entry points and a table of
 * anti-aliasing configurations. Initialization runs as a chain in which each step reads what the
 * one before stored: drawable, defaults, context, version, extensions, entry points, sample
 * probes, the subclass's overrides, then the table. Afterwards the object compares each fresh
 * drawable description with the stored one and gathers change flags. It also links the render
 * surfaces so that their GL objects can be released together.
 */
#include "player/gpu/GLPlatform.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/gpu/GLRenderSurface.h"

namespace coreplayer {

namespace {

// The order must match the Suffix enum from kArb on: findExtension counts along this list and
// lookupEntryPointFor indexes it with the suffix less kArb.
constexpr const char* kSuffixes[] = {"ARB", "OES", "EXT", "NV", "APPLE"};

// Coverage multisampling's queries, which the ES headers do not name.
constexpr GLenum kMaxCoverageModes = 0x8E11;
constexpr GLenum kCoverageModes = 0x8E12;
constexpr GLsizei kProbeSize = 16;

// The cast is needed because isdigit is undefined for negative values, which a plain char can
// hold.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A name that is only a prefix of a longer one (a multisample extension and
// its coverage form) is not that extension.
bool listsWhole(const char* extensions, const std::string& entry)
{
    const size_t length = entry.size();
    for (const char* at = std::strstr(extensions, entry.c_str()); at; at = std::strstr(at + 1, entry.c_str())) {
        // The test against the list's start comes first, so at[-1] is not read before the text.
        const bool startsEntry = at == extensions || at[-1] == ' ';
        const bool endsEntry = at[length] == '\0' || at[length] == ' ';
        if (startsEntry && endsEntry)
            return true;
    }
    return false;
}

bool colourOrWishesDiffer(const GLDrawableConfig& a, const GLDrawableConfig& b)
{
    return a.redBits != b.redBits || a.greenBits != b.greenBits || a.blueBits != b.blueBits
        || a.alphaBits != b.alphaBits || a.depthWanted != b.depthWanted || a.stencilWanted != b.stencilWanted
        || a.coverageSampling != b.coverageSampling;
}

} // namespace

GLPlatform::GLPlatform(CorePlayer* host) : m_host(host) {}

// The drawable is stored before the defaults are set, as they read its wishes. A host that gives
// no description fails before anything was set up, so releasePlatform is called just for the later
// steps.
bool GLPlatform::initialize(GLDrawableConfig& description)
{
    description = GLDrawableConfig();
    if (!m_host || !m_host->describeStageSurface(description))
        return false;
    m_drawable = description;
    setCapabilityDefaults();
    if (!setupContext() || !detectCapabilities() || !applyPlatformCapabilities()) {
        releasePlatform();
        return false;
    }
    buildAntialiasTable(m_sampleConfigs);
    return true;
}

// Pushes onto the front of a list whose links live in the surfaces themselves. The surface must
// not be on the list already, since its links are overwritten.
void GLPlatform::registerSurface(GLRenderSurface& surface)
{
    surface.m_previousSurface = nullptr;
    surface.m_nextSurface = m_surfaces;
    if (m_surfaces)
        m_surfaces->m_previousSurface = &surface;
    m_surfaces = &surface;
}

// With its links cleared at the end, a second call for the same surface changes nothing.
void GLPlatform::unregisterSurface(GLRenderSurface& surface)
{
    if (surface.m_previousSurface)
        surface.m_previousSurface->m_nextSurface = surface.m_nextSurface;
    else if (m_surfaces == &surface)
        m_surfaces = surface.m_nextSurface;
    if (surface.m_nextSurface)
        surface.m_nextSurface->m_previousSurface = surface.m_previousSurface;
    surface.m_previousSurface = surface.m_nextSurface = nullptr;
}

void GLPlatform::releaseSurfaces()
{
    // The next surface is read after the call returns, so releaseGLObjects must not destroy or
    // unlink the surface. The surfaces stay registered.
    for (GLRenderSurface* surface = m_surfaces; surface; surface = surface->nextSurface())
        surface->releaseGLObjects();
}

GLRendererHost::Capabilities GLPlatform::rendererCapabilities() const
{
    GLRendererHost::Capabilities answer;
    answer.unpackRowLength = m_extensions.unpackSubimage != kAbsent;
    answer.framebufferFetch = m_extensions.framebufferFetch != kAbsent;
    answer.stencilBuffer = m_capabilities.packedDepthStencil;
    // Taken from the capabilities and not from the extension record, so an override by the
    // subclass reaches the renderer.
    answer.bgraTextures = m_capabilities.bgraUpload;
    answer.prefer16BitTextures = m_capabilities.prefer16BitColour;
    answer.projectiveLookups = m_capabilities.projectiveTexturing;
    answer.maxAntiAliasLevel = m_capabilities.maxAntialiasLevel;
    answer.vendor = m_vendor;
    answer.maxTextureSize = m_maxTextureSize;
    return answer;
}

bool GLPlatform::takeContextLost()
{
    const bool lost = m_contextLost;
    m_contextLost = false;
    return lost;
}

// Must run before detection, which writes its BGRA and packed depth-stencil findings into the
// record reset here. The drawable's coverage wish limits the window row; the off-screen row keeps
// its default.
void GLPlatform::setCapabilityDefaults()
{
    m_capabilities = Capabilities();
    m_capabilities.coverageAllowed[kWindowRow] = m_drawable.coverageSampling;
    m_capabilities.depthFromDrawable = m_drawable.depthWanted;
}

bool GLPlatform::detectCapabilities()
{
    const host::GlApi& gl = this->gl();
    const auto text = [&gl](GLenum name) { return reinterpret_cast<const char*>(gl.glGetString(name)); };
    parseVersion(text(GL_VERSION), m_major, m_minor);
    m_vendor = vendorOf(text(GL_VENDOR));
    GLint textureSize = 0;
    GLint renderbufferSize = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    gl.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    // The smaller limit holds for a texture and a renderbuffer of the same size: 4096 and 2048
    // give 2048.
    m_maxTextureSize = std::min(textureSize, renderbufferSize);
    if (!detectExtensions(text(GL_EXTENSIONS)))
        return false;
    // Needs the suffixes just detected, and the probes after it call the pointers it finds.
    detectEntryPoints();
    probeSampleConfigs();
    return true;
}

bool GLPlatform::detectExtensions(const char* list)
{
    if (!list)
        return false;
    Extensions& e = m_extensions;
    e = Extensions();
    e.unpackSubimage = findExtension(list, "unpack_subimage");
    e.framebufferObject = findExtension(list, "framebuffer_object");
    // A listed extension is preferred even where the version has framebuffer objects in its core;
    // kCore stands in when none is listed and the major version is at least 2.
    if (e.framebufferObject == kAbsent) {
        if (m_major < 2)
            return false;
        e.framebufferObject = kCore;
    }
    e.framebufferObjectCore = e.framebufferObject == kOes ? kAbsent : e.framebufferObject;
    e.framebufferFetch = host::hasExtensionToken(list, "GL_NV_shader_framebuffer_fetch") ? kNv : kAbsent;
    e.bgra = findExtension(list, "bgra");
    // The fallback extension counts for uploads alone, so bgra can be absent while bgraUpload is
    // not.
    e.bgraUpload = e.bgra != kAbsent ? e.bgra : findExtension(list, "texture_format_BGRA8888");
    const bool version3 = m_major >= 3;
    e.framebufferMultisample = version3 ? kCore : findExtension(list, "framebuffer_multisample");
    e.framebufferMultisampleCoverage = findExtension(list, "framebuffer_multisample_coverage");
    e.coverageSample = findExtension(list, "coverage_sample");
    e.s3tcUpdate = findExtension(list, "texture_compression_s3tc_update");
    e.framebufferBlit = version3 ? kCore : findExtension(list, "framebuffer_blit");
    m_capabilities.packedDepthStencil = version3 || findExtension(list, "packed_depth_stencil") != kAbsent;
    e.discard = version3 ? kCore : findExtension(list, "discard_framebuffer");
    // Has to come after both BGRA lookups and before the capability is derived from them, or
    // uploads would still be reported.
    if (e.s3tcUpdate != kAbsent)
        e.bgra = e.bgraUpload = kAbsent;
    m_capabilities.bgraUpload = e.bgraUpload != kAbsent;
    return true;
}

void GLPlatform::detectEntryPoints()
{
    Extensions& e = m_extensions;
    EntryPoints& p = m_entryPoints;
    p = EntryPoints();
    p.storageMultisample =
        reinterpret_cast<StorageProc>(lookupEntryPointFor("glRenderbufferStorageMultisample", e.framebufferMultisample));
    p.storageCoverage = reinterpret_cast<CoverageStorageProc>(
        lookupEntryPointFor("glRenderbufferStorageMultisampleCoverage", e.framebufferMultisampleCoverage));
    p.blit = reinterpret_cast<BlitProc>(lookupEntryPointFor("glBlitFramebuffer", e.framebufferBlit));
    // Reached when the version is below 3 and no earlier suffix listed multisampling, because
    // findExtension tries APPLE last.
    if (e.framebufferMultisample == kApple)
        p.resolve = reinterpret_cast<ResolveProc>(lookupEntryPoint("glResolveMultisampleFramebufferAPPLE"));
    const char* discardName = m_major >= 3 ? "glInvalidateFramebuffer" : "glDiscardFramebuffer";
    p.discard = reinterpret_cast<DiscardProc>(lookupEntryPointFor(discardName, e.discard));
    // Keeps the record and the pointer in step: a listed extension whose function cannot be found
    // counts as absent.
    if (!p.discard)
        e.discard = kAbsent;
}

// The caller must have a renderbuffer bound, the entry point present and the GL error queue empty.
// Reading errors until none is left keeps a refusal from being charged to the next count.
bool GLPlatform::storageAccepted(GLsizei samples)
{
    const host::GlApi& gl = this->gl();
    m_entryPoints.storageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8_OES, kProbeSize, kProbeSize);
    bool accepted = true;
    while (gl.glGetError() != GL_NO_ERROR)
        accepted = false;
    return accepted;
}

void GLPlatform::probeSampleConfigs()
{
    const host::GlApi& gl = this->gl();
    m_sampleConfigs.assign(1, GLSampleConfig());
    if (m_entryPoints.storageCoverage) {
        GLint modes = 0;
        gl.glGetIntegerv(kMaxCoverageModes, &modes);
        // A negative answer would become a huge size, so it is raised to 0. Three modes need six
        // integers and give three records, each taking the second integer of its pair as colour
        // samples and the first as coverage.
        std::vector<GLint> pairs(size_t(std::max(modes, 0)) * 2);
        if (!pairs.empty())
            gl.glGetIntegerv(kCoverageModes, pairs.data());
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            m_sampleConfigs.push_back({0, pairs[i + 1], pairs[i], 0, false});
    }
    if (m_entryPoints.storageMultisample) {
        GLint maxSamples = 0;
        gl.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // The query itself may raise an error where the driver does not know it; left queued, it
        // would make the first sample count look refused.
        while (gl.glGetError() != GL_NO_ERROR) {
        }
        GLuint renderbuffer = 0;
        gl.glGenRenderbuffers(1, &renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Each count is tried, since a driver may refuse some below its maximum. A maximum of 0 or
        // 1 tries none.
        for (GLint samples = 2; samples <= maxSamples; ++samples) {
            if (storageAccepted(samples))
                m_sampleConfigs.push_back({0, samples, 0, 0, false});
        }
        // The renderbuffer bound before the probe is not restored; the binding ends at 0.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.glDeleteRenderbuffers(1, &renderbuffer);
    }
    if (m_extensions.coverageSample != kAbsent)
        m_sampleConfigs.push_back({0, 0, 4, 0, true});
}

GLPlatform::Proc GLPlatform::lookupEntryPointFor(const char* name, int32_t suffix)
{
    // The range check also guards the index into the suffix list: kNv is 5, less 2 is 3, so
    // "glBlitFramebuffer" becomes "glBlitFramebufferNV".
    if (suffix <= kAbsent || suffix > kApple)
        return nullptr;
    if (suffix == kCore)
        return lookupEntryPoint(name);
    return lookupEntryPoint((std::string(name) + kSuffixes[suffix - kArb]).c_str());
}

// Counts that the chosen entry cannot take are dropped without a report, so a caller who depends
// on them must look at the entry points.
void GLPlatform::renderbufferStorageSampled(GLenum target, GLsizei coverage, GLsizei colour, GLenum format,
                                            GLsizei width, GLsizei height)
{
    if (m_entryPoints.storageCoverage)
        m_entryPoints.storageCoverage(target, coverage, colour, format, width, height);
    else if (m_entryPoints.storageMultisample)
        m_entryPoints.storageMultisample(target, colour, format, width, height);
    else
        gl().glRenderbufferStorage(target, format, width, height);
}

// The Apple entry takes no arguments and works from the read framebuffer to the draw framebuffer,
// so both must be bound beforehand.
bool GLPlatform::resolveMultisample()
{
    if (!m_entryPoints.resolve)
        return false;
    m_entryPoints.resolve();
    return true;
}

bool GLPlatform::discardAttachments(GLenum target, GLsizei count, const GLenum* attachments)
{
    if (!m_entryPoints.discard)
        return false;
    m_entryPoints.discard(target, count, attachments);
    return true;
}

void GLPlatform::parseVersion(const char* version, int32_t& major, int32_t& minor)
{
    major = minor = 0;
    if (!version)
        return;
    for (const char* dot = std::strchr(version, '.'); dot; dot = std::strchr(dot + 1, '.')) {
        // The first test protects dot[-1]; dot[1] is at worst the terminator. A dot without digits
        // on both sides is passed over, so "v.x 10.2" gives 10 and 2.
        if (dot == version || !isDigit(dot[-1]) || !isDigit(dot[1]))
            continue;
        const char* start = dot;
        while (start > version && isDigit(start[-1]))
            --start;
        for (const char* digit = start; digit < dot; ++digit)
            major = major * 10 + (*digit - '0');
        for (const char* digit = dot + 1; isDigit(*digit); ++digit)
            minor = minor * 10 + (*digit - '0');
        return;
    }
}

// The match is case-sensitive and looks anywhere in the text; the first name that fits decides.
GLPlatform::Vendor GLPlatform::vendorOf(const char* vendor)
{
    if (!vendor)
        return kOtherVendor;
    const auto has = [vendor](const char* name) { return std::strstr(vendor, name) != nullptr; };
    if (has("NVIDIA"))
        return kNvidia;
    if (has("Qualcomm"))
        return kQualcomm;
    if (has("Imagination Technologies") || has("Apple Computer, Inc.") || has("QNX Software Systems"))
        return kImagination;
    if (has("ARM"))
        return kArm;
    return kOtherVendor;
}

GLPlatform::Suffix GLPlatform::findExtension(const char* extensions, const char* name)
{
    if (!extensions)
        return kAbsent;
    // Counts in step with the suffix list, so EXT, the third, gives 2 + 2 = 4, kExt. kCore is not
    // an answer here; callers choose it from the version.
    int32_t suffix = kArb;
    for (const char* text : kSuffixes) {
        if (listsWhole(extensions, std::string("GL_") + text + "_" + name))
            return static_cast<Suffix>(suffix);
        ++suffix;
    }
    return kAbsent;
}

uint32_t GLPlatform::checkDrawableChange()
{
    GLDrawableConfig fresh;
    if (!m_host || !m_host->describeStageSurface(fresh)) {
        // The stored drawable is left alone, so the next description is compared with the last one
        // that was known.
        m_changeFlags |= kNoConfiguration;
        destroyWindowFramebuffer();
        return m_changeFlags;
    }
    m_changeFlags &= ~kNoConfiguration;
    // An unchanged drawable still returns the flags gathered earlier. A forced change goes on even
    // when the two are equal, and is reported as a view change.
    if (fresh == m_drawable && !fresh.forcedChange)
        return m_changeFlags;
    if (fresh.origin != m_drawable.origin)
        m_changeFlags |= kOriginChanged;
    if (fresh.stageView != m_drawable.stageView || fresh.forcedChange)
        m_changeFlags |= kViewChanged;
    if (fresh.visible != m_drawable.visible)
        m_changeFlags |= kVisibilityChanged;
    if (fresh.fullScreen != m_drawable.fullScreen)
        m_changeFlags |= kFullScreenChanged;
    if (colourOrWishesDiffer(fresh, m_drawable))
        m_changeFlags |= kFormatChanged;
    if (fresh.width != m_drawable.width || fresh.height != m_drawable.height)
        m_changeFlags |= kSizeChanged;
    // Stored after the comparisons, so each change is noticed once while its flag stays. A resize
    // in one call and a new origin in the next give 0x20 | 0x01 = 0x21.
    m_drawable = fresh;
    return m_changeFlags;
}

// Coverage decides first, colour refines. With colour and coverage in that order, (4, 8) gives 2,
// (4, 16) and (8, 8) give 3, and (0, 4) gives 1. Without coverage, 2, 4 and 8 colour samples give
// 1, 2 and 3.
int32_t GLPlatform::levelOf(int32_t colour, int32_t coverage)
{
    if (coverage > 4)
        return coverage > 8 || colour > 4 ? 3 : 2;
    if ((coverage >= 2 && coverage <= 4) || (coverage <= 1 && colour >= 2))
        return colour <= 2 ? 1 : colour > 4 ? 3 : 2;
    return 0;
}

void GLPlatform::place(const GLSampleConfig& candidate, SurfaceRow row)
{
    const int32_t c = candidate.colourSamples;
    const int32_t v = candidate.coverageSamples;
    // Each row is judged by its own permissions, so a candidate barred from the window can still
    // serve off-screen.
    if ((c > 1 && !m_capabilities.multisampleAllowed[row]) || (v >= 2 && !m_capabilities.coverageAllowed[row]))
        return;
    Slot& slot = m_antialias[row][size_t(candidate.level)];
    if (!slot.placed) {
        slot = {candidate, true};
        return;
    }
    const int32_t h = slot.config.colourSamples;
    const int32_t i = slot.config.coverageSamples;
    bool wins;
    // Several colour samples beat a single one, then more coverage wins, and an exact tie keeps
    // the holder. At equal coverage the colour count decides: at level 2, (4, 0) replaces (3, 0),
    // but (2, 8) replaces (4, 8) because coverage is at least the colour count.
    if (h <= 1 && c > 1)
        wins = true;
    else if (c <= 1 && h > 1)
        wins = false;
    else if (v != i)
        wins = v > i;
    else if (c == h)
        wins = false;
    else if (candidate.level == 1 || v >= c)
        wins = c < h;
    else
        wins = c > h;
    if (wins)
        slot.config = candidate;
}

void GLPlatform::fillEmptyLevels(SurfaceRow row)
{
    // Going upwards lets a gap copy a level that was itself just filled. If level 2 alone was
    // placed, level 1 repeats level 0 and level 3 repeats level 2.
    for (int32_t level = 1; level < kLevels; ++level) {
        Slot& slot = m_antialias[row][size_t(level)];
        if (slot.placed)
            continue;
        slot = {m_antialias[row][size_t(level - 1)].config, true};
        // The supersampling test stops a second raise: an empty level above a supersampled one
        // copies it as it is. The config's own level can therefore differ from its place in the
        // table.
        if (m_capabilities.supersampleEmptyLevels && level <= m_capabilities.maxAntialiasLevel
            && slot.config.supersampling <= 1) {
            slot.config.supersampling = 4;
            ++slot.config.level;
        }
    }
}

void GLPlatform::buildAntialiasTable(std::span<const GLSampleConfig> configs)
{
    // Starting afresh also drops counts set through setAntialiasSamples, so those have to be set
    // again after a rebuild.
    m_antialias = {};
    for (GLSampleConfig candidate : configs) {
        const int32_t c = candidate.colourSamples;
        const int32_t v = candidate.coverageSamples;
        // Whatever passes has at least two samples of one sort and so gets level 1 or more; level
        // 0 keeps its default configuration.
        if (v <= 1 && c < 2)
            continue;
        candidate.level = levelOf(c, v);
        // A candidate above the limit is dropped, not moved down to a lower level.
        if (candidate.level > m_capabilities.maxAntialiasLevel)
            continue;
        place(candidate, kOffscreenRow);
        place(candidate, kWindowRow);
    }
    fillEmptyLevels(kOffscreenRow);
    fillEmptyLevels(kWindowRow);
}

// The level is not checked and must be from 0 to 3. The reference points into the table, so a
// rebuild changes what it shows.
const GLSampleConfig& GLPlatform::antialiasEntry(int32_t level, SurfaceRow row) const
{
    return m_antialias[row][size_t(level)].config;
}

// Changes the colour count in place; the entry keeps its coverage and level and is not weighed
// against other candidates again.
void GLPlatform::setAntialiasSamples(int32_t level, SurfaceRow row, int32_t samples)
{
    m_antialias[row][size_t(level)].config.colourSamples = samples;
}

} // namespace coreplayer
