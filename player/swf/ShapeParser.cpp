/*
 * Reads shape data from a bit stream: style arrays become RColor fills and line entries, and shape
 * records become device-space curves or style changes. Each style is read and built through a
 * FillBuilder on this parser. readShapeRecord uses the index widths and style counts left by the
 * last style arrays, so these must be read before the records that select styles. The pen is kept
 * both in shape units and as a transformed point, and both carry over from one record to the next.
 */
#include "player/swf/ShapeParser.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/render/raster/RColor.h"
#include "player/swf/FillBuilder.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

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
    // The shift rounds down: 3 and 4 give 3.
    return SPOINT{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
}

} // namespace

ShapeParser::ShapeParser(ScriptPlayer* movie, DisplayList* displayList, const uint8_t* data, int32_t start,
                         int32_t length, const MATRIX& matrix)
    : fillChainTarget(&m_fillChain), m_displayList(displayList), m_movie(movie), m_matrix(matrix),
      m_fills(m_inlineFills), m_lines(m_inlineLines)
{
    // Entry 0 of both arrays stands for no style, so real styles count from 1.
    m_inlineFills[0] = nullptr;
    m_inlineLines[0] = LineStyleEntry{};
    m_penDevice = transformed(m_matrix, 0, 0);
    m_stream.attachRaw(data, start, length);
    // A start outside the data aborts the player; a negative length skips the upper check.
    if ((start < 0 || (length >= 0 && start > length)) && movie && movie->player())
        movie->player()->setAborting(true);
}

ShapeParser::~ShapeParser()
{
    // The arrays hold only pointers and entries. The fills themselves belong to the chain and are
    // deleted below, but those linked through another fillChainTarget are not in it and outlive
    // the parser.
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
    // New fills go in at the front, so the chain runs from the newest to the oldest.
    fill->setNextInList(*fillChainTarget);
    *fillChainTarget = fill;
    fill->setDepthKey(orderNumber);
    return fill;
}

bool ShapeParser::useFillArray(int32_t count, bool heap)
{
    if (m_fills != m_inlineFills)
        TVgc::systemFree(m_fills);
    // Going back to the inline array before allocating leaves m_fills valid when the allocation
    // fails.
    m_fills = m_inlineFills;
    if (!heap)
        return true;
    // One more than count, for the empty entry 0. The memory is zeroed, so entries not yet read
    // are null.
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
    // The two index widths follow the arrays as 4 bits each, starting on a fresh byte. They hold
    // for the records that follow, until the next style arrays.
    m_stream.resetBits();
    fillBits = m_stream.readUBits(4);
    lineBits = m_stream.readUBits(4);
    return 1;
}

int ShapeParser::readMorphStyleArrays(int32_t limit)
{
    // Unlike readStyleArrays this neither aligns the stream nor reads index widths; it only bounds
    // both arrays by limit.
    return readFillArray(true, limit) && readLineArray(true, limit) ? 1 : 0;
}

bool ShapeParser::readFillArray(bool morph, int32_t limit)
{
    // Both counts drop to zero first, so after a failure here no line of the previous arrays
    // counts as valid.
    m_fillCount = 0;
    m_lineCount = 0;
    int32_t count = m_stream.readU8();
    const bool extended = count == 0xff;
    // The byte 0xff announces a 16-bit count: ff 2c 01 gives 300. Only this form uses a heap
    // array.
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
        // The count grows with each entry, so after an error it covers just the fills that were
        // created.
        m_fillCount = i + 1;
        readStyle(*fill, morph);
        if (m_stream.error())
            return false;
    }
    return true;
}

int32_t ShapeParser::noScaleWidth(uint16_t flags, int32_t width, bool morph) const
{
    int32_t result;
    switch (flags & kNoScaleMask) {
    // A line that scales in both directions returns here, without the minimum of 1 applied below.
    case 0:
        return MATRIX::scaleLength(m_matrix, width);
    case kNoHorizontalScale:
    case kNoVerticalScale: {
        SPOINT delta;
        MATRIX::deltaTransformPoint(m_matrix, SPOINT{width, width}, delta);
        // A width that must not follow the horizontal scale is taken from the vertical one, and
        // the other way round.
        result = (flags & kNoScaleMask) == kNoHorizontalScale ? delta.y : delta.x;
        break;
    }
    default:
        // With neither scale the matrix plays no part: at factor 4 a width of 20 gives 4, and a
        // width of 1 gives 0, which is raised to 1.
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
        // A morph stores the start width and then the end width, and the entry gets their blend at
        // morphRatio.
        if (morph)
            width = static_cast<uint16_t>(FillBuilder::morphValue(width, m_stream.readU16(), morphRatio));
        if (lineStyleMode == 0) {
            entry.width = static_cast<uint16_t>(MATRIX::scaleLength(m_matrix, width));
        } else {
            uint16_t flags;
            if (lineStyleMode & 1) {
                const uint16_t b = m_stream.readU8();
                // The byte's top two bits are copied to bits 8 and 9, where the 16-bit form is
                // tested too: 0xc1 becomes 0x3c1.
                flags = static_cast<uint16_t>((b >> 6) << 8 | b);
            } else {
                flags = m_stream.readU16();
            }
            entry.lineFlags = flags;
            // The limit is in the stream only for miter joins, so reading it for others would
            // shift all that follows. A value of 100 is raised to 256.
            if ((flags & kJoinMask) == kMiterJoin)
                entry.miterLimit = static_cast<uint16_t>(std::max<int32_t>(m_stream.readU16(), kMinMiterLimit));
            entry.width = static_cast<uint16_t>(noScaleWidth(flags, width, morph));
            if (morph && (flags & kNoScaleMask)) {
                SPOINT probe;
                MATRIX::deltaTransformPoint(m_matrix, SPOINT{100, 100}, probe);
                // A matrix that flattens either axis drops the entry's flags.
                if (probe.x == 0 || probe.y == 0)
                    entry.lineFlags = 0;
            }
            // This tests the flags as read, not entry.lineFlags, which may just have been cleared:
            // the fill style is in the stream either way and must be consumed.
            if (flags & kHasFill) {
                if (m_stream.error())
                    return false;
                readStyle(*entry.fill, morph);
                if (m_stream.error())
                    return false;
                // A line with its own fill has no colour in the stream.
                continue;
            }
        }
        ChannelColor color;
        m_stream.readChannelColor(color, hasAlpha);
        if (morph) {
            ChannelColor end;
            m_stream.readChannelColor(end, hasAlpha);
            color = FillBuilder::morphColor(color, end, morphRatio);
        }
        FillBuilder builder(*this);
        builder.storeColor(*entry.fill, color);
        if (m_stream.error())
            return false;
        builder.buildFill(*entry.fill, buildFills, nullptr, false);
    }
    return true;
}

void ShapeParser::readFillStyle(RColor& fill)
{
    FillBuilder(*this).readFillStyle(fill);
}

void ShapeParser::readMorphFillStyle(RColor& fill)
{
    FillBuilder(*this).readMorphFillStyle(fill);
}

void ShapeParser::buildFill(RColor& fill, bool prepare, const MATRIX* cellMatrix, bool cellAfter)
{
    FillBuilder(*this).buildFill(fill, prepare, cellMatrix, cellAfter);
}

// A fill style, or a line's fill, read and built.
void ShapeParser::readStyle(RColor& fill, bool morph)
{
    FillBuilder builder(*this);
    if (morph)
        builder.readMorphFillStyle(fill);
    else
        builder.readFillStyle(fill);
    // A fill whose data ended in an error is left unbuilt; callers check the stream's error.
    if (!m_stream.error())
        builder.buildFill(fill, buildFills, nullptr, false);
}

// Returns 0 for an edge, with curve filled in, kEndOfShape at the end, or the nonzero flags of a
// style change, which leaves curve untouched.
int ShapeParser::readShapeRecord(CURVE& curve)
{
    if (m_stream.readBit()) {
        const bool straight = m_stream.readBit();
        const int32_t n = static_cast<int32_t>(m_stream.readUBits(4)) + 2;
        // The edge starts at the very point where the last one ended, so neighbouring edges meet
        // without a rounding gap.
        curve.anchor1 = m_penDevice;
        if (straight) {
            // A first bit of 1 means both deltas follow; otherwise a second bit picks vertical (1)
            // or horizontal (0), and the other coordinate stays.
            if (m_stream.readBit()) {
                m_penX += m_stream.readSBits(n);
                m_penY += m_stream.readSBits(n);
            } else if (m_stream.readBit()) {
                m_penY += m_stream.readSBits(n);
            } else {
                m_penX += m_stream.readSBits(n);
            }
            // Deltas add up in shape units and only the sum is transformed, so rounding does not
            // build up along the path.
            curve.anchor2 = transformed(m_matrix, m_penX, m_penY);
            curve.control = midpoint(curve.anchor1, curve.anchor2);
            curve.isLine = 1;
        } else {
            m_penX += m_stream.readSBits(n);
            m_penY += m_stream.readSBits(n);
            m_shapeControl = SPOINT{m_penX, m_penY};
            curve.control = transformed(m_matrix, m_penX, m_penY);
            // The anchor's deltas count from the control point, not from the start of the curve.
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
        // A move sets the pen outright, where edges add to it.
        m_penX = m_stream.readSBits(bits);
        m_penY = m_stream.readSBits(bits);
        m_penDevice = transformed(m_matrix, m_penX, m_penY);
    }
    // The indices are read with the widths in force before any new styles in this record, so this
    // must come before readStyleArrays.
    if (flags & kFill0)
        m_fill0Index = static_cast<int32_t>(m_stream.readUBits(static_cast<int32_t>(fillBits)));
    if (flags & kFill1)
        m_fill1Index = static_cast<int32_t>(m_stream.readUBits(static_cast<int32_t>(fillBits)));
    if (flags & kLine)
        m_lineIndex = static_cast<int32_t>(m_stream.readUBits(static_cast<int32_t>(lineBits)));
    if (flags & kNewStyles) {
        // The base moves past the old styles before their counts are reset: after two fills and
        // three lines from base 0, the next fill gets number 6.
        m_fillBase += m_lineCount + m_fillCount;
        readStyleArrays();
    }
    // Indices kept from earlier records are checked too, against the counts after any new styles.
    // With two fills, index 3 falls back to 0, no style, and is an error unless lenientIndices is
    // set.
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
