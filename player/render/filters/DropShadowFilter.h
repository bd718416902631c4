#pragma once

// A blurred, coloured copy of the source's alpha, moved by a distance along
// an angle, drawn below the source (outer), inside it (inner), with the
// source cut out (knockout) or without the source (hide object). The glow
// is the same effect without the move. The bevel and gradient kinds share
// the plane, the blur, the sampling and the writing, and give their own
// colours.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class PlatformBitmap;
struct FilterRecord;

// The move in 1/256 pixel, y down: whole parts and fractions.
struct ShadowOffset {
    int32_t ix = 0;
    int32_t iy = 0;
    int32_t fx = 0;
    int32_t fy = 0;

    // A NaN distance does not move; a NaN angle keeps only the quarter turn.
    static ShadowOffset of(double distance, double angle, double scaleX, double scaleY);
};

// Runs the drop shadow or glow a record describes; the record outlives the
// filter. The player decides which alpha planes may be made.
class DropShadowFilter {
public:
    DropShadowFilter(const FilterRecord& record, CorePlayer& player)
        : m_record(record), m_player(player)
    {
    }
    virtual ~DropShadowFilter() = default;

    // How far the effect a record describes reaches around the source: to
    // the offset side for one-sided kinds, by the offset every way for
    // two-sided ones; within the limit for inner effects.
    static SRECT growBounds(const FilterRecord& record, const SRECT& limit, const SRECT& source, int32_t unit,
                            double scaleX, double scaleY);

    // The destination rectangle shows the source rectangle (the limit being
    // where the source content lies); the effect is drawn where it reaches
    // within the destination. The destination must be premultiplied and
    // another surface than the source. Fails, drawing nothing, when the
    // player refuses the alpha plane's size.
    bool apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
               const SRECT& destinationRect, const SRECT& limit, double scaleX, double scaleY) const;

protected:
    const FilterRecord& record() const { return m_record; }

    // The premultiplied colour drawn for a sampled effect value: the
    // plane's alpha for one-sided kinds, the lit-minus-shaded difference
    // (-255..255) for two-sided ones.
    virtual uint32_t effectColor(int32_t sampled) const;

private:
    const FilterRecord& m_record;
    CorePlayer& m_player;
};

} // namespace coreplayer
