#pragma once

// A filter list as it stands in a PlaceObject record: its records are kept
// as the tag holds them for the renderer's filters, which read them; reading
// here only finds where the list ends. A bitmap cache owns the list its
// node is drawn through.

#include <cstdint>
#include <vector>

namespace coreplayer {

class SwfStream;
struct PlaceInfo;

class FilterList {
public:
    enum FilterId : uint8_t {
        kDropShadow = 0,
        kBlur = 1,
        kGlow = 2,
        kBevel = 3,
        kGradientGlow = 4,
        kConvolution = 5,
        kColorMatrix = 6,
        kGradientBevel = 7,
    };

    // The list at the stream's position into info, the stream past it;
    // false (and the stream's error set) for a record that runs past the
    // tag. An id outside the kinds stands alone: its byte is all it takes.
    static bool read(SwfStream& stream, PlaceInfo& info);

    FilterList() = default;
    // A copy of count records laid out as in the tag, after the count byte.
    FilterList(const uint8_t* records, int32_t length, int32_t count);
    // The list a placement read; empty when it has none.
    static FilterList fromPlacement(const PlaceInfo& info);

    bool empty() const { return m_count == 0; }
    int32_t count() const { return m_count; }
    const std::vector<uint8_t>& records() const { return m_records; }
    bool operator==(const FilterList& other) const = default;

private:
    static void skipFilter(SwfStream& stream, uint8_t id);

    std::vector<uint8_t> m_records;
    int32_t m_count = 0;
};

} // namespace coreplayer
