#pragma once

// Runs a shader program over every pixel of the filtered area. The program
// writes the destination through input slot 0 and reads the source through
// slot 1, from a copy with one transparent pixel around it, so samples just
// outside the source are transparent. The area is the source's place in the
// destination grown by the four extensions; the program sees the
// coordinates of the source itself, so the pixel where the source's first
// column lands has x 0.5 whatever the left extension.

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;
struct FilterRecord;

class ShaderFilter {
public:
    explicit ShaderFilter(const FilterRecord& record)
        : m_record(record)
    {
    }

    // The limit grown by the extensions, unit output units per pixel.
    static SRECT growBounds(const FilterRecord& record, const SRECT& limit, int32_t unit);
    // Given the same script shader and the same extensions.
    static bool equals(const FilterRecord& a, const FilterRecord& b);

    // The source rectangle lands on the destination rectangle and the limit
    // is where the source content lies. Draws nothing and answers false
    // without a program, when either surface is not 32-bit or larger than
    // a program can address, when the pixels cannot be had, and when a band
    // cannot make its run of the program. Each band of destination rows
    // runs its own instance of the program.
    bool apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
               const SRECT& destinationRect, const SRECT& limit) const;

private:
    const FilterRecord& m_record;
};

} // namespace coreplayer
