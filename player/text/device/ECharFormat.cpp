/*
 * Stores, copies and compares character formats and caches their font metrics. The kMetricsValid
 * bit in styleFlags says whether ascent, descent and halfExtent can be used: the setters clear it,
 * and bindMetrics fills the numbers from a device and sets it again. Size and style are public
 * fields, so code that writes them directly must call invalidateMetrics itself.
 */
#include "player/text/device/ECharFormat.h"

#include <strings.h>

#include "player/text/device/EDevice.h"

namespace coreplayer {

namespace {

std::string cut(const std::string& text, size_t length) { return text.size() > length ? text.substr(0, length) : text; }

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

uint32_t withoutMetricsBit(uint32_t flags) { return flags & ~uint32_t(ECharFormat::kMetricsValid); }

} // namespace

ECharFormat::ECharFormat() : m_font(EFont::createPlatformFont(this)) {}

// The font object must exist before the assignment, which copies into it. Each format owns its own
// font, so changing a copy leaves the source alone.
ECharFormat::ECharFormat(const ECharFormat& other) : m_font(EFont::createPlatformFont(this)) { *this = other; }

ECharFormat& ECharFormat::operator=(const ECharFormat& other)
{
    if (this == &other)
        return *this;
    m_font->copyFrom(*other.m_font);
    m_target = cut(other.m_target, kMaxTargetLength);
    m_url = other.m_url;
    imageHtml = other.imageHtml;
    // The valid bit travels with the flags, so the three metrics below must be copied too.
    styleFlags = other.styleFlags;
    color = other.color;
    size = other.size;
    letterSpacing = other.letterSpacing;
    ascent = other.ascent;
    descent = other.descent;
    halfExtent = other.halfExtent;
    return *this;
}

ECharFormat::~ECharFormat() = default;

void ECharFormat::invalidateMetrics()
{
    ascent = descent = halfExtent = -1;
    styleFlags &= ~uint32_t(kMetricsValid);
}

void ECharFormat::setUrl(const std::string& text, bool whole)
{
    // Without whole, a text of 200 bytes is kept as its first 128.
    m_url = whole ? text : cut(text, kMaxUrlLength);
    invalidateMetrics();
}

void ECharFormat::setTarget(const std::string& text)
{
    m_target = cut(text, kMaxTargetLength);
    invalidateMetrics();
}

void ECharFormat::setFont(const char* name, int32_t swfVersion)
{
    m_font->setName(name, swfVersion);
    invalidateMetrics();
}

void ECharFormat::set(const char* name, int32_t newSize, uint32_t newStyle, uint32_t newColor, int32_t swfVersion)
{
    m_font->setName(name, swfVersion);
    // This replaces the valid bit as well. newStyle must come without it, or the -1 metrics below
    // would pass as measured.
    styleFlags = newStyle;
    color = newColor;
    size = newSize;
    m_target.clear();
    m_url.clear();
    imageHtml.clear();
    ascent = descent = halfExtent = -1;
}

bool ECharFormat::equals(const ECharFormat& other) const
{
    // The target compares without regard to case, the URL exactly. The metrics bit is masked out,
    // so a measured format equals the same format not yet measured.
    return m_font->namesEqual(*other.m_font) && sameIgnoringCase(m_target, other.m_target) && m_url == other.m_url
        && imageHtml == other.imageHtml && size == other.size
        && withoutMetricsBit(styleFlags) == withoutMetricsBit(other.styleFlags) && color == other.color
        && letterSpacing == other.letterSpacing;
}

// Leaves out the inline image as well as the URL and target.
bool ECharFormat::equalsIgnoringLink(const ECharFormat& other) const
{
    return m_font->namesEqual(*other.m_font) && size == other.size
        && withoutMetricsBit(styleFlags) == withoutMetricsBit(other.styleFlags) && color == other.color
        && letterSpacing == other.letterSpacing;
}

void ECharFormat::bindMetrics(EDevice& device, int32_t swfVersion)
{
    // The bit records neither device nor version, so a caller that changes either must invalidate
    // first.
    if (styleFlags & kMetricsValid)
        return;
    device.invalidateGpuText();
    // The font is selected before the metrics are asked for, because getMetrics reads the device's
    // selected format. This replaces whatever format was selected before.
    device.selectFontForMetrics(*this, swfVersion);
    device.getMetrics(ascent, descent, halfExtent);
    styleFlags |= kMetricsValid;
}

} // namespace coreplayer
