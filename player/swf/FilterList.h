#pragma once

// A PlaceObject record's filter list as it stands in the tag: its records
// are kept for the renderer's filters, which read them; reading here only
// finds where the list ends.

#include <cstdint>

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
    // false (and the stream's error set) for an unknown filter or one that
    // runs past the tag.
    static bool read(SwfStream& stream, PlaceInfo& info);

private:
    static bool skipFilter(SwfStream& stream, uint8_t id);
};

} // namespace coreplayer
