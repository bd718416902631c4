/*
 * Finds where a placement's filter list ends and later copies its records out, without decoding a
 * single filter. read steps over the records by size and leaves a pointer and length in the
 * PlaceInfo; fromPlacement turns those into a FilterList with bytes of its own. Until then the
 * PlaceInfo only borrows the stream's data, which must outlive it.
 */
#include "player/swf/FilterList.h"

#include "player/swf/PlaceInfo.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

FilterList::FilterList(const uint8_t* records, int32_t length, int32_t count)
    : m_records(records, records + length), m_count(count)
{
}

// The placement's bytes start with the count.
FilterList FilterList::fromPlacement(const PlaceInfo& info)
{
    if (!info.filterData || info.filterDataLength < 1)
        return {};
    return FilterList(info.filterData + 1, info.filterDataLength - 1, info.filterCount);
}

bool FilterList::read(SwfStream& stream, PlaceInfo& info)
{
    const int32_t start = stream.position();
    const uint8_t count = stream.readU8();
    for (uint8_t i = 0; i < count; ++i) {
        skipFilter(stream, stream.readU8());
        // Tested after each record, so a large count can't carry the walk far past the tag. info
        // is written only after the whole list has passed, so a failed read leaves it as it was.
        if (stream.position() > stream.tagEnd()) {
            stream.setError();
            return false;
        }
    }
    if (stream.error())
        return false;
    // The span includes the count byte, so an empty list has length 1 and count 0.
    info.filterData = stream.data() + start;
    info.filterDataLength = stream.position() - start;
    info.filterCount = count;
    return true;
}

// Sizes of the records after their id byte; another id has none.
void FilterList::skipFilter(SwfStream& stream, uint8_t id)
{
    constexpr int32_t kGradientTail = 19;
    constexpr int32_t kBytesPerGradientStop = 5;
    switch (id) {
    case kDropShadow:
        stream.skip(23);
        return;
    case kBlur:
        stream.skip(9);
        return;
    case kGlow:
        stream.skip(15);
        return;
    case kBevel:
        stream.skip(27);
        return;
    case kGradientGlow:
    case kGradientBevel:
        // The byte read here is the number of stops: 4 stops skip 4 * 5 + 19 = 39 more bytes.
        stream.skip(stream.readU8() * kBytesPerGradientStop + kGradientTail);
        return;
    case kConvolution: {
        const int32_t columns = stream.readU8();
        const int32_t rows = stream.readU8();
        constexpr int32_t kDivisorBiasColorAndFlags = 13;
        // A 3 by 3 matrix skips 3 * 3 * 4 + 13 = 49 bytes after the two size bytes.
        stream.skip(columns * rows * 4 + kDivisorBiasColorAndFlags);
        return;
    }
    case kColorMatrix:
        stream.skip(80);
        return;
    default:
        return;
    }
}

} // namespace coreplayer
