/*
 * Reads filter records from a stream and appends one filter per known record to a list. The first
 * overload reads a count byte and then each record: an id byte followed by the fields of that
 * kind, which readRecord picks. The second overload rebuilds that layout from a stored placement
 * list and passes it to the first. Field order is fixed by the format, so the reads must keep
 * their sequence, and values that are not kept must still be read.
 */
#include "player/render/filters/ParseFilterList.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/NodeList.h"
#include "player/swf/FilterList.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

namespace {

// The field types of filter records over the stream; a short read sets the
// stream's error and reads 0.
class FilterFields {
public:
    explicit FilterFields(SwfStream& stream) : m_stream(stream) {}

    uint8_t u8() { return m_stream.readU8(); }
    uint16_t fixed8() { return m_stream.readU16(); }
    // 16.16 fixed point: 0x00018000 reads as 1.5.
    double unsignedFixed() { return double(m_stream.readU32()) / 65536.0; }
    // The cast to a signed type comes before the division, so 0xFFFF0000 reads as -1.0 rather than
    // 65535.0.
    double signedFixed() { return double(int32_t(m_stream.readU32())) / 65536.0; }
    float f32()
    {
        const uint32_t bits = m_stream.readU32();
        float value;
        // Copies the bit pattern; a plain conversion would turn the bits into a number.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // R, G, B, A bytes as 0xAARRGGBB.
    uint32_t rgba()
    {
        // One statement per byte fixes the order of the reads; within a single expression the
        // order would be unspecified.
        const uint32_t r = u8();
        const uint32_t g = u8();
        const uint32_t b = u8();
        const uint32_t a = u8();
        return a << 24 | r << 16 | g << 8 | b;
    }
    double blurAmount() { return std::min(unsignedFixed(), FilterRecord::kMaxBlur); }

private:
    SwfStream& m_stream;
};

// The quality takes the bits the flags leave free: four (0..15) when the record has an on-top
// flag, else five (0..31). The byte 0xB1 gives inner, composite and on top with quality 1 in the
// first case, and inner and composite with quality 17 in the second.
void readShadowFlags(FilterFields& in, FilterRecord& record, bool hasOnTop)
{
    const uint8_t flags = in.u8();
    record.inner = (flags & 0x80) != 0;
    record.knockout = (flags & 0x40) != 0;
    record.compositeSource = (flags & 0x20) != 0;
    if (hasOnTop) {
        record.onTop = (flags & 0x10) != 0;
        record.quality = flags & 0x0f;
    } else {
        record.quality = flags & 0x1f;
    }
}

// The fields every shadow-family record ends with: blurs, the move unless
// the kind has none, strength and flags.
void readShadowTail(FilterFields& in, FilterRecord& record, bool moves, bool hasOnTop)
{
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    // A glow stores no angle or distance, so both keep the record's default of 0.
    if (moves) {
        record.angle = in.signedFixed();
        record.distance = in.signedFixed();
    }
    // Kept as the raw 8.8 number: 0x0180 is 384, or 1.5.
    record.strength = in.fixed8();
    readShadowFlags(in, record, hasOnTop);
}

void readBlur(FilterFields& in, FilterRecord& record)
{
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    // The quality sits in the top five bits: 0x18 gives 3.
    record.quality = in.u8() >> 3;
}

void readGradient(FilterFields& in, FilterRecord& record)
{
    const int32_t count = in.u8();
    record.gradientCount = std::min(count, FilterRecord::kMaxGradientEntries);
    // Runs to the stored count, not the kept one. All colours come before all ratios, so stopping
    // at 16 would make the leftover colours read as ratios.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t colour = in.rgba();
        if (i < FilterRecord::kMaxGradientEntries)
            record.gradientColors[size_t(i)] = colour;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t ratio = in.u8();
        if (i < FilterRecord::kMaxGradientEntries)
            record.gradientRatios[size_t(i)] = ratio;
    }
    readShadowTail(in, record, true, true);
    // Relies on readRecord having set the kind before calling.
    record.twoSided = record.kind == FilterRecord::kGradientBevel;
}

void readConvolution(FilterFields& in, FilterRecord& record)
{
    // A stored size may reach 255 x 255; a filter made by script cannot
    // exceed 15 x 15, so the stored matrix keeps its top-left 15 x 15
    // entries and the rest of its rows are read past.
    const int32_t storedX = in.u8();
    const int32_t storedY = in.u8();
    record.matrixX = std::min(storedX, FilterRecord::kMaxMatrixSide);
    record.matrixY = std::min(storedY, FilterRecord::kMaxMatrixSide);
    record.divisor = in.f32();
    record.bias = in.f32();
    record.matrix.assign(size_t(record.matrixX) * size_t(record.matrixY), 0.0f);
    for (int32_t y = 0; y < storedY; ++y)
        for (int32_t x = 0; x < storedX; ++x) {
            const float value = in.f32();
            // Entries are packed by the kept width: with a stored width of 20, column 2 of row 1
            // goes to index 1 x 15 + 2 = 17.
            if (x < record.matrixX && y < record.matrixY)
                record.matrix[size_t(y) * size_t(record.matrixX) + size_t(x)] = value;
        }
    record.defaultColor = in.rgba();
    const uint8_t flags = in.u8();
    record.preserveAlpha = (flags & 0x01) != 0;
    record.clamp = (flags & 0x02) != 0;
}

void readColorMatrix(FilterFields& in, FilterRecord& record)
{
    for (float& value : record.colorMatrix)
        value = in.f32();
}

// The record's parameters after its id; false for an id with no filter.
bool readRecord(FilterFields& in, uint8_t id, FilterRecord& record)
{
    // Set before the fields are read, because readGradient looks at it.
    record.kind = id;
    switch (id) {
    case FilterRecord::kDropShadow:
    case FilterRecord::kGlow:
        record.color = in.rgba();
        readShadowTail(in, record, id == FilterRecord::kDropShadow, false);
        return true;
    case FilterRecord::kBlur:
        readBlur(in, record);
        return true;
    case FilterRecord::kBevel:
        // The first colour lights the bevel.
        record.highlightColor = in.rgba();
        record.color = in.rgba();
        readShadowTail(in, record, true, true);
        record.twoSided = true;
        return true;
    case FilterRecord::kGradientGlow:
    case FilterRecord::kGradientBevel:
        readGradient(in, record);
        return true;
    case FilterRecord::kConvolution:
        readConvolution(in, record);
        return true;
    case FilterRecord::kColorMatrix:
        readColorMatrix(in, record);
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns the stream position after the last record, or 0 on failure; the count byte has been read
// by then, so a success is not 0. Filters appended before a failure stay in the list, so a caller
// that wants all or nothing must clear it.
int32_t ParseFilterList(NodeList& list, SwfStream& stream)
{
    if (stream.error() || stream.position() < 0 || stream.position() > stream.dataLength()) {
        stream.setError();
        return 0;
    }
    FilterFields in(stream);
    const int32_t count = in.u8();
    for (int32_t i = 0; i < count; ++i) {
        // Records are still due but the tag has ended, so the list is cut short.
        if (stream.position() >= stream.tagEnd())
            return 0;
        if (stream.error() || stream.position() < 0) {
            stream.setError();
            return 0;
        }
        FilterRecord record;
        if (readRecord(in, in.u8(), record))
            list.append(BitmapFilter::create(record));
    }
    // Short reads give zeros and set the error, so one test here catches a last record that was
    // cut off.
    return stream.error() ? 0 : stream.position();
}

bool ParseFilterList(NodeList& list, const FilterList& placement)
{
    // No filters counts as success and leaves the list untouched.
    if (placement.empty())
        return true;
    std::vector<uint8_t> bytes;
    bytes.reserve(placement.records().size() + 1);
    // Supplies the leading count byte that the other overload expects.
    bytes.push_back(uint8_t(placement.count()));
    bytes.insert(bytes.end(), placement.records().begin(), placement.records().end());
    SwfStream stream;
    stream.attachRaw(bytes.data(), 0, int32_t(bytes.size()));
    return ParseFilterList(list, stream) != 0;
}

} // namespace coreplayer
