#include "player/swf/ShapeParser.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/DisplayList.h"
#include "player/geom/ArgbColor.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr uint8_t kGradientBit = 0x10;
constexpr uint8_t kBitmapBit = 0x40;
constexpr uint8_t kSolidType = 0x00;
constexpr uint8_t kRadialType = 0x12;
constexpr uint8_t kFocalRadialType = 0x13;
// The anti-aliasing factor of a drawing without a display list's raster context.
constexpr int32_t kDefaultAntialiasFactor = 4;
constexpr int32_t kMinMiterLimit = 256;

SPOINT transformed(const MATRIX& m, int32_t x, int32_t y)
{
    SPOINT out;
    MATRIX::transformPoint(m, SPOINT{x, y}, out);
    return out;
}

SPOINT midpoint(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
}

// The value at ratio between start and end, ratio a 16.16 fraction.
int32_t morphValue(int32_t start, int32_t end, int32_t ratio)
{
    return start - static_cast<int32_t>((int64_t(ratio) * (start - end) + 0x7fff) >> 16);
}

ChannelColor interpolatedColor(const ChannelColor& start, const ChannelColor& end, int32_t ratio)
{
    uint16_t w0[4] = {start.blue, start.green, start.red, start.alpha};
    uint16_t w1[4] = {end.blue, end.green, end.red, end.alpha};
    uint16_t out[4];
    interpolateWords(w0, w1, ratio, out);
    return ChannelColor{out[0], out[1], out[2], out[3]};
}

uint32_t transformedChannel(uint32_t channel, const ColorTransform::Pair& pair)
{
    const uint16_t value = static_cast<uint16_t>(((int32_t(channel) * pair.multiplier) >> 8) + pair.offset);
    if (value >> 8 == 0)
        return value;
    return static_cast<int16_t>(value) <= 0 ? 0 : 255;
}

} // namespace

ShapeParser::ShapeParser(ScriptPlayer* movie, DisplayList* displayList, const uint8_t* data, int32_t start,
                         int32_t length, const MATRIX& matrix)
    : fillChainTarget(&m_fillChain), m_displayList(displayList), m_movie(movie), m_matrix(matrix),
      m_fills(m_inlineFills), m_lines(m_inlineLines)
{
    m_inlineFills[0] = nullptr;
    m_inlineLines[0] = LineStyleEntry{};
    m_penDevice = transformed(m_matrix, 0, 0);
    m_stream.attachRaw(data, start, length);
    if ((start < 0 || (length >= 0 && start > length)) && movie && movie->player())
        movie->player()->setAborting(true);
}

ShapeParser::~ShapeParser()
{
    freeHeapArrays();
    while (m_fillChain) {
        RColor* next = m_fillChain->nextInList();
        delete m_fillChain;
        m_fillChain = next;
    }
}

void ShapeParser::freeHeapArrays()
{
    if (m_fills != m_inlineFills)
        TVgc::systemFree(m_fills);
    if (m_lines != m_inlineLines)
        TVgc::systemFree(m_lines);
    m_fills = m_inlineFills;
    m_lines = m_inlineLines;
}

int32_t ShapeParser::antialiasFactor() const
{
    // Display lists hold no raster context of their own yet.
    return kDefaultAntialiasFactor;
}

RColor* ShapeParser::newFill(int32_t orderNumber)
{
    auto* fill = new RColor;
    fill->setNextInList(*fillChainTarget);
    *fillChainTarget = fill;
    fill->setDepthKey(orderNumber);
    return fill;
}

bool ShapeParser::useFillArray(int32_t count, bool heap)
{
    if (m_fills != m_inlineFills)
        TVgc::systemFree(m_fills);
    m_fills = m_inlineFills;
    if (!heap)
        return true;
    auto* fills = static_cast<RColor**>(TVgc::systemAlloc(
        sizeof(RColor*) * (static_cast<size_t>(count) + 1), TVgc::kSystemAllocCanFail | TVgc::kSystemAllocZero));
    if (!fills)
        return false;
    m_fills = fills;
    return true;
}

bool ShapeParser::useLineArray(int32_t count, bool heap)
{
    if (m_lines != m_inlineLines)
        TVgc::systemFree(m_lines);
    m_lines = m_inlineLines;
    if (!heap)
        return true;
    auto* lines = static_cast<LineStyleEntry*>(
        TVgc::systemAlloc(sizeof(LineStyleEntry) * (static_cast<size_t>(count) + 1),
                          TVgc::kSystemAllocCanFail | TVgc::kSystemAllocZero));
    if (!lines)
        return false;
    m_lines = lines;
    return true;
}

int ShapeParser::readStyleArrays()
{
    m_stream.alignToByte();
    if (!readFillArray(false, 0) || !readLineArray(false, 0))
        return 0;
    m_stream.resetBits();
    fillBits = m_stream.readUBits(4);
    lineBits = m_stream.readUBits(4);
    return 1;
}

int ShapeParser::readMorphStyleArrays(int32_t limit)
{
    return readFillArray(true, limit) && readLineArray(true, limit) ? 1 : 0;
}

bool ShapeParser::readFillArray(bool morph, int32_t limit)
{
    m_fillCount = 0;
    m_lineCount = 0;
    int32_t count = m_stream.readU8();
    const bool extended = count == 0xff;
    if (extended)
        count = m_stream.readU16();
    if (!useFillArray(count, extended))
        return false;
    m_fills[0] = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (morph && m_stream.position() >= limit) {
            m_stream.setError();
            return false;
        }
        RColor* fill = newFill(m_fillBase + i + 1);
        m_fills[i + 1] = fill;
        m_fillCount = i + 1;
        if (morph)
            readMorphFillStyle(*fill);
        else
            readFillStyle(*fill);
        if (m_stream.error())
            return false;
    }
    return true;
}

int32_t ShapeParser::noScaleWidth(uint16_t flags, int32_t width, bool morph) const
{
    int32_t result;
    switch (flags & kNoScaleMask) {
    case 0:
        return MATRIX::scaleLength(m_matrix, width);
    case kNoHorizontalScale:
    case kNoVerticalScale: {
        SPOINT delta;
        MATRIX::deltaTransformPoint(m_matrix, SPOINT{width, width}, delta);
        result = (flags & kNoScaleMask) == kNoHorizontalScale ? delta.y : delta.x;
        break;
    }
    default:
        result = antialiasFactor() * width / (morph ? 16 : 20);
        break;
    }
    return result <= 0 ? 1 : result;
}

bool ShapeParser::readLineArray(bool morph, int32_t limit)
{
    int32_t count = m_stream.readU8();
    const bool heap = count >= kInlineLines;
    if (count == 0xff)
        count = m_stream.readU16();
    if (!useLineArray(count, heap))
        return false;
    m_lines[0] = LineStyleEntry{};
    for (int32_t i = 0; i < count; ++i) {
        if (morph && m_stream.position() >= limit) {
            m_stream.setError();
            return false;
        }
        LineStyleEntry& entry = m_lines[i + 1];
        entry = LineStyleEntry{};
        entry.fill = newFill(m_fillBase + m_fillCount + i + 1);
        entry.miterLimit = kDefaultMiterLimit;
        m_lineCount = i + 1;
        int32_t width = m_stream.readU16();
        if (morph)
            width = static_cast<uint16_t>(morphValue(width, m_stream.readU16(), morphRatio));
        if (lineStyleMode == 0) {
            entry.width = static_cast<uint16_t>(MATRIX::scaleLength(m_matrix, width));
        } else {
            uint16_t flags;
            if (lineStyleMode & 1) {
                const uint16_t b = m_stream.readU8();
                flags = static_cast<uint16_t>((b >> 6) << 8 | b);
            } else {
                flags = m_stream.readU16();
            }
            entry.lineFlags = flags;
            if ((flags & kJoinMask) == kMiterJoin)
                entry.miterLimit = static_cast<uint16_t>(std::max<int32_t>(m_stream.readU16(), kMinMiterLimit));
            entry.width = static_cast<uint16_t>(noScaleWidth(flags, width, morph));
            if (morph && (flags & kNoScaleMask)) {
                SPOINT probe;
                MATRIX::deltaTransformPoint(m_matrix, SPOINT{100, 100}, probe);
                if (probe.x == 0 || probe.y == 0)
                    entry.lineFlags = 0;
            }
            if (flags & kHasFill) {
                if (m_stream.error())
                    return false;
                if (morph)
                    readMorphFillStyle(*entry.fill);
                else
                    readFillStyle(*entry.fill);
                if (m_stream.error())
                    return false;
                continue;
            }
        }
        ChannelColor color;
        m_stream.readChannelColor(color, hasAlpha);
        if (morph) {
            ChannelColor end;
            m_stream.readChannelColor(end, hasAlpha);
            color = interpolatedColor(color, end, morphRatio);
        }
        storeColor(*entry.fill, color);
        if (m_stream.error())
            return false;
    }
    return true;
}

void ShapeParser::storeColor(RColor& fill, ChannelColor color)
{
    ColorTransformOps::apply(colorTransform, &color, 1);
    fill.setSolid(nullptr, color.red, color.green, color.blue, color.alpha);
}

void ShapeParser::checkPosition()
{
    if (m_stream.position() < 0 || m_stream.position() > m_stream.dataLength())
        m_stream.setError();
}

void ShapeParser::transformGradientColors(const ColorTransform& transform, uint8_t& count, uint32_t* colors)
{
    if (!transform.flags)
        return;
    count = static_cast<uint8_t>(std::min<int32_t>(count, GradientStops::kMaxStops));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = colors[i];
        colors[i] = transformedChannel(c >> 24, transform.alpha) << 24 |
                    transformedChannel(c >> 16 & 0xff, transform.red) << 16 |
                    transformedChannel(c >> 8 & 0xff, transform.green) << 8 |
                    transformedChannel(c & 0xff, transform.blue);
    }
}

void ShapeParser::readGradient(RColor& fill, uint8_t type, bool morph)
{
    MATRIX matrix;
    m_stream.readMatrix(matrix);
    if (morph) {
        MATRIX end;
        m_stream.readMatrix(end);
        if (m_stream.error())
            return;
        MATRIX start = matrix;
        MATRIX::interpolate(start, end, morphRatio, matrix, m_displayList ? m_displayList->player() : nullptr);
    }
    if (m_stream.error())
        return;
    const uint8_t g = m_stream.readU8();
    fill.setKind(RColor::kGradient);
    GradientFill& record = *fill.gradient();
    record.type = type;
    record.cachedRamp = nullptr;
    record.fillMatrix = matrix;
    record.mode = g >> 4;
    record.stops.count = g & 0xf;
    bool transparent = false;
    for (int32_t i = 0; i < record.stops.count; ++i) {
        int32_t ratio = m_stream.readU8();
        uint32_t color = m_stream.readRgb(hasAlpha);
        transparent |= color >> 24 != 255;
        if (morph) {
            const int32_t endRatio = m_stream.readU8();
            const uint32_t endColor = m_stream.readRgb(hasAlpha);
            transparent |= endColor >> 24 != 255;
            ratio = morphValue(ratio, endRatio, morphRatio) & 0xff;
            color = interpolateRgba(color, endColor, morphRatio);
        }
        record.stops.ratios[i] = static_cast<uint8_t>(ratio);
        record.stops.colors[i] = color;
    }
    if (colorTransform.flags) {
        transformGradientColors(colorTransform, record.stops.count, record.stops.colors);
        if (colorTransform.alpha.multiplier < 256 || colorTransform.alpha.offset < 0)
            transparent = true;
    }
    fill.setBlend(transparent ? RColor::kTransparent : RColor::kOpaque);
    if (type == kFocalRadialType) {
        const int32_t start = static_cast<int16_t>(m_stream.readU16());
        if (morph) {
            const int32_t end = static_cast<int16_t>(m_stream.readU16());
            record.focalPoint = static_cast<int16_t>(start + ((int64_t(end - start) * morphRatio + 0x8000) >> 16));
        } else {
            record.focalPoint = static_cast<int16_t>(start);
        }
        return;
    }
    record.focalPoint = 0;
    if (type == kRadialType && (record.mode & GradientFill::kSpreadMask))
        record.type = kFocalRadialType;
}

void ShapeParser::readBitmapFill(RColor& fill, bool morph)
{
    m_stream.readU16();
    MATRIX matrix;
    m_stream.readMatrix(matrix);
    if (morph)
        m_stream.readMatrix(matrix);
    if (m_stream.error())
        return;
    // What a fill whose id names no decodable bitmap draws.
    fill.setSolid(nullptr, 255, 0, 0, 255);
}

void ShapeParser::readFillStyle(RColor& fill)
{
    const uint8_t type = m_stream.readU8();
    if (type & kGradientBit) {
        readGradient(fill, type, false);
    } else if (type & kBitmapBit) {
        readBitmapFill(fill, false);
    } else if (type == kSolidType) {
        ChannelColor color;
        m_stream.readChannelColor(color, hasAlpha);
        storeColor(fill, color);
    } else {
        m_stream.setError();
        return;
    }
    checkPosition();
}

void ShapeParser::readMorphFillStyle(RColor& fill)
{
    const uint8_t type = m_stream.readU8();
    if (type & kGradientBit) {
        readGradient(fill, type, true);
    } else if (type & kBitmapBit) {
        readBitmapFill(fill, true);
    } else {
        // A morph shape rejects no type: anything else is solid.
        ChannelColor start, end;
        m_stream.readChannelColor(start, hasAlpha);
        m_stream.readChannelColor(end, hasAlpha);
        storeColor(fill, interpolatedColor(start, end, morphRatio));
    }
    checkPosition();
}

int ShapeParser::readShapeRecord(CURVE& curve)
{
    if (m_stream.readBit()) {
        const bool straight = m_stream.readBit();
        const int32_t n = static_cast<int32_t>(m_stream.readUBits(4)) + 2;
        curve.anchor1 = m_penDevice;
        if (straight) {
            if (m_stream.readBit()) {
                m_penX += m_stream.readSBits(n);
                m_penY += m_stream.readSBits(n);
            } else if (m_stream.readBit()) {
                m_penY += m_stream.readSBits(n);
            } else {
                m_penX += m_stream.readSBits(n);
            }
            curve.anchor2 = transformed(m_matrix, m_penX, m_penY);
            curve.control = midpoint(curve.anchor1, curve.anchor2);
            curve.isLine = 1;
        } else {
            m_penX += m_stream.readSBits(n);
            m_penY += m_stream.readSBits(n);
            curve.control = transformed(m_matrix, m_penX, m_penY);
            m_penX += m_stream.readSBits(n);
            m_penY += m_stream.readSBits(n);
            curve.anchor2 = transformed(m_matrix, m_penX, m_penY);
            curve.isLine = 0;
        }
        m_penDevice = curve.anchor2;
        return 0;
    }
    const uint32_t flags = m_stream.readUBits(5);
    if (!flags)
        return kEndOfShape;
    if (flags & kMoveTo) {
        const int32_t bits = static_cast<int32_t>(m_stream.readUBits(5));
        m_penX = m_stream.readSBits(bits);
        m_penY = m_stream.readSBits(bits);
        m_penDevice = transformed(m_matrix, m_penX, m_penY);
    }
    if (flags & kFill0)
        m_fill0Index = static_cast<int32_t>(m_stream.readUBits(static_cast<int32_t>(fillBits)));
    if (flags & kFill1)
        m_fill1Index = static_cast<int32_t>(m_stream.readUBits(static_cast<int32_t>(fillBits)));
    if (flags & kLine)
        m_lineIndex = static_cast<int32_t>(m_stream.readUBits(static_cast<int32_t>(lineBits)));
    if (flags & kNewStyles) {
        m_fillBase += m_lineCount + m_fillCount;
        readStyleArrays();
    }
    for (int32_t* index : {&m_fill0Index, &m_fill1Index, &m_lineIndex}) {
        const int32_t limit = index == &m_lineIndex ? m_lineCount : m_fillCount;
        if (*index < 0 || *index > limit) {
            *index = 0;
            if (!lenientIndices)
                m_stream.setError();
        }
    }
    return static_cast<int>(flags);
}

} // namespace coreplayer
