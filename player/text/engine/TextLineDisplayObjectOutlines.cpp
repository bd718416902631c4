// The outline-font glyphs of a text-engine line: plain outlines as edges
// (on the GPU as glyph meshes), or, drawn by the glyph renderer, advanced
// glyph runs and glyph images, which on the GPU go to the renderer's atlas.

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/ScopedLock.h"
#include "player/display/DisplayList.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/Curve.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/ArgbColorTransform.h"
#include "player/text/device/GlyphMeshes.h"
#include "player/text/device/GlyphRunFill.h"
#include "player/text/engine/TextLineDisplayObject.h"
#include "player/text/engine/TextLineDrawingState.h"
#include "player/text/engine/TextLineGlyphWalker.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/EngineOutlineSource.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/TextRenderSettings.h"

namespace coreplayer {

namespace {

// Three length units meet here: matrices and outlines use twips (20 to a pixel), the walker's
// positions and sizes use 1/2048 pixel, and outlines are drawn on an em of 1024 units.
constexpr double kTwipsPerPixel = 20;
constexpr double kLayoutUnits = 2048;
constexpr double kEm = 1024;

// A glyph's em at e pixels turned by r quarter turns, in the line's
// coordinates (y up): x = a u + c v, y = b u + d v.
struct EmMap {
    double a, b, c, d;
};

// The mask lets callers pass the plain sum of two rotations: 3 + 2 = 5 acts as 1. For r = 1 the
// map is x = -e v, y = e u, so the em's right-hand axis points up, a counterclockwise quarter
// turn.
EmMap emMapOf(int32_t rotation, double e)
{
    switch (rotation & 3) {
    case 0:
        return {e, 0, 0, e};
    case 1:
        return {0, e, -e, 0};
    case 2:
        return {-e, 0, 0, -e};
    default:
        return {0, -e, e, 0};
    }
}

// The record of an outline font: its glyphs are the font data's, read by
// the font engine.
const SCharacter* recordOf(const fontengine::FontObject* font)
{
    // The device test has to come before the cast: clientData is read as an SCharacter only for
    // other fonts, and the cast itself checks nothing. A null result makes draw skip the whole
    // batch.
    if (!font || TextLineGlyphWalker::isDeviceFont(font))
        return nullptr;
    const auto* record = static_cast<const SCharacter*>(font->clientData);
    return record && record->kind == SCharacter::kFont ? record : nullptr;
}

// Looks at all four linear terms because a quarter turn moves the scale out of a and d: a = 0, b =
// 2, c = -2, d = 0 still gives 2. Translation plays no part.
double largestOf(const MATRIX& m)
{
    return std::max({std::fabs(MATRIX::getA(m)), std::fabs(MATRIX::getB(m)), std::fabs(MATRIX::getC(m)),
                     std::fabs(MATRIX::getD(m))});
}

} // namespace

// Draws the batches of one line during one buildOutlines call. It holds references to the caller's
// transform and to the heads of its edge and fill lists, so it must not outlive that call. Each
// batch takes one route, chosen in draw.
class TextLineDisplayObject::Outlines {
public:
    Outlines(SObject& node, RasterContext* context, const RenderTransform& transform, bool geometryOnly,
             bool advancedRendering, GpuDrawing* gpu, REdge*& edges, RColor*& fills)
        : m_node(node)
        , m_player(*node.player())
        , m_list(node.getTargetDisplayList() ? node.getTargetDisplayList() : node.player()->mainDisplayList())
        , m_context(context)
        , m_transform(transform)
        , m_geometryOnly(geometryOnly)
        , m_advancedRendering(advancedRendering)
        , m_gpu(gpu)
        , m_edges(edges)
        , m_fills(fills)
    {
        // Without a raster context the factor comes from the display list, so m_list must be
        // settled first. The matrix is taken to map twips to units of 1/factor pixel.
        m_factor = context ? context->factor() : DisplayList::getAntialiasFactor(m_list, &m_player);
        const SCharacter* character = node.character();
        m_movieVersion = character && character->movie ? character->movie->swfVersion() : node.getSwfVersion();
        m_renderer = Glyphfield::instance(m_movieVersion);
        m_clipLayer = node.aux().clipDepth != 0;
    }

    void draw(const GlyphBatch& batch, const DeviceGlyphItem* items, int32_t count)
    {
        const SCharacter* font = recordOf(batch.font);
        if (!font || count <= 0)
            return;
        // A null run means plain outlines: routeOf answers kPlain for it, which is why the other
        // two cases may dereference run. Building geometry only never starts a run.
        std::unique_ptr<SGlyphfieldRenderer> run = m_geometryOnly ? nullptr : runFor(batch);
        switch (routeOf(batch, run.get())) {
        case OutlineRoute::kAdvanced:
            drawAdvanced(*run, *font, batch, items, count);
            break;
        case OutlineRoute::kImage:
            drawImages(*run, *font, batch, items, count);
            break;
        default:
            drawPlain(*font, batch, items, count);
            return;
        }
        // The glyphs recorded in the run become visible only here: in software as a fill joined to
        // the caller's lists, on the GPU as quads. A run that yields no glyph list draws nothing.
        if (!m_gpu) {
            addGlyphRunFill(*run, m_edges, m_fills, m_context, m_factor, m_list, m_player);
            return;
        }
        SRECT pixels;
        if (std::unique_ptr<GlyphRunList> glyphs = run->takeRun(pixels))
            glyphs->drawWithGpu(m_gpu->glyphQuads());
    }

private:
    // Glyph runs take upright glyphs in a target that keeps colour.
    bool plainForced(const GlyphBatch& batch) const
    {
        // The two rotations are added before the test, so a run turned by 1 in a line turned by 3
        // counts as upright. The null test of m_renderer also guards its dereference in runFor.
        return m_clipLayer || !m_renderer || ((batch.runRotation + batch.rotation) & 3) != 0
               || (m_list && m_list->recordingDrawing()) || chainMasksOrClips();
    }

    bool chainMasksOrClips() const
    {
        // Starts at the node itself and goes up to the root, since a clip layer or mask at any
        // level above also rules out glyph runs. A mask flag without a mask object does not count.
        for (const SObject* node = &m_node; node; node = node->parent()) {
            if (node->aux().clipDepth != 0 || ((node->flags() & SObject::kIsMask) && node->mask()))
                return true;
        }
        return false;
    }

    std::unique_ptr<SGlyphfieldRenderer> runFor(const GlyphBatch& batch)
    {
        if (plainForced(batch))
            return nullptr;
        // Failing to allocate or to begin a run is no error: the null result sends the batch to
        // plain outlines.
        std::unique_ptr<SGlyphfieldRenderer> run(new (std::nothrow) SGlyphfieldRenderer(*m_renderer));
        if (!run)
            return nullptr;
        GlyphRunSetup setup;
        setup.matrix = m_transform.matrix;
        setup.antialiasFactor = m_factor;
        setup.currentSwfVersion = m_node.getSwfVersion();
        setup.movieSwfVersion = m_movieVersion;
        setup.gridFit = batch.hinting == 1 ? 2 : 0;
        run->setup(setup);
        return run->beginRun() ? std::move(run) : nullptr;
    }

    OutlineRoute routeOf(const GlyphBatch& batch, const SGlyphfieldRenderer* run) const
    {
        if (!run)
            return OutlineRoute::kPlain;
        OutlineRouteQuery query;
        query.gpu = m_gpu != nullptr;
        query.rendering = batch.rendering != 0;
        query.advancedRendering = m_advancedRendering;
        query.matrixScale = largestOf(m_transform.matrix);
        // The scale is per twip, so times 20 it is the extent of one pixel in antialiased device
        // units. A scale of 0.04 gives 0.8 and counts as degenerate, 0.06 gives 1.2 and does not.
        query.degenerate = query.matrixScale * kTwipsPerPixel < 1;
        query.runYScale = run->yScale();
        query.antialiasFactor = m_factor;
        query.size = batch.size;
        return chooseOutlineRoute(query);
    }

    // Glyph runs take a finished colour, so the colour transform is applied here. The plain route
    // passes the raw colour and the transform on together instead; using this result there would
    // apply the transform twice.
    uint32_t runColor(const GlyphBatch& batch) const
    {
        return m_transform.colorTransform.flags ? applyToArgb(m_transform.colorTransform, batch.color) : batch.color;
    }

    void drawAdvanced(SGlyphfieldRenderer& run, const SCharacter& font, const GlyphBatch& batch,
                      const DeviceGlyphItem* items, int32_t count)
    {
        // From 1/2048 pixel to twips: a size of 24576 is 12 pixels, or 240 twips. The product is
        // formed in 64 bits because times 20 can exceed 32 bits. The y below changes sign, as the
        // line counts upwards and the run downwards.
        const int32_t sizeTwips = int32_t(int64_t(batch.size) * 20 / 2048);
        const uint32_t argb = runColor(batch);
        for (int32_t i = 0; i < count; ++i)
            run.recordGlyph(font, uint16_t(items[i].glyph), argb, sizeTwips, int32_t(int64_t(items[i].x) * 20 / 2048),
                            int32_t(-int64_t(items[i].y) * 20 / 2048));
    }

    void drawImages(SGlyphfieldRenderer& run, const SCharacter& font, const GlyphBatch& batch,
                    const DeviceGlyphItem* items, int32_t count)
    {
        // The line's pixels (y down) to device pixels, and the em through
        // the same map (y down).
        const MATRIX& m = m_transform.matrix;
        // Turns a scale per twip into one per pixel and takes the antialias factor out. With
        // factor 4 an unscaled matrix has a = 0.2, and 0.2 * 20 / 4 = 1. The translation is in
        // device units already, so it is divided by the factor alone.
        const double toPixels = kTwipsPerPixel / m_factor;
        DeviceGlyphPlacement placement;
        placement.a = float(MATRIX::getA(m) * toPixels);
        placement.b = float(MATRIX::getB(m) * toPixels);
        placement.c = float(MATRIX::getC(m) * toPixels);
        placement.d = float(MATRIX::getD(m) * toPixels);
        placement.tx = float(double(m.tx) / m_factor);
        placement.ty = float(double(m.ty) / m_factor);
        // Pixels per em. For size 24576 and an unscaled matrix, e is 12, emA 12 and emD -12: the
        // em's second axis is negated because it runs against the line's downward y.
        const double e = batch.size / kLayoutUnits;
        placement.emA = float(placement.a * e);
        placement.emB = float(placement.b * e);
        placement.emC = float(-placement.c * e);
        placement.emD = float(-placement.d * e);
        std::vector<DeviceGlyph> glyphs;
        glyphs.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            glyphs[size_t(i)] = DeviceGlyph{items[i].x, items[i].y, uint32_t(items[i].glyph)};
        run.drawDeviceGlyphs(font, glyphs.data(), count, placement, runColor(batch));
    }

    // Plain outlines: edges in software, on the GPU meshes kept beside the
    // font, each drawn through its glyph's matrix.
    void drawPlain(const SCharacter& font, const GlyphBatch& batch, const DeviceGlyphItem* items, int32_t count)
    {
        RColor* color = nullptr;
        // Only software edges need a fill. On the GPU, colour and transform go along with each
        // mesh, so no fill is allocated and color stays null.
        if (!m_gpu) {
            color = m_clipLayer ? clipColor() : outlineColor(batch.color);
            if (!color)
                return;
        }
        if (!m_renderer)
            return;
        // Pixels per em unit: size 24576 gives 12 / 1024, about 0.0117. The outline's 20 twips to
        // an em unit cancel against 20 twips to a pixel, so the same number serves in glyphMatrix.
        const EmMap em = emMapOf(batch.runRotation + batch.rotation, batch.size / kLayoutUnits / kEm);
        // Held to the end of the method, covering both the face lookup and every glyph drawn from
        // the face.
        ScopedLock hold(m_renderer->rendererLock());
        EngineFontFace* face = EngineFontFace::of(font);
        if (!face)
            return;
        const double shear = face->needsOblique() ? EngineOutlineSource::kObliqueShear : 0;
        for (int32_t i = 0; i < count; ++i) {
            const MATRIX matrix = glyphMatrix(em, shear, items[i]);
            if (m_gpu)
                drawEngineGlyphMesh(*m_gpu, font, items[i].glyph, matrix, batch.color, m_transform.colorTransform);
            else
                face->drawGlyph(&m_player, m_list, &m_edges, color, items[i].glyph, matrix);
        }
    }

    // The face's outline (twips, 20 to an em unit, y down) through the em
    // map, leaning by the shear, at the pen (twips plus a half) and through
    // the node's matrix.
    MATRIX glyphMatrix(const EmMap& em, double shear, const DeviceGlyphItem& pen) const
    {
        MATRIX glyph;
        MATRIX::setScaleFloat(glyph, 1, 1);
        // Flipping y on both sides negates b and c and leaves a and d. The shear then adds a share
        // of the first axis to the second: with e = 2 and shear 0.2, c is -0.4, so a point at y =
        // -10, above the baseline, moves right by 4.
        const double c = -em.c - em.a * shear;
        const double d = em.d + em.b * shear;
        // Adding a half and taking the floor rounds to the nearest twip, halves upwards: x = 256
        // is 2.5 twips and becomes 3, x = -256 becomes -2. A cast alone would round towards zero
        // on either side of the origin.
        MATRIX::setFromDoubles(glyph, int32_t(std::floor(pen.x / kLayoutUnits * kTwipsPerPixel + 0.5)),
                               int32_t(std::floor(-pen.y / kLayoutUnits * kTwipsPerPixel + 0.5)), em.a, -em.b, c, d);
        MATRIX node = m_transform.matrix;
        MATRIX device;
        MATRIX::concat(glyph, node, device);
        return device;
    }

    // Remembers only the latest colour, so neighbouring batches of one colour share a fill, while
    // the sequence red, blue, red makes three. After a failed allocation m_color is null and the
    // next batch tries again.
    RColor* outlineColor(uint32_t argb)
    {
        if (m_color && m_colorArgb == argb)
            return m_color;
        m_color = newFill();
        m_colorArgb = argb;
        if (!m_color)
            return nullptr;
        m_color->setSolid(&m_transform.colorTransform, int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff),
                          int32_t(argb & 0xff), int32_t(argb >> 24));
        if (!m_geometryOnly && m_context)
            m_color->prepare(m_context);
        return m_color;
    }

    // One fill serves all batches, since a clip has no colour of its own. m_clipLayer is fixed for
    // the object's life, so m_color never mixes clip and colour fills.
    RColor* clipColor()
    {
        if (m_color)
            return m_color;
        m_color = newFill();
        if (!m_color)
            return nullptr;
        m_color->setKind(RColor::kClip);
        if (!m_geometryOnly && m_context)
            m_color->prepare(m_context);
        return m_color;
    }

    // The new fill becomes the head of the caller's list, which keeps it after this object is
    // gone; m_color merely points at it. Depth keys rise from 2 in order of creation.
    RColor* newFill()
    {
        auto* fill = new (std::nothrow) RColor;
        if (!fill)
            return nullptr;
        fill->setDepthKey(m_nextDepth++);
        fill->setNextInList(m_fills);
        m_fills = fill;
        return fill;
    }

    SObject& m_node;
    CorePlayer& m_player;
    DisplayList* m_list;
    RasterContext* m_context;
    const RenderTransform& m_transform;
    bool m_geometryOnly;
    bool m_advancedRendering;
    GpuDrawing* m_gpu;
    REdge*& m_edges;
    RColor*& m_fills;
    int32_t m_factor = 1;
    int32_t m_movieVersion = 0;
    Glyphfield* m_renderer = nullptr;
    bool m_clipLayer = false;
    RColor* m_color = nullptr;
    uint32_t m_colorArgb = 0;
    int32_t m_nextDepth = 2;
};

void TextLineDisplayObject::buildOutlines(SObject& node, RasterContext* context, const RenderTransform& transform,
                                          bool geometryOnly, GpuDrawing* gpu, REdge*& edges, RColor*& fills)
{
    const bool all = m_line->devicesAsOutlines;
    // The capacity must count the glyphs the chosen mode takes, so the device glyphs are added
    // only when the walker takes all fonts.
    TextLineGlyphWalker walker(all ? TextLineGlyphWalker::kAllGlyphs : TextLineGlyphWalker::kOutlineFontGlyphs,
                               m_line->outlineGlyphCount + (all ? m_line->deviceGlyphCount : 0));
    if (!walker.usable())
        return;
    // One object spans the whole walk, so fills and depth keys carry over from batch to batch.
    Outlines outlines(node, context, transform, geometryOnly, m_line->advancedRendering, gpu, edges, fills);
    walker.walk(m_line->engineLine, m_line->lineRotation,
                [&outlines](const GlyphBatch& batch, const DeviceGlyphItem* items, int32_t count) {
                    outlines.draw(batch, items, count);
                });
}

} // namespace coreplayer
