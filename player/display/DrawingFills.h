#pragma once

// The raster fills of a script drawing's fill records, made as the replay
// meets them: solid, gradient and bitmap fills under the drawing's colour
// transform, with their device matrices, prepended to the object's fill
// chain with the next order number.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;
class RColor;
class RasterContext;
struct Scale9Mapping;

class DrawingFills {
public:
    // context paints the fills when it has a destination and gives the
    // device units per pixel; objectMatrix takes the drawing to device
    // units. Under a scale-9 mapping fills are left unprepared: their
    // matrices wait for the mapped outline.
    DrawingFills(RColor** fills, RasterContext* context, const ColorTransform* transform, const MATRIX& objectMatrix,
                 const Scale9Mapping* mapping, const CorePlayer* player);

    // A solid, gradient, bitmap or shader fill record. A bitmap whose core
    // has no area paints nothing; a shader fill paints a placeholder colour.
    RColor* add(const uint8_t* record);
    // A solid fill of the colour (0xRRGGBB) at alpha 0..255, as a line's.
    RColor* addSolid(uint32_t rgb, int32_t alpha);
    // A clip layer's one fill: what it covers clips, nothing is painted.
    RColor* addClip();
    // Under a scale-9 grid, after the outline was built: every gradient and
    // bitmap fill made since firstOldFill (the chain's head before them)
    // whose outline's bounds (fill bounds) and mapped outline's bounds
    // (stroke bounds) are known gets the matrices that carry the one onto
    // the other; the bounds are in device units or in the drawing's space.
    // Then the fills are prepared.
    void prepareMapped(const RColor* firstOldFill, bool boundsInDeviceUnits);
    // The order number the next fill gets; fills made elsewhere for the
    // same chain take theirs from it too.
    int32_t counter() const { return m_counter; }
    int32_t& ordinal() { return m_counter; }

private:
    RColor* prepend();
    void makeGradient(RColor& fill, const uint8_t* record) const;

    RColor** m_fills;
    RasterContext* m_context;
    const ColorTransform* m_transform;
    MATRIX m_objectMatrix;
    const Scale9Mapping* m_mapping;
    const CorePlayer* m_player;
    int32_t m_counter = 0;
};

} // namespace coreplayer
