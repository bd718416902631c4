#include "player/gpu/GLPlatform.h"

#include <cctype>
#include <cstring>
#include <string>

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {

constexpr const char* kSuffixes[] = {"ARB", "OES", "EXT", "NV", "APPLE"};

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A name that is only a prefix of a longer one (a multisample extension and
// its coverage form) is not that extension.
bool listsWhole(const char* extensions, const std::string& entry)
{
    const size_t length = entry.size();
    for (const char* at = std::strstr(extensions, entry.c_str()); at; at = std::strstr(at + 1, entry.c_str())) {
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

void GLPlatform::parseVersion(const char* version, int32_t& major, int32_t& minor)
{
    major = minor = 0;
    if (!version)
        return;
    for (const char* dot = std::strchr(version, '.'); dot; dot = std::strchr(dot + 1, '.')) {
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
        m_changeFlags |= kNoConfiguration;
        destroyWindowFramebuffer();
        return m_changeFlags;
    }
    m_changeFlags &= ~kNoConfiguration;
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
    m_drawable = fresh;
    return m_changeFlags;
}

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
    for (int32_t level = 1; level < kLevels; ++level) {
        Slot& slot = m_antialias[row][size_t(level)];
        if (slot.placed)
            continue;
        slot = {m_antialias[row][size_t(level - 1)].config, true};
        if (m_capabilities.supersampleEmptyLevels && level <= m_capabilities.maxAntialiasLevel
            && slot.config.supersampling <= 1) {
            slot.config.supersampling = 4;
            ++slot.config.level;
        }
    }
}

void GLPlatform::buildAntialiasTable(std::span<const GLSampleConfig> configs)
{
    m_antialias = {};
    for (GLSampleConfig candidate : configs) {
        const int32_t c = candidate.colourSamples;
        const int32_t v = candidate.coverageSamples;
        if (v <= 1 && c < 2)
            continue;
        candidate.level = levelOf(c, v);
        if (candidate.level > m_capabilities.maxAntialiasLevel)
            continue;
        place(candidate, kOffscreenRow);
        place(candidate, kWindowRow);
    }
    fillEmptyLevels(kOffscreenRow);
    fillEmptyLevels(kWindowRow);
}

const GLSampleConfig& GLPlatform::antialiasEntry(int32_t level, SurfaceRow row) const
{
    return m_antialias[row][size_t(level)].config;
}

void GLPlatform::setAntialiasSamples(int32_t level, SurfaceRow row, int32_t samples)
{
    m_antialias[row][size_t(level)].config.colourSamples = samples;
}

} // namespace coreplayer
