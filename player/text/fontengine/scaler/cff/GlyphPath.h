#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/OutlineSink.h"
#include "player/text/fontengine/scaler/cff/CharstringPath.h"
#include "player/text/fontengine/scaler/cff/HintMap.h"

namespace fontengine {

struct GlyphScaler;

// Takes a charstring's points in character space, offsets them outward for
// stem darkening, maps them to device space through the hint maps and hands
// the elements to an outline sink. Each element is held back until the next
// one is known, so that offset segments can be joined where they meet.
// Closing lines go through the map in force when the contour started, so a
// hint replacement inside a contour cannot open it.
class GlyphPath final : public CharstringPath {
public:
    GlyphPath(GlyphScaler* scaler, OutlineSink* sink, int32_t tx, int32_t ty);
    ~GlyphPath();
    GlyphPath(const GlyphPath&) = delete;
    GlyphPath& operator=(const GlyphPath&) = delete;

    void moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    void curveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void closeOpenPath() override;
    void attachHints(GrowArray<StemHint>& horizontal, GrowArray<StemHint>& vertical, HintMask& mask) override;
    void applyCounterMask(HintMask& counterMask) override;

private:
    enum ElementOp : int32_t { kLine = 2, kCurve = 4 };

    void initMap(HintMap* map, HintMap* initial);
    void buildCurrentMap();
    FixedPoint16 hintPoint(const HintMap* map, FixedPoint16 p) const;
    FixedPoint16 computeOffset(FixedPoint16 from, FixedPoint16 to);
    void pushMove(FixedPoint16 p);
    void pushPrevElem(FixedPoint16& nextP0, FixedPoint16 nextP1, bool closing);
    bool intersect(FixedPoint16 prevP0, FixedPoint16 prevP1, FixedPoint16 nextP0, FixedPoint16 nextP1,
                   FixedPoint16* point) const;
    void sendLine(FixedPoint16 device);
    void sendElement(int32_t type, FixedPoint16 p1, FixedPoint16 p2, FixedPoint16 p3);

    GlyphScaler* m_scaler;
    OutlineSink* m_sink;
    int32_t m_scaleX, m_scaleC, m_scaleY;
    int32_t m_r00, m_r01, m_r10, m_r11;
    int32_t m_tx, m_ty;
    bool m_hinted;
    bool m_upright;
    HintMap m_currentMap, m_firstMap, m_initialMap;
    // Until a hint replacement inside the contour, the map it started with
    // is the current one, and m_firstMap is not copied.
    bool m_firstMapIsCurrent = false;
    GrowArray<HintMove> m_hintMoves;
    GrowArray<StemHint>* m_hStems = nullptr;
    GrowArray<StemHint>* m_vStems = nullptr;
    HintMask* m_mask = nullptr;
    bool m_pathIsOpen = false;
    bool m_pathIsClosing = false;
    bool m_darken;
    bool m_reverse;
    bool m_moveIsPending = true;
    int32_t m_xOffset, m_yOffset;
    int32_t m_miterLimit;
    FixedPoint16 m_offsetStart0, m_offsetStart1;
    FixedPoint16 m_start, m_currentCS, m_currentDS;
    bool m_elemIsQueued = false;
    int32_t m_prevElemOp = kLine;
    FixedPoint16 m_prevElem[4];
};

} // namespace fontengine
