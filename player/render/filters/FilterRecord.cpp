#include "player/render/filters/FilterRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/swf/FilterList.h"

namespace coreplayer {

namespace {

// Little-endian fields of a filter record; past the end every read is 0.
class RecordBytes {
public:
    RecordBytes(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    uint8_t u8() { return m_at < m_bytes.size() ? m_bytes[m_at++] : (++m_at, 0); }
    uint32_t u32()
    {
        uint32_t value = 0;
        for (int32_t i = 0; i < 4; ++i)
            value |= uint32_t(u8()) << (8 * i);
        return value;
    }
    uint16_t u16() { return uint16_t(u8() | u8() << 8); }
    double unsignedFixed() { return double(u32()) / 65536.0; }
    double signedFixed() { return double(int32_t(u32())) / 65536.0; }
    float f32()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // R, G, B, A bytes as 0xAARRGGBB.
    uint32_t rgba()
    {
        const uint32_t r = u8();
        const uint32_t g = u8();
        const uint32_t b = u8();
        const uint32_t a = u8();
        return a << 24 | r << 16 | g << 8 | b;
    }
    double blurAmount() { return std::min(unsignedFixed(), FilterRecord::kMaxBlur); }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

void readShadowFlags(RecordBytes& in, FilterRecord& record, bool hasOnTop)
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

void readDropShadow(RecordBytes& in, FilterRecord& record)
{
    record.color = in.rgba();
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    record.angle = in.signedFixed();
    record.distance = in.signedFixed();
    record.strength = in.u16();
    readShadowFlags(in, record, false);
}

void readBlur(RecordBytes& in, FilterRecord& record)
{
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    record.quality = in.u8() >> 3;
}

void readGlow(RecordBytes& in, FilterRecord& record)
{
    record.color = in.rgba();
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    record.strength = in.u16();
    readShadowFlags(in, record, false);
}

void readBevel(RecordBytes& in, FilterRecord& record)
{
    record.highlightColor = in.rgba();
    record.color = in.rgba();
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    record.angle = in.signedFixed();
    record.distance = in.signedFixed();
    record.strength = in.u16();
    readShadowFlags(in, record, true);
    record.twoSided = true;
}

void readGradient(RecordBytes& in, FilterRecord& record)
{
    const int32_t count = in.u8();
    record.gradientCount = std::min(count, FilterRecord::kMaxGradientEntries);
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
    record.blurX = in.blurAmount();
    record.blurY = in.blurAmount();
    record.angle = in.signedFixed();
    record.distance = in.signedFixed();
    record.strength = in.u16();
    readShadowFlags(in, record, true);
    record.twoSided = record.kind == FilterRecord::kGradientBevel;
}

void readConvolution(RecordBytes& in, FilterRecord& record)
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
            if (x < record.matrixX && y < record.matrixY)
                record.matrix[size_t(y) * size_t(record.matrixX) + size_t(x)] = value;
        }
    record.defaultColor = in.rgba();
    const uint8_t flags = in.u8();
    record.preserveAlpha = (flags & 0x01) != 0;
    record.clamp = (flags & 0x02) != 0;
}

void readColorMatrix(RecordBytes& in, FilterRecord& record)
{
    for (float& value : record.colorMatrix)
        value = in.f32();
}

bool readRecord(RecordBytes& in, uint8_t id, FilterRecord& record)
{
    record.kind = id;
    switch (id) {
    case FilterRecord::kDropShadow:
        readDropShadow(in, record);
        return true;
    case FilterRecord::kBlur:
        readBlur(in, record);
        return true;
    case FilterRecord::kGlow:
        readGlow(in, record);
        return true;
    case FilterRecord::kBevel:
        readBevel(in, record);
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

uint8_t displacementChannel(uint32_t argb, int32_t component)
{
    switch (component) {
    case FilterRecord::kRed:
        return uint8_t(argb >> 16);
    case FilterRecord::kGreen:
        return uint8_t(argb >> 8);
    case FilterRecord::kBlue:
        return uint8_t(argb);
    case FilterRecord::kAlpha:
        return uint8_t(argb >> 24);
    default:
        return 128;
    }
}

std::vector<FilterRecord> FilterRecord::readList(const FilterList& list)
{
    std::vector<FilterRecord> records;
    RecordBytes in(list.records());
    for (int32_t i = 0; i < list.count() && !in.atEnd(); ++i) {
        FilterRecord record;
        if (readRecord(in, in.u8(), record))
            records.push_back(std::move(record));
    }
    return records;
}

float blurQualityFactor(int32_t quality)
{
    static constexpr float kFactors[] = {0.0f, 1.0f, 2.1f, 2.7f, 3.1f, 3.5f, 3.8f, 4.0f, 4.2f, 4.4f, 4.6f};
    if (quality < 0 || quality > 10)
        return float(quality / 2);
    return kFactors[quality];
}

void scanDisplacementMap(FilterRecord& record)
{
    if (record.scanned)
        return;
    record.maxDisplacementX = 0;
    record.maxDisplacementY = 0;
    BitmapDataCore* map = record.map;
    if (map && map->pixelWords()) {
        for (int32_t y = 0; y < map->height(); ++y) {
            const uint32_t* row = map->rowAddress(y);
            for (int32_t x = 0; x < map->width(); ++x) {
                const uint32_t straight = map->transparent() ? unpremultiplyArgb(row[x]) : row[x];
                record.maxDisplacementX =
                    std::max(record.maxDisplacementX, std::abs(int32_t(displacementChannel(straight, record.componentX)) - 128));
                record.maxDisplacementY =
                    std::max(record.maxDisplacementY, std::abs(int32_t(displacementChannel(straight, record.componentY)) - 128));
            }
        }
    }
    record.scanned = true;
}

} // namespace coreplayer
