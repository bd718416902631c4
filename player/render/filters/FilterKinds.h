#pragma once

// The kinds of filter by id: the names the script engines know them by,
// and the functions that grow bounds, draw pixels and compare parameters
// for each. A kind whose software kernel is not there yet has no apply.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class PlatformBitmap;
struct FilterRecord;

// The surfaces and rectangles of one application of a filter.
struct FilterApplication {
    CorePlayer& player;
    PlatformBitmap& source;
    const SRECT& sourceRect;
    PlatformBitmap& destination;
    const SRECT& destinationRect;
    const SRECT& limit;
    double scaleX;
    double scaleY;
};

struct FilterKind {
    int32_t filterId;
    int32_t scriptKind;
    const char* className;
    // Null: the kind reaches no further than its source.
    SRECT (*growBounds)(FilterRecord& parameters, const SRECT& limit, const SRECT& source, int32_t unit,
                        double scaleX, double scaleY);
    // Null: no software kernel.
    bool (*apply)(FilterRecord& parameters, const FilterApplication& application);
    bool (*equals)(const FilterRecord& a, const FilterRecord& b);
};

// Null for an id that names no kind.
const FilterKind* filterKindOf(int32_t filterId);

} // namespace coreplayer
