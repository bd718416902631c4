#pragma once

// The GPU renderer's platform object, the half that is the same on every
// platform: what the driver is (version, vendor, extensions by the suffix
// they come with), the capabilities the renderer reads, the table of
// anti-aliasing configurations per surface kind, and the changes of the
// drawable its host describes. A platform's subclass owns the context and
// the window's renderbuffer.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/eagl/GlApi.h"
#include "player/core/player/GLDrawableConfig.h"
#include "player/gpu/GLRendererHost.h"
#include "player/gpu/GLSampleConfig.h"

namespace coreplayer {

class CorePlayer;
class GLRenderSurface;

class GLPlatform {
public:
    // Change flags: the host could not describe the drawable; its origin,
    // view, visibility, full-screen state, colour bits or GPU wishes, size.
    static constexpr uint32_t kNoConfiguration = 0x80;
    static constexpr uint32_t kOriginChanged = 0x01;
    static constexpr uint32_t kViewChanged = 0x02;
    static constexpr uint32_t kVisibilityChanged = 0x04;
    static constexpr uint32_t kFormatChanged = 0x08;
    static constexpr uint32_t kFullScreenChanged = 0x10;
    static constexpr uint32_t kSizeChanged = 0x20;

    enum Vendor : int32_t { kOtherVendor = 1, kNvidia = 2, kQualcomm = 3, kImagination = 4, kArm = 5 };
    // Extension levels: absent, core, then the suffix it was found with.
    enum Suffix : int32_t { kAbsent = 0, kCore = 1, kArb = 2, kOes = 3, kExt = 4, kNv = 5, kApple = 6 };

    enum SurfaceRow : int32_t { kOffscreenRow = 0, kWindowRow = 1 };
    static constexpr int32_t kLevels = 4;

    // What the driver allows and what the renderer should prefer; the
    // platform's subclass overrides the defaults.
    struct Capabilities {
        int32_t maxAntialiasLevel = 1;
        bool exactColourBits = false;
        bool exactAlphaBits = false;
        std::array<bool, 2> multisampleAllowed = {true, true};
        std::array<bool, 2> coverageAllowed = {true, true};
        bool supersampleEmptyLevels = false;
        bool prefer16BitColour = false;
        bool targetsAsTextures = true;
        bool powerOfTwoRequired = false;
        bool packedDepthStencil = false;
        // The drawable's wish for depth, kept until the platform decides.
        bool depthFromDrawable = false;
        bool bgraUpload = false;
        // When off the compositor divides texture coordinates itself.
        bool projectiveTexturing = true;
        // Set once the driver's discard entry came with a suffix that
        // survives a present.
        bool discardAfterPresent = false;
    };

    // What the driver lists, each by the suffix it came with (kAbsent,
    // kCore or the suffix).
    struct Extensions {
        int32_t unpackSubimage = kAbsent;
        int32_t framebufferObject = kAbsent;
        // The same, with the OES form counted as absent.
        int32_t framebufferObjectCore = kAbsent;
        int32_t framebufferBlit = kAbsent;
        int32_t framebufferMultisample = kAbsent;
        int32_t framebufferMultisampleCoverage = kAbsent;
        int32_t coverageSample = kAbsent;
        int32_t s3tcUpdate = kAbsent;
        int32_t framebufferFetch = kAbsent;
        int32_t bgra = kAbsent;
        int32_t bgraUpload = kAbsent;
        int32_t discard = kAbsent;
    };

    using Proc = void (*)();
    using StorageProc = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
    using CoverageStorageProc = void (*)(GLenum, GLsizei, GLsizei, GLenum, GLsizei, GLsizei);
    using BlitProc = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    using ResolveProc = void (*)();
    using DiscardProc = void (*)(GLenum, GLsizei, const GLenum*);

    // The optional functions the driver offers; null when absent.
    struct EntryPoints {
        StorageProc storageMultisample = nullptr;
        CoverageStorageProc storageCoverage = nullptr;
        BlitProc blit = nullptr;
        ResolveProc resolve = nullptr;
        DiscardProc discard = nullptr;
    };

    explicit GLPlatform(CorePlayer* host);
    virtual ~GLPlatform() = default;
    GLPlatform(const GLPlatform&) = delete;
    GLPlatform& operator=(const GLPlatform&) = delete;

    // The major and minor version of a GL_VERSION text: the digits around
    // its first dot with a digit on each side; 0 and 0 without one.
    static void parseVersion(const char* version, int32_t& major, int32_t& minor);
    static Vendor vendorOf(const char* vendor);
    // The suffix of the first "GL_<suffix>_<name>" listed, trying ARB, OES,
    // EXT, NV and APPLE in that order; names are whole entries of the list.
    static Suffix findExtension(const char* extensions, const char* name);

    // Asks the host for the drawable again: the change flags gathered since
    // they were last cleared. Without a description the window's
    // framebuffer goes.
    uint32_t checkDrawableChange();
    const GLDrawableConfig& drawable() const { return m_drawable; }
    uint32_t changeFlags() const { return m_changeFlags; }

    // Places the driver's sample configurations by level for off-screen and
    // window surfaces; empty levels take the level below.
    void buildAntialiasTable(std::span<const GLSampleConfig> configs);
    const GLSampleConfig& antialiasEntry(int32_t level, SurfaceRow row) const;
    void setAntialiasSamples(int32_t level, SurfaceRow row, int32_t samples);

    Capabilities& capabilities() { return m_capabilities; }
    const Capabilities& capabilities() const { return m_capabilities; }

    // Has the host describe the drawable (into the record too), sets the
    // capability defaults, sets up the context, reads what the driver can
    // do and lets the platform override it, then places the anti-aliasing
    // table. False, with the platform's objects let go, when any step fails.
    bool initialize(GLDrawableConfig& description);
    // Answers and clears the lost-context flag.
    bool takeContextLost();
    void markContextLost() { m_contextLost = true; }

    // What the renderer reads of the driver: sub-image rows, framebuffer
    // fetch, BGRA uploads, projective lookups, the stencil that comes with
    // packed depth and stencil, levels, vendor and texture size.
    GLRendererHost::Capabilities rendererCapabilities() const;

    Vendor vendor() const { return m_vendor; }
    int32_t majorVersion() const { return m_major; }
    int32_t minorVersion() const { return m_minor; }
    int32_t maxTextureSize() const { return m_maxTextureSize; }
    const Extensions& extensions() const { return m_extensions; }
    const EntryPoints& entryPoints() const { return m_entryPoints; }
    const std::vector<GLSampleConfig>& sampleConfigs() const { return m_sampleConfigs; }

    // The entry of the name with the suffix; null when the extension is absent.
    Proc lookupEntryPointFor(const char* name, int32_t suffix);
    // Storage of the bound renderbuffer, with coverage samples when the
    // driver has them, else with colour samples, else plain.
    void renderbufferStorageSampled(GLenum target, GLsizei coverage, GLsizei colour, GLenum format, GLsizei width,
                                    GLsizei height);
    // False when the driver offers no such entry.
    bool resolveMultisample();
    bool discardAttachments(GLenum target, GLsizei count, const GLenum* attachments);

    // The render surfaces made over the platform's context, newest first;
    // each registers itself for its life.
    void registerSurface(GLRenderSurface& surface);
    void unregisterSurface(GLRenderSurface& surface);
    GLRenderSurface* firstSurface() const { return m_surfaces; }
    // The context's objects went (or go): every surface lets its GL objects
    // go, to be built again at its next use.
    void releaseSurfaces();

    // Every GL call of the platform goes through it.
    virtual const host::GlApi& gl() = 0;
    virtual void destroyWindowFramebuffer() = 0;
    // The size of the window's colour renderbuffer; false without one.
    virtual bool windowRenderbufferSize(int32_t* /*width*/, int32_t* /*height*/) { return false; }
    // The platform's GL objects go; true when nothing is left to do.
    virtual bool releasePlatform() { return true; }

protected:
    virtual bool setupContext() = 0;
    // What the driver offers; false without an extension list, or without
    // framebuffer objects before OpenGL ES 2.
    virtual bool detectCapabilities();
    virtual bool applyPlatformCapabilities() = 0;
    virtual Proc lookupEntryPoint(const char* name) = 0;

    void clearChangeFlags() { m_changeFlags = 0; }
    CorePlayer* host() const { return m_host; }

private:
    struct Slot {
        GLSampleConfig config;
        bool placed = false;
    };

    static int32_t levelOf(int32_t colour, int32_t coverage);
    void setCapabilityDefaults();
    bool detectExtensions(const char* list);
    void detectEntryPoints();
    void probeSampleConfigs();
    bool storageAccepted(GLsizei samples);
    void place(const GLSampleConfig& candidate, SurfaceRow row);
    void fillEmptyLevels(SurfaceRow row);

    CorePlayer* m_host;
    GLDrawableConfig m_drawable;
    uint32_t m_changeFlags = kNoConfiguration;
    Capabilities m_capabilities;
    bool m_contextLost = false;
    Vendor m_vendor = kOtherVendor;
    int32_t m_major = 0;
    int32_t m_minor = 0;
    int32_t m_maxTextureSize = 0;
    Extensions m_extensions;
    EntryPoints m_entryPoints;
    std::vector<GLSampleConfig> m_sampleConfigs;
    std::array<std::array<Slot, kLevels>, 2> m_antialias{};
    GLRenderSurface* m_surfaces = nullptr;
};

} // namespace coreplayer
