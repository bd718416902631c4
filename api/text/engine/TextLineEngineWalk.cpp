// The walks of a line over its engine line: building (glyph counts, ink
// bounds, graphics, atoms), the table of atoms that queries read, and the
// placing of the inline graphics. Every walk raises the line's walk depth,
// so that nothing replaces the engine line under it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/TextLineObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/FontEngineHost.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/LineWalk.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using fontengine::FontObject;
using fontengine::LineSink;

// The engine status of a line the engine cannot show: Error 2161.
constexpr int32_t kInternalEngineStatus = 4;

// The unit's client area holds an attribute record whose element pointer leads back to the content
// element. The kind is checked before the downcast, so text units and units without an element
// both give null.
GraphicElementObject* graphicOf(const uint8_t* area)
{
    auto* element = static_cast<ContentElementObject*>(EngineUnitAttributes::read(area).element);
    return element && element->kind() == ContentElementObject::kGraphic ? static_cast<GraphicElementObject*>(element)
                                                                        : nullptr;
}

// A pixel is 2048 engine units. Adding 0.5 before the cast rounds a positive value to the nearest
// unit: 0.3 pixels is 614.4 units and becomes 614.
int32_t toUnits(double pixels) { return int32_t(pixels * 2048 + 0.5); }

struct UnitBox {
    // The order matters, since boxes are built by position as left, right, bottom, top. With y
    // upward, bottom is the smaller of the last two.
    int32_t left, right, bottom, top;
};

// The box turned by quarter turns about the origin, then moved by (dx, dy).
UnitBox turnedBox(UnitBox box, int32_t rotation, int32_t dx, int32_t dy)
{
    int32_t x0, y0, x1, y1;
    rotateByQuarterTurns(dx, dy, rotation, box.left, box.bottom, &x0, &y0);
    rotateByQuarterTurns(dx, dy, rotation, box.right, box.top, &x1, &y1);
    // Turning can swap which corner is the left or the lower one, so the edges are sorted again to
    // keep left <= right and bottom <= top.
    return {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

// A graphic's box at its unit, y upward.
UnitBox graphicBox(const GraphicElementObject* graphic, int32_t rotation, int32_t y)
{
    // The box hangs down from the unit's position, so y is the graphic's top edge. A graphic 10
    // pixels high at y 16384 reaches from 16384 down to 16384 - 20480 = -4096.
    const UnitBox upright{0, toUnits(graphic->elementWidth()), -toUnits(graphic->elementHeight()), 0};
    return turnedBox(upright, rotation, 0, y);
}

} // namespace

// The frame of the run being walked: its origin in the line and its quarter
// turns, with the ascent and descent of the run.
class TextLineEngineWalk : public LineSink {
public:
    struct Frame {
        int32_t x = 0;
        int32_t y = 0;
        int32_t rotation = 0;
        int32_t ascent = 0;
        int32_t descent = 0;
    };

    // Only the run callbacks are set here, and a subclass fills in the others it wants. Those left
    // null must be accepted by replayLine as not wanted.
    TextLineEngineWalk(TextLineObject* line, int32_t x, int32_t y)
        : LineSink{nullptr, nullptr, &runStart, &runEnd, nullptr, nullptr}, m_line(line)
    {
        // The outermost frame takes its ascent and descent from the same two baselines that
        // buildEngineLine hands to recordLine.
        m_frame = {x, y, line->m_lineRotation, line->m_baselines[6], line->m_baselines[7]};
    }

    void walk()
    {
        ++m_line->m_walkDepth;
        fontengine::replayLine(m_line->m_engineLine, this);
        --m_line->m_walkDepth;
    }

protected:
    template <typename Walk>
    static Walk& of(LineSink* sink)
    {
        // Valid only because the sink given to replayLine is the walk object itself, so the
        // callback must name the class that installed it or one of its bases.
        return *static_cast<Walk*>(sink);
    }
    // Called before every change of frame, so that a subclass can finish what it gathered under
    // the old one.
    virtual void closeRun() {}

    static void runStart(LineSink* sink, int32_t, int32_t x, int32_t y, int32_t rotation, int32_t ascent,
                         int32_t descent)
    {
        auto& walk = of<TextLineEngineWalk>(sink);
        walk.closeRun();
        // Runs nest, so the outer frame is stacked and the inner origin is computed from it. The
        // inner frame is therefore already in line coordinates, and callbacks need to apply just
        // one transform however deep the nesting is.
        walk.m_saved.push_back(walk.m_frame);
        Frame inner;
        rotateByQuarterTurns(walk.m_frame.x, walk.m_frame.y, walk.m_frame.rotation, x, y, &inner.x, &inner.y);
        inner.rotation = fontengine::combineQuarterRotations(walk.m_frame.rotation, rotation);
        inner.ascent = ascent;
        inner.descent = descent;
        walk.m_frame = inner;
    }
    static void runEnd(LineSink* sink)
    {
        auto& walk = of<TextLineEngineWalk>(sink);
        walk.closeRun();
        // An end without a matching start leaves the current frame as it is instead of popping an
        // empty stack.
        if (!walk.m_saved.empty()) {
            walk.m_frame = walk.m_saved.back();
            walk.m_saved.pop_back();
        }
        // The run's own cluster follows it and is not an atom of the line.
        walk.m_skipCluster = true;
    }

    TextLineObject* m_line;
    Frame m_frame;
    std::vector<Frame> m_saved;
    // Set at the end of a run and cleared by the next cluster callback. BuildWalk and AtomWalk
    // must both honour it, or the atom count and the table would disagree.
    bool m_skipCluster = false;
};

namespace {

// Counts glyphs and atoms, gathers the graphics, the fonts to keep and the
// ink rectangle of the glyph runs.
class BuildWalk final : public TextLineEngineWalk {
public:
    BuildWalk(TextLineObject* line, const SCharacter* fallbackCharacter, std::vector<const SCharacter*>& fonts,
              TVgc::RCList<GraphicElementObject>& graphics)
        : TextLineEngineWalk(line, 0, 0), m_fallbackCharacter(fallbackCharacter), m_fonts(fonts), m_graphics(graphics)
    {
        glyph = &onGlyph;
        inlineObject = &onGraphic;
        atom = &onCluster;
    }

    // The last glyph run has nothing after it to close it, so without this call its ink would be
    // lost.
    void finish() { closeRun(); }
    bool hasInk() const { return m_hasInk; }
    const UnitBox& ink() const { return m_ink; }
    int32_t deviceGlyphs = 0;
    int32_t outlineGlyphs = 0;
    int32_t atoms = 0;
    // In engine units with y upward. Both start at 0, so the ascent never falls below zero and the
    // descent never rises above it.
    int32_t extraAscent = 0;
    int32_t extraDescent = 0;

private:
    // Glyphs in a row with the same font, size and rotation. Just the range of their origins is
    // kept, and closeRun widens it once by the font's bounding box instead of measuring each
    // glyph.
    struct Run {
        bool open = false;
        FontObject* font = nullptr;
        int32_t size = 0;
        int32_t rotation = 0;
        int32_t frameRotation = 0;
        UnitBox origins{};
    };

    static void onGlyph(LineSink* sink, FontObject* font, uint32_t, int32_t size, const uint8_t*, int32_t x, int32_t y,
                        int32_t rotation)
    {
        auto& walk = of<BuildWalk>(sink);
        Run& run = walk.m_run;
        // The frame's rotation need not be compared here, because runStart and runEnd close the
        // open run before the frame changes.
        if (!run.open || run.font != font || run.size != size || run.rotation != rotation) {
            walk.closeRun();
            run = Run{true, font, size, rotation, walk.m_frame.rotation, {}};
            // The limits start inside out, so the first glyph's origin sets all four of them.
            run.origins = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        }
        int32_t mx, my;
        rotateByQuarterTurns(walk.m_frame.x, walk.m_frame.y, walk.m_frame.rotation, x, y, &mx, &my);
        run.origins = {std::min(run.origins.left, mx), std::max(run.origins.right, mx),
                       std::min(run.origins.bottom, my), std::max(run.origins.top, my)};
        walk.countGlyph(font);
    }

    void countGlyph(const FontObject* font)
    {
        // Device glyphs are only counted; their fonts are not added to the fonts to keep. A glyph
        // without a font or a font source counts as an outline glyph.
        if (font && font->source && font->source->kind() == fontengine::FontSource::kDevice) {
            ++deviceGlyphs;
            return;
        }
        ++outlineGlyphs;
        // The host's fallback character is left out of the line's own list of fonts.
        if (!font || font->clientData != m_fallbackCharacter)
            FontEngineHost::addFontOnce(m_fonts, font);
    }

    static void onGraphic(LineSink* sink, uint32_t, const uint8_t* area, int32_t, int32_t y, int32_t rotation)
    {
        auto& walk = of<BuildWalk>(sink);
        GraphicElementObject* graphic = graphicOf(area);
        if (!graphic)
            return;
        // The box is measured from the baseline of the graphic's frame, so a graphic raises the
        // extra ascent or lowers the extra descent only where it reaches past what was found so
        // far.
        const UnitBox box = graphicBox(graphic, rotation, y);
        walk.extraAscent = std::max(walk.extraAscent, box.top);
        walk.extraDescent = std::min(walk.extraDescent, box.bottom);
        walk.m_graphics.add(graphic);
    }

    static void onCluster(LineSink* sink, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
    {
        auto& walk = of<BuildWalk>(sink);
        // This must skip exactly the clusters that AtomWalk skips, since loadAtom checks an index
        // against this count and then looks it up in that walk's table.
        if (walk.m_skipCluster)
            walk.m_skipCluster = false;
        else
            ++walk.atoms;
    }

    void closeRun() override
    {
        // A repeated call does nothing, so runStart, runEnd, onGlyph and finish can all call this
        // without checking first.
        if (!m_run.open)
            return;
        m_run.open = false;
        const FontObject* font = m_run.font;
        const int64_t upem = font ? int64_t(fontengine::getUnitsPerEm(font)) : 0;
        // Without a font, or with zero units per em, there is no scale to divide by, and the run
        // adds no ink.
        if (upem == 0)
            return;
        int32_t x0, y0, x1, y1;
        fontengine::getFontBoundingBox(font, &x0, &y0, &x1, &y1);
        if (fontengine::getSyntheticStyle(font, fontengine::SyntheticStyle::kBold)) {
            int32_t horizontal, vertical;
            // Synthetic bold widens the box by half the horizontal amount on each side, but puts
            // the whole vertical amount on top: a horizontal amount of 30 moves x0 by -15 and x1
            // by +15.
            fontengine::getSyntheticBoldAmount(font, &horizontal, &vertical);
            x0 -= horizontal / 2;
            x1 += horizontal / 2;
            y1 += vertical;
        }
        if (fontengine::getSyntheticStyle(font, fontengine::SyntheticStyle::kItalic)) {
            // The slant shifts a point sideways by 410/2048 of its height. A top at 1000 pushes
            // the right edge out by 200, and a bottom at -200 pushes the left edge out by 40.
            if (y0 < 0)
                x0 += 410 * y0 / 2048;
            if (y1 > 0)
                x1 += 410 * y1 / 2048;
        }
        // From font units to engine units: 500 in a font of 1000 units per em at size 24576 gives
        // 12288. The product is taken in 64 bits so that large sizes don't overflow.
        const auto scaled = [&](int32_t v) { return int32_t(int64_t(v) * m_run.size / upem); };
        const int32_t turns = fontengine::combineQuarterRotations(m_run.frameRotation, m_run.rotation);
        // Turned but not moved, because the origins it is added to below already contain the
        // frame's position.
        const UnitBox box = turnedBox({scaled(x0), scaled(x1), scaled(y0), scaled(y1)}, turns, 0, 0);
        // The leftmost origin plus the box's left edge, and so on for each side. With origins from
        // 0 to 5000 and a box from -100 to 1200, the ink reaches from -100 to 6200. It may be
        // larger than the glyphs really drawn.
        const UnitBox inked{m_run.origins.left + box.left, m_run.origins.right + box.right,
                            m_run.origins.bottom + box.bottom, m_run.origins.top + box.top};
        // The first run must replace the ink box rather than join it, as the zero box would
        // otherwise pull the line's origin into the ink.
        if (!m_hasInk)
            m_ink = inked;
        else
            m_ink = {std::min(m_ink.left, inked.left), std::max(m_ink.right, inked.right),
                     std::min(m_ink.bottom, inked.bottom), std::max(m_ink.top, inked.top)};
        m_hasInk = true;
    }

    const SCharacter* m_fallbackCharacter;
    std::vector<const SCharacter*>& m_fonts;
    TVgc::RCList<GraphicElementObject>& m_graphics;
    Run m_run;
    bool m_hasInk = false;
    UnitBox m_ink{};
};

// Every atom of the line, in visual order, with its box in the line (y
// downward).
class AtomWalk final : public TextLineEngineWalk {
public:
    AtomWalk(TextLineObject* line, std::vector<AtomData>& atoms) : TextLineEngineWalk(line, 0, 0), m_atoms(atoms)
    {
        inlineObject = &onGraphic;
        atom = &onCluster;
    }

private:
    // The latest graphic not yet claimed by a cluster, with its x and box still in the coordinates
    // of its frame, as the cluster's edges are.
    struct Shown {
        GraphicElementObject* graphic = nullptr;
        int32_t x = 0;
        UnitBox box{};
    };

    static void onGraphic(LineSink* sink, uint32_t, const uint8_t* area, int32_t x, int32_t y, int32_t rotation)
    {
        auto& walk = of<AtomWalk>(sink);
        if (GraphicElementObject* graphic = graphicOf(area))
            walk.m_lastGraphic = {graphic, x, graphicBox(graphic, rotation, y)};
    }

    static void onCluster(LineSink* sink, int32_t left, int32_t center, int32_t right, int32_t before, int32_t after,
                          int32_t wordStartBefore, int32_t, int32_t level)
    {
        auto& walk = of<AtomWalk>(sink);
        if (walk.m_skipCluster) {
            walk.m_skipCluster = false;
            return;
        }
        AtomData data;
        data.index = int32_t(walk.m_atoms.size());
        // The character positions at the two sides of a cluster may fall from left to right.
        // Sorting them keeps begin <= end: 7 before and 6 after give the range 6 to 7, which holds
        // character 6.
        data.begin = std::min(before, after);
        data.end = std::max(before, after);
        data.rotation = walk.m_frame.rotation;
        data.bidiLevel = level;
        data.wordBoundaryOnLeft = wordStartBefore != 0;
        int32_t ascent = walk.m_frame.ascent;
        int32_t descent = walk.m_frame.descent;
        const Shown& shown = walk.m_lastGraphic;
        // A graphic belongs to the cluster whose half-open span holds its x, so one standing on a
        // shared edge goes to the cluster on the right. A cluster of no width has an empty span
        // and is let through separately.
        if (shown.graphic && shown.x >= left && (shown.x < right || left == right)) {
            data.graphic = shown.graphic;
            ascent = std::max(ascent, shown.box.top);
            descent = std::min(descent, shown.box.bottom);
            // Claimed once only, so a later cluster cannot take the same graphic.
            walk.m_lastGraphic = Shown{};
        }
        walk.placeBox(data, left, center, right, ascent, descent);
        walk.m_atoms.push_back(data);
    }

    void placeBox(AtomData& data, int32_t xLeft, int32_t xCenter, int32_t xRight, int32_t ascent, int32_t descent) const
    {
        const int32_t ox = m_frame.x;
        const int32_t oy = m_frame.y;
        // Turns a box from the frame's axes, y upward, into line coordinates, y downward. Each
        // case keeps left <= right and top <= bottom, which the point test in findAtom needs.
        switch (m_frame.rotation & 3) {
        case 0:
            data.left = ox + xLeft, data.right = ox + xRight;
            // With ascent 1600, descent -400 and the origin at 0, the box runs from -1600 at the
            // top to 400 at the bottom.
            data.top = -ascent - oy, data.bottom = -descent - oy, data.center = ox + xCenter;
            break;
        case 1:
            data.left = ox - ascent, data.right = ox - descent;
            // On a quarter turn the text runs vertically, so the cluster's edges become top and
            // bottom, and the center is a y position instead of an x.
            data.top = -xRight - oy, data.bottom = -xLeft - oy, data.center = -xCenter - oy;
            break;
        case 2:
            data.left = ox - xRight, data.right = ox - xLeft;
            data.top = descent - oy, data.bottom = ascent - oy, data.center = ox - xCenter;
            break;
        default:
            data.left = ox + descent, data.right = ox + ascent;
            data.top = xLeft - oy, data.bottom = xRight - oy, data.center = xCenter - oy;
            break;
        }
    }

    // The line's own table, filled in place: an atom's index is its position here, so the walk
    // must start with it empty.
    std::vector<AtomData>& m_atoms;
    Shown m_lastGraphic;
};

// Position in engine units with y downward, ready for the element's place call.
struct GraphicPlacement {
    GraphicElementObject* graphic;
    int32_t x;
    int32_t y;
    int32_t rotation;
    double alpha;
};

// Where the engine line shows each inline graphic.
class PlacementWalk final : public TextLineEngineWalk {
public:
    PlacementWalk(TextLineObject* line, int32_t x, int32_t y, std::vector<GraphicPlacement>& placements)
        : TextLineEngineWalk(line, x, y), m_placements(placements)
    {
        inlineObject = &onGraphic;
    }

private:
    static void onGraphic(LineSink* sink, uint32_t, const uint8_t* area, int32_t x, int32_t y, int32_t)
    {
        auto& walk = of<PlacementWalk>(sink);
        GraphicElementObject* graphic = graphicOf(area);
        if (!graphic)
            return;
        int32_t mx, my;
        // The callback's own rotation is ignored, and the placement takes the frame's. The sign of
        // y is flipped for the display list, and alpha comes from the top byte of the color: 0x80
        // gives 128 / 255, about 0.5.
        rotateByQuarterTurns(walk.m_frame.x, walk.m_frame.y, walk.m_frame.rotation, x, y, &mx, &my);
        walk.m_placements.push_back(
            {graphic, mx, -my, walk.m_frame.rotation, (EngineUnitAttributes::read(area).color >> 24) / 255.0});
    }

    std::vector<GraphicPlacement>& m_placements;
};

// Units of the paragraph whose font fallback chose, nested runs whole.
void colourFallbackUnits(fontengine::LayoutBuffer* buffer, int32_t first, int32_t end, uint32_t word)
{
    for (int32_t i = first; i < end; ++i) {
        fontengine::LayoutElement& unit = buffer->element(i);
        // A nested buffer is coloured from 0 to its own count, since first and end are positions
        // in the outer buffer.
        if (fontengine::LayoutBuffer* nested = buffer->subBuffer(i)) {
            colourFallbackUnits(nested, 0, nested->count(), word);
            continue;
        }
        const uint32_t kind = unit.kind();
        if (kind >= 1 && kind <= 3 && (unit.flags & fontengine::element_flags::kFromFallbackFont)) {
            // The whole record is read and written back, so that the element pointer and the other
            // attributes survive the change of color.
            EngineUnitAttributes attributes = EngineUnitAttributes::read(unit.clientArea);
            attributes.color = word;
            attributes.write(unit.clientArea);
        }
    }
}

} // namespace

// ---- Building -----------------------------------------------------------------------

void TextLineObject::colourFallbackGlyphs(fontengine::LayoutBuffer* paragraph, razuvez::MethodEnv* env) const
{
    const SettingsRecord& settings = PlayerToplevel::from(env->toplevel())->playerCore()->player()->globals()->settings;
    if (!settings.fontFallbackShown)
        return;
    // The next line's start may lie past the last unit, so the range is cut to the paragraph. The
    // 0xFF top byte makes the marking color opaque whatever alpha the units had.
    const int32_t end = std::min(m_nextLineStartUnit, paragraph->count());
    colourFallbackUnits(paragraph, m_startUnit, end, 0xFF000000u | settings.fontFallbackColor);
}

void TextLineObject::buildEngineLine(fontengine::LayoutBuffer* paragraph, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    // Done before recordLine, which records the line from these units.
    colourFallbackGlyphs(paragraph, env);
    // Replacing the engine line under a walk would pull it from under the
    // walker: the caller gets the engine's internal error instead.
    if (m_walkDepth > 0)
        FontEngineHost::raiseEngineError(kInternalEngineStatus, toplevel);
    destroyEngineLine();
    // The table describes the old engine line. Emptying it makes the next query walk the new one.
    m_atoms.clear();
    const int32_t lineValues[2] = {m_baselines[6], m_baselines[7]};
    m_engineLine = fontengine::recordLine(paragraph, m_startUnit, m_endUnit, m_nextLineStartUnit, lineValues);
    m_state.engineLine = m_engineLine;
    // A line recorded with an error is thrown away, so no partial line stays behind. The
    // paragraph's own status is reported if it has one, and the general internal status stands in
    // for a missing line.
    if (!m_engineLine || paragraph->error() != 0) {
        const int32_t status = paragraph->error() != 0 ? paragraph->error() : kInternalEngineStatus;
        destroyEngineLine();
        FontEngineHost::raiseEngineError(status, toplevel);
    }
    PlayerVmCore* core = PlayerToplevel::from(toplevel)->playerCore();
    FontEngineHost* host = FontEngineHost::instance(*core->player()->globals(), toplevel);
    BuildWalk walk(this, host->fallbackFontCharacter(), m_usedFonts, m_graphics);
    walk.walk();
    walk.finish();
    // The counts and extents are stored before the ink is looked at, so a line without ink, such
    // as one of graphics alone, still has its atoms.
    m_state.deviceGlyphCount = walk.deviceGlyphs;
    m_state.outlineGlyphCount = walk.outlineGlyphs;
    m_atomCount = walk.atoms;
    m_extraAscent = walk.extraAscent;
    m_extraDescent = walk.extraDescent;
    if (!walk.hasInk()) {
        m_state.inkBounds.setEmpty();
        return;
    }
    // Twips, y downward, one pixel more on the right and at the bottom.
    const UnitBox& ink = walk.ink();
    // Rounds down for both signs, where plain division would round toward zero: 100 units give 0
    // twips and -100 give -1. The ceiling is the same function with the sign turned twice, so the
    // ink is never cut short.
    const auto floorTwips = [](int64_t units) { return int32_t(units >= 0 ? units * 20 / 2048 : -((-units * 20 + 2047) / 2048)); };
    const auto ceilTwips = [&](int64_t units) { return -floorTwips(-units); };
    m_state.inkBounds.xmin = floorTwips(ink.left);
    m_state.inkBounds.xmax = ceilTwips(int64_t(ink.right) + 2048);
    // Flipping y swaps the edges: the top of the ink, the larger value upward, becomes ymin. A
    // bottom at -1024 gives 2048 + 1024 = 3072 units, so ymax is 30 twips.
    m_state.inkBounds.ymin = floorTwips(-int64_t(ink.top));
    m_state.inkBounds.ymax = ceilTwips(2048 - int64_t(ink.bottom));
}

// ---- Atoms --------------------------------------------------------------------------

// One walk gathers every atom: a query after it reads the table, so that
// asking about every atom of a line costs one walk, not one per atom.
const std::vector<AtomData>& TextLineObject::atomTable()
{
    // An empty table means it has not been gathered yet, unless the build counted no atoms; that
    // test keeps such a line from being walked at every query.
    if (m_atoms.empty() && m_atomCount > 0 && m_engineLine) {
        AtomWalk walk(this, m_atoms);
        walk.walk();
    }
    return m_atoms;
}

bool TextLineObject::findAtom(AtomQuery query, int32_t x, int32_t y, int32_t character, int32_t index)
{
    for (const AtomData& data : atomTable()) {
        bool match = false;
        switch (query) {
        case AtomQuery::kPoint:
            // All four edges count as inside, so a point on the edge between two atoms matches the
            // one that comes first in visual order.
            match = data.left <= x && x <= data.right && data.top <= y && y <= data.bottom;
            break;
        case AtomQuery::kCharacter:
            match = data.begin <= character && character < data.end;
            break;
        case AtomQuery::kIndex:
            match = data.index == index;
            break;
        }
        if (match) {
            // The match is copied into m_atom, from which the callers read their answer. A failed
            // search leaves the earlier atom there, so the result must be checked first.
            m_atom = data;
            return true;
        }
    }
    return false;
}

void TextLineObject::loadAtom(int32_t index, razuvez::MethodEnv* env)
{
    if (index < 0 || index >= m_atomCount)
        throwIndexOutOfBounds(env);
    // Asking several things about one atom in a row searches the table once, as m_atom still holds
    // it.
    if (index != m_atom.index)
        findAtom(AtomQuery::kIndex, 0, 0, 0, index);
}

TextLineObject::PixelBox TextLineObject::atomBounds(bool snap) const
{
    const auto pixels = [snap](int32_t units) {
        const double value = units / 2048.0;
        // Snapping cuts to whole twips toward zero: 1.03 pixels is 20.6 twips, becomes 20, and
        // gives 1.0.
        return snap ? int32_t(value * 20) / 20.0 : value;
    };
    return {pixels(m_atom.left), pixels(m_atom.top), pixels(m_atom.right), pixels(m_atom.bottom)};
}

// ---- Inline graphics ----------------------------------------------------------------

void TextLineObject::placeInlineGraphics(DisplayObjectContainerObject* container, double dx, double dy,
                                         razuvez::MethodEnv* env)
{
    if (m_graphics.isEmpty() || !m_engineLine)
        return;
    // Placing dispatches "removed" and "added", whose listeners may rebuild
    // this line: the walk only gathers, the display list changes after it.
    std::vector<GraphicPlacement> placements;
    // The offset comes in with y downward and the walk's frame has y upward, hence the minus sign.
    // PlacementWalk turns y back when it stores a placement.
    PlacementWalk walk(this, toUnits(dx), -toUnits(dy), placements);
    walk.walk();
    for (const GraphicPlacement& placement : placements) {
        auto* holder = static_cast<DisplayObjectObject*>(placement.graphic->holder());
        // A holder already on a display list is taken off it before it is moved and added to the
        // new container; one without a parent is simply added.
        if (razuvez::VmObject* parent = getParent(holder, env))
            removeChild(static_cast<DisplayObjectContainerObject*>(parent), holder, env);
        placement.graphic->place(placement.x, placement.y, placement.rotation, placement.alpha);
        addChild(container, holder, env);
    }
}

// ---- Natives: atoms -----------------------------------------------------------------

int32_t TextLineObject::getAtomIndexAtPoint(TextLineObject* self, double stageX, double stageY,
                                            razuvez::MethodEnv* env)
{
    SPOINT point;
    // Converting NaN to an integer is undefined in C++, so NaN is taken as 0. The point is in
    // twips because globalToLocal works on an SPOINT: 10.5 pixels become 210.
    point.x = std::isnan(stageX) ? 0 : int32_t(stageX * 20);
    point.y = std::isnan(stageY) ? 0 : int32_t(stageY * 20);
    if (SObject* node = self->displayNode())
        PlayerToplevel::from(env->toplevel())->playerCore()->player()->globalToLocal(node, point, true);
    // Back from twips to engine units, the measure of the atom boxes; both have y downward, so no
    // sign changes.
    const int32_t x = toUnits(point.x / 20.0);
    const int32_t y = toUnits(point.y / 20.0);
    return self->findAtom(AtomQuery::kPoint, x, y, 0, 0) ? self->m_atom.index : -1;
}

int32_t TextLineObject::getAtomIndexAtCharIndex(TextLineObject* self, int32_t charIndex, razuvez::MethodEnv*)
{
    return self->findAtom(AtomQuery::kCharacter, 0, 0, charIndex, 0) ? self->m_atom.index : -1;
}

razuvez::VmObject* TextLineObject::getAtomBounds(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    const AtomData& a = self->m_atom;
    // The rectangle takes a width and a height, so the right and bottom edges are turned into
    // differences.
    return newRectangle(env, a.left / 2048.0, a.top / 2048.0, (a.right - a.left) / 2048.0,
                        (a.bottom - a.top) / 2048.0);
}

int32_t TextLineObject::getAtomBidiLevel(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    return self->m_atom.bidiLevel;
}

int32_t TextLineObject::getAtomTextBlockBeginIndex(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    return self->m_atom.begin;
}

int32_t TextLineObject::getAtomTextBlockEndIndex(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    return self->m_atom.end;
}

razuvez::String* TextLineObject::getAtomTextRotation(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    // The mask keeps the quarter turns in 0 to 3, the same reduction that placeBox uses to choose
    // its case.
    return engineNameOf(self->m_atom.rotation & 3, kElementRotation, env);
}

double TextLineObject::getAtomCenter(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    // An x position for text at no turn or a half turn, and a y position for text on its side, as
    // placeBox set it.
    return self->m_atom.center / 2048.0;
}

bool TextLineObject::getAtomWordBoundaryOnLeft(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    return self->m_atom.wordBoundaryOnLeft;
}

razuvez::VmObject* TextLineObject::getAtomGraphic(TextLineObject* self, int32_t atomIndex, razuvez::MethodEnv* env)
{
    self->loadAtom(atomIndex, env);
    // Only an atom that claimed an inline graphic in AtomWalk has an element here; for the rest
    // the result is null.
    return self->m_atom.graphic ? self->m_atom.graphic->graphic() : nullptr;
}

} // namespace coreplayer::api
