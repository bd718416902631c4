#pragma once

// Aligns the horizontal and vertical stems of a glyph to the pixel grid:
// the outline's contours nested under their outermost ancestors, level and
// upright edges gathered into zones, zones paired into stems, stems snapped
// to rows and columns without two of them landing one pixel apart, and the
// points between the moved ones interpolated along their contours.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/text/glyph/GlyphOutline.h"

namespace coreplayer {

class GlyphOutlineHinter {
public:
    // Beyond this many points the work arrays' sizes overflow.
    static constexpr size_t kMaxPoints = 9418787;

    // `scale` is the pixels per normalised unit. False, leaving the points
    // as they were, for an outline that starts with a line or curve.
    static bool hint(GlyphPoint* points, size_t count, float scale);

private:
    struct HintPoint {
        float x;
        float y;
        float newX;
        float newY;
        bool touchedX = false;
        bool touchedY = false;
        bool onCurve = true;
        int32_t contour = 0;
        int32_t previousOn = 0;
        int32_t nextOn = 0;
    };
    struct Contour {
        int32_t first;
        int32_t last;
        float xmin, ymin, xmax, ymax;
        int32_t root;
    };
    // A run of level (or upright) edges at one coordinate.
    struct Zone {
        int32_t root;
        bool direction;
        float low;
        float high;
        float from;
        float to;
        std::vector<int32_t> points;
        int32_t stem = -1;

        float centre() const { return (low + high) / 2; }
        float length() const { return to - from; }
    };
    struct Stem {
        int32_t first;
        int32_t partner;
        float a;
        float width;
        float from;
        float to;
        int32_t r;
        int32_t rAlt;
        bool down = false;
        bool chain = false;
        std::vector<int32_t> neighbours;
    };
    enum Axis { kHorizontal, kVertical };

    explicit GlyphOutlineHinter(float scale) : m_scale(scale) {}
    bool readPoints(const GlyphPoint* points, size_t count);
    void findRoots();
    bool orientation() const;
    void gatherZones(Axis axis);
    void pairStems(Axis axis, bool orientationBit);
    void findNeighbours();
    void settleCollisions();
    void moveChain(int32_t stem);
    void moveStems(Axis axis);
    void interpolate(Axis axis);
    void writePoints(GlyphPoint* points, size_t count) const;

    float m_scale;
    std::vector<HintPoint> m_points;
    std::vector<Contour> m_contours;
    std::vector<Zone> m_zones;
    std::vector<Stem> m_stems;
};

} // namespace coreplayer
