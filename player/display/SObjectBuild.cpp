// Building a node's drawing: shapes and morph shapes through the shape
// records (kept as edges and fills in software, tessellated once per
// character and slot for the GPU), script drawings by replaying their
// records, and bitmaps as rectangles with a bitmap fill.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/CachedMesh.h"
#include "player/display/CharacterResourceCache.h"
#include "player/display/DisplayList.h"
#include "player/display/DrawingEdgeReplay.h"
#include "player/display/DrawingFillMatrix.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/NodeVideo.h"
#include "player/display/RectangleEdges.h"
#include "player/display/RichEdit.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/ShapeEdgeWalk.h"
#include "player/display/StaticTextBuilder.h"
#include "player/display/StrokeBuilder.h"
#include "player/display/TextLineDrawing.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PixelSource.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer {

namespace {

// From this version a matrix that flattens the drawing onto a line or a
// point draws nothing.
constexpr int32_t kFlatSkipVersion = 8;
// Winding-rule shapes fill by the non-zero rule from this version.
constexpr int32_t kWindingRuleVersion = 10;
constexpr uint8_t kWindingRuleFlag = 0x4;
constexpr uint16_t kDefineShape3 = 32;
constexpr uint16_t kDefineShape4 = 83;
constexpr uint16_t kDefineMorphShape2 = 84;
constexpr uint16_t kExtendedLineStyles = 2;
// Twips beyond which the GPU tessellator needs its wide coordinates.
constexpr int32_t kShortCoordinateLimit = 32767;
constexpr int32_t kTwipsPerPixel = 20;
// Bit 0 of a video stream's flags: its pictures are smoothed when scaled.
constexpr uint8_t kVideoSmoothingFlag = 0x1;
// How far a scale may be from one bitmap pixel per device pixel and still
// count as one to one (2^-16 times 10).
constexpr double kOneToOneTolerance = 0.000152587890625;

std::atomic<StaticTextBuilder> g_staticTextBuilder{nullptr};

// The cached meshes of a character: for drawing and for drawing into a
// mask, the morph's kept apart from the shape's.
enum MeshSlot : int32_t { kShapeMesh = 0, kShapeMaskMesh = 1, kMorphMesh = 2, kMorphMaskMesh = 3 };

bool flattens(const MATRIX& m)
{
    const double a = MATRIX::getA(m), b = MATRIX::getB(m), c = MATRIX::getC(m), d = MATRIX::getD(m);
    return (a == 0 && b == 0) || (c == 0 && d == 0);
}

bool reachesFar(const SRECT& r)
{
    return !r.isEmpty()
           && (r.xmin < -kShortCoordinateLimit || r.ymin < -kShortCoordinateLimit || r.xmax > kShortCoordinateLimit
               || r.ymax > kShortCoordinateLimit);
}

bool fullyTransparent(const ColorTransform& t)
{
    return t.flags && t.alpha.multiplier + t.alpha.offset < 1;
}

// A wrapper bound to a script bitmap data draws as its binding says.
uint8_t pixelSnappingOf(const SCharacter& character)
{
    const BitmapFillBinding* binding = character.bitmapBinding;
    return binding ? uint8_t(binding->pixelSnapping()) : character.holder.pixelSnapping;
}

bool smoothingOf(const SCharacter& character)
{
    const BitmapFillBinding* binding = character.bitmapBinding;
    return binding ? binding->smoothing() : character.holder.smoothing;
}

// tx and ty onto the nearest multiple of the factor.
void snapTranslation(MATRIX& m, int32_t factor)
{
    m.tx = (m.tx + factor / 2) & ~(factor - 1);
    m.ty = (m.ty + factor / 2) & ~(factor - 1);
}

bool oneToOne(const MATRIX& m, int32_t factor)
{
    const double unit = double(factor) / kTwipsPerPixel;
    return MATRIX::isUprightScale(m) && std::fabs(MATRIX::getA(m) - unit) <= kOneToOneTolerance
           && std::fabs(MATRIX::getD(m) - unit) <= kOneToOneTolerance;
}

// The matrix a bitmap is drawn with: on whole device pixels when its
// setting asks, always or when it is shown one to one.
MATRIX snappedBitmapMatrix(const MATRIX& placed, int32_t factor, uint8_t snapping, bool unscaled)
{
    MATRIX m = placed;
    if (factor > 1
        && (snapping == SCharacter::BitmapHolderParts::kSnapAlways
            || (snapping == SCharacter::BitmapHolderParts::kSnapAuto && unscaled)))
        snapTranslation(m, factor);
    return m;
}

// The device-to-bitmap steps of a bitmap drawn one to one: whole steps, and
// the translation's pixel phase kept.
void setOneToOneSteps(BitmapFill& record, const MATRIX& m, int32_t factor)
{
    record.a = record.d = MATRIX::kOne;
    record.b = record.c = 0;
    record.tx = int32_t(-(int64_t{m.tx} << 16) / factor);
    record.ty = int32_t(-(int64_t{m.ty} << 16) / factor);
}

// Under a scale-9 grid the walk builds the outline twice; what is drawn is
// the mapped copy.
void keepMappedEdges(CorePlayer& player, REdge*& edges)
{
    REdge* unmapped = nullptr;
    for (REdge** link = &edges; *link;) {
        REdge* edge = *link;
        if (edge->tag == ShapeEdgeWalk::kUnmappedTag) {
            *link = edge->next;
            edge->next = unmapped;
            unmapped = edge;
        } else {
            link = &edge->next;
        }
    }
    EdgeBuilder::freeEdges(player, unmapped);
}

} // namespace

void installStaticTextBuilder(StaticTextBuilder builder) { g_staticTextBuilder.store(builder); }

StaticTextBuilder installedStaticTextBuilder() { return g_staticTextBuilder.load(); }

GpuDrawing* SObject::gpuDrawing() const
{
    GpuDrawing* gpu = m_player->gpu().drawing;
    const DisplayList* list = getTargetDisplayList();
    if (!list)
        list = m_player->mainDisplayList();
    if (!gpu || (list && list->recordingDrawing()))
        return nullptr;
    return gpu;
}

void SObject::releaseRenderData()
{
    if (m_edges)
        EdgeBuilder::freeEdges(*m_player, m_edges);
    while (m_fills) {
        RColor* next = m_fills->nextInList();
        delete m_fills;
        m_fills = next;
    }
    m_flags &= ~kGeometryOnlyEdges;
}

void SObject::buildObjectDisplay(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                                 bool geometryOnly, bool fillsOnly)
{
    GpuDrawing* gpu = gpuDrawing();
    if (m_kind == SCharacter::kTextObject && m_character) {
        buildTextLine(context, transform, geometryOnly, gpu);
        return;
    }
    if (!m_character || !prepareForBuild(context, geometryOnly, gpu))
        return;
    const int32_t version = m_character->movie ? m_character->movie->swfVersion() : getSwfVersion();
    if (version >= kFlatSkipVersion && flattens(transform.matrix))
        return;
    // A shape that a script drew into shows the drawing instead of its records.
    if (const GraphicsCommandList* drawing = shownDrawing()) {
        if (gpu)
            drawDrawingOnGpu(*drawing, transform, scale9, *gpu);
        else
            buildDrawing(*drawing, context, transform, scale9, geometryOnly, fillsOnly, version);
        return;
    }
    switch (m_kind) {
    case SCharacter::kShape:
    case SCharacter::kMorphShape:
        buildShape(context, transform, scale9, geometryOnly, fillsOnly, gpu);
        break;
    case SCharacter::kBitmapWrapper:
        buildBitmap(context, transform, scale9, geometryOnly, gpu);
        break;
    case SCharacter::kEditText:
        if (RichEdit* field = aux().textField)
            field->setDrawColorTransform(transform.colorTransform);
        buildTextField(context, geometryOnly, gpu);
        break;
    case SCharacter::kStaticText:
        if (const StaticTextBuilder builder = installedStaticTextBuilder(); builder && !(gpu && geometryOnly))
            builder(*this, context, transform, geometryOnly, gpu, m_edges, m_fills);
        break;
    case SCharacter::kVideo:
        buildVideo(context, transform, scale9, geometryOnly, gpu);
        break;
    default:
        // Sprites without a drawing draw only their children here.
        break;
    }
}

const GraphicsCommandList* SObject::shownDrawing() const
{
    switch (m_kind) {
    case SCharacter::kShape:
    case SCharacter::kSprite:
    case SCharacter::kMovieRoot:
    case SCharacter::kStagePlaceholder:
        return aux().graphics;
    default:
        return nullptr;
    }
}

void SObject::measureDrawingStrokeBounds(GraphicsCommandList& drawing) const
{
    REdge* edges = nullptr;
    RColor* fills = nullptr;
    DrawingEdgeReplay::Settings settings;
    MATRIX::setIdentity(settings.matrix, m_player);
    settings.displayList = getTargetDisplayList();
    if (!settings.displayList)
        settings.displayList = m_player->mainDisplayList();
    settings.swfVersion = getSwfVersion();
    DrawingEdgeReplay(m_player, &edges, &fills, settings).replay(drawing);
    SRECT measured;
    for (const REdge* edge = edges; edge; edge = edge->next) {
        CURVE curve;
        if (edge->isLine)
            CURVE::setLine(curve, SPOINT{edge->x1, edge->y1}, SPOINT{edge->x2, edge->y2});
        else
            CURVE::set(curve, SPOINT{edge->x1, edge->y1}, SPOINT{edge->cx, edge->cy}, SPOINT{edge->x2, edge->y2});
        SRECT::unionWith(measured, measured, CURVE::tightBounds(curve));
    }
    EdgeBuilder::freeEdges(*m_player, edges);
    while (RColor* fill = fills) {
        fills = fill->nextInList();
        delete fill;
    }
    drawing.setExactStrokeBounds(measured);
}

void SObject::drawDrawingOnGpu(const GraphicsCommandList& drawing, const RenderTransform& transform,
                               const Scale9Mapping* scale9, GpuDrawing& gpu)
{
    const auto slot = gpu.drawingIntoMask() ? GraphicsCommandList::kGpuMaskSlot : GraphicsCommandList::kGpuDrawSlot;
    GpuMesh* mesh = drawing.useGpuMesh(slot);
    if (!mesh) {
        mesh = gpu.tessellateDrawing(drawing);
        if (!mesh)
            return;
        drawing.keepGpuMesh(slot, mesh, gpu.meshList());
    }
    gpu.drawMesh(*mesh, transform, scale9, 0);
}

void SObject::buildDrawing(const GraphicsCommandList& drawing, RasterContext* context, const RenderTransform& transform,
                           const Scale9Mapping* scale9, bool geometryOnly, bool fillsOnly, int32_t version)
{
    DisplayList* list = getTargetDisplayList();
    if (!list)
        list = m_player->mainDisplayList();
    DrawingEdgeReplay::Settings settings;
    settings.matrix = transform.matrix;
    settings.colorTransform = &transform.colorTransform;
    settings.mapping = scale9;
    settings.context = geometryOnly ? nullptr : context;
    settings.displayList = list;
    settings.antialiasFactor = context ? context->factor() : DisplayList::getAntialiasFactor(list, m_player);
    settings.swfVersion = version;
    settings.fillsOnly = fillsOnly;
    settings.clipLayer = aux().clipDepth != 0;
    settings.recording = list && list->recordingDrawing();
    DrawingEdgeReplay(m_player, &m_edges, &m_fills, settings).replay(drawing);
    if (scale9 && !geometryOnly)
        keepMappedEdges(*m_player, m_edges);
}

// The reuse rule: a kept drawing is built again only after it was
// released, or when it was built without colours and colours are wanted.
bool SObject::prepareForBuild(RasterContext* context, bool geometryOnly, GpuDrawing* gpu)
{
    if (m_fills && context && !m_fills->context())
        releaseRenderData();
    if (m_edges && (m_flags & kGeometryOnlyEdges) && !geometryOnly)
        releaseRenderData();
    if (!m_edges) {
        if (geometryOnly)
            m_flags |= kGeometryOnlyEdges;
        else
            m_flags &= ~kGeometryOnlyEdges;
    }
    if (gpu)
        return true;
    if (m_edges || m_fills)
        return false;
    return !(m_character->movie && m_character->movie->loadError());
}

void SObject::buildShape(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                         bool geometryOnly, bool fillsOnly, GpuDrawing* gpu)
{
    const SCharacter& character = *m_character;
    const bool morph = m_kind == SCharacter::kMorphShape;
    DisplayList* list = getTargetDisplayList();
    if (!list)
        list = m_player->mainDisplayList();
    bool malformed = false;
    {
        ShapeParser parser(character.movie, list, character.data, 0, character.dataLength, transform.matrix);
        parser.colorTransform = transform.colorTransform;
        parser.hasAlpha = morph || character.tagCode == kDefineShape3 || character.tagCode == kDefineShape4;
        const bool extendedLines = character.tagCode == kDefineShape4 || character.tagCode == kDefineMorphShape2;
        parser.lineStyleMode = extendedLines ? kExtendedLineStyles : 0;
        parser.morphRatio = aux().morphRatio;
        parser.forceSmoothBitmaps = m_parent && (m_parent->aux().auxFlags & AuxiliaryFields::kLegacyFlag3);
        parser.nonZeroWinding = character.movie && character.movie->swfVersion() >= kWindingRuleVersion
                                && (character.shapeFlags & kWindingRuleFlag);
        if (gpu) {
            if (!gpu->drawingIntoMask() && fullyTransparent(transform.colorTransform))
                return;
            const int32_t slot = (morph ? kMorphMesh : kShapeMesh) + (gpu->drawingIntoMask() ? 1 : 0);
            auto* cached = static_cast<CachedMesh*>(m_character->findCachedResource(slot));
            if (!cached) {
                const uint32_t flags = (extendedLines ? uint32_t(GpuDrawing::kExtendedLines) : 0u)
                                       | (reachesFar(character.edgeBounds) ? uint32_t(GpuDrawing::kLargeCoordinates) : 0u);
                GpuMesh* mesh = morph ? gpu->tessellateMorph(parser, flags) : gpu->tessellateShape(parser, flags);
                malformed = parser.error();
                if (mesh) {
                    cached = new CachedMesh(mesh);
                    // A cache that could not be made leaves the mesh with us;
                    // one that refused the entry deleted it.
                    if (!m_character->cacheResource(gpu->meshList(), slot, cached)) {
                        if (!m_character->resourceCache)
                            delete cached;
                        cached = nullptr;
                    }
                }
            }
            if (cached)
                gpu->drawMesh(cached->mesh(), transform, scale9, morph ? float(aux().morphRatio) / 65536.0f : 0.0f);
        } else {
            parser.rasterContext = geometryOnly ? nullptr : context;
            parser.buildFills = !geometryOnly;
            ShapeEdgeWalk walk(m_player, &m_edges, &m_fills);
            walk.clipLayer = aux().clipDepth != 0;
            walk.mapping = scale9;
            const int32_t factor = context ? context->factor() : DisplayList::getAntialiasFactor(list, m_player);
            StrokeBuilder stroker(m_player, list, &m_edges, factor);
            StrokeBuilder mappedStroker(m_player, list, &m_edges, factor);
            stroker.setCentreLinesOnly(list && list->recordingDrawing());
            if (scale9) {
                stroker.edgeWord = ShapeEdgeWalk::kUnmappedTag;
                mappedStroker.edgeWord = ShapeEdgeWalk::kMappedTag;
            }
            walk.stroker = &stroker;
            walk.mappedStroker = &mappedStroker;
            walk.glyphOutlines = parser.nonZeroWinding;
            if (morph)
                walk.buildMorph(parser);
            else
                walk.buildShape(parser, true, fillsOnly);
            malformed = parser.error();
            if (scale9 && !geometryOnly)
                keepMappedEdges(*m_player, m_edges);
        }
    }
    if (malformed)
        m_player->setAborting(true);
}

void SObject::buildTextLine(RasterContext* context, const RenderTransform& transform, bool geometryOnly,
                            GpuDrawing* gpu)
{
    TextLineDrawing* line = aux().textLine;
    if (line && prepareForBuild(context, geometryOnly, gpu))
        line->build(*this, context, transform, geometryOnly, gpu, m_edges, m_fills);
}

// A field is hit and bounded by its box, so only a drawing in colour asks
// the field for its edges, or draws it through the GPU.
void SObject::buildTextField(RasterContext* context, bool geometryOnly, GpuDrawing* gpu)
{
    RichEdit* field = aux().textField;
    if (!field || geometryOnly)
        return;
    if (gpu)
        field->drawWithGpu(context, *gpu);
    else
        field->buildEdges(context, m_edges, m_fills);
}

void SObject::buildBitmap(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                          bool geometryOnly, GpuDrawing* gpu)
{
    const SCharacter& character = *m_character;
    SBitmapCore* core = character.shownBitmap();
    if (!core || !core->hasBits())
        return;
    MATRIX pixelsToTwips;
    MATRIX::setScaleFixed(kTwipsPerPixel << 16, kTwipsPerPixel << 16, pixelsToTwips);
    buildPixelRectangle(*core, pixelsToTwips, smoothingOf(character), pixelSnappingOf(character),
                        character.holder.liveSource, context, transform, scale9, geometryOnly, gpu);
}

// The picture is stretched over the character's bounds, smoothed by the
// stream's smoothing flag, and snapped as a bitmap shown one to one is.
void SObject::buildVideo(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                         bool geometryOnly, GpuDrawing* gpu)
{
    NodeVideo* video = aux().video;
    SBitmapCore* core = video ? video->picture() : nullptr;
    if (!core || !core->hasBits() || core->width() <= 0 || core->height() <= 0)
        return;
    const SRECT& bounds = m_character->bounds;
    MATRIX pixelsToTwips;
    // Huge declared bounds over a small picture saturate the scale rather
    // than wrap it.
    const auto fixedScale = [](int64_t twips, int32_t pixels) {
        return int32_t(std::clamp<int64_t>((twips << 16) / pixels, INT32_MIN, INT32_MAX));
    };
    MATRIX::setScaleFixed(fixedScale(int64_t(bounds.xmax) - bounds.xmin, core->width()),
                          fixedScale(int64_t(bounds.ymax) - bounds.ymin, core->height()), pixelsToTwips);
    const bool smooth = (m_character->video.videoFlags & kVideoSmoothingFlag) != 0;
    buildPixelRectangle(*core, pixelsToTwips, smooth, SCharacter::BitmapHolderParts::kSnapAuto, false, context,
                        transform, scale9, geometryOnly, gpu);
}

void SObject::buildPixelRectangle(SBitmapCore& core, const MATRIX& pixelsToTwips, bool smooth, uint8_t snapping,
                                  bool liveSource, RasterContext* context, const RenderTransform& transform,
                                  const Scale9Mapping* scale9, bool geometryOnly, GpuDrawing* gpu)
{
    const SCharacter& character = *m_character;
    const bool clipLayer = aux().clipDepth != 0;
    const int32_t factor = context ? context->factor() : DisplayList::getAntialiasFactor(getTargetDisplayList(), m_player);
    const bool unscaled = oneToOne(transform.matrix, factor);
    const MATRIX matrix = !clipLayer && !geometryOnly ? snappedBitmapMatrix(transform.matrix, factor, snapping, unscaled)
                                                      : transform.matrix;
    if (gpu) {
        GpuFill fill;
        fill.kind = GpuFill::kBitmap;
        fill.bitmap = &core;
        fill.matrix = pixelsToTwips;
        fill.smooth = smooth;
        RenderTransform snapped = transform;
        snapped.matrix = matrix;
        if (gpu->fillRectangle(fill, snapped, scale9)) {
            const SRECT& b = character.bounds;
            gpu->emitRectangle(float(b.xmin), float(b.ymin), float(b.xmax), float(b.ymax));
        }
        return;
    }
    auto* fill = new (std::nothrow) RColor();
    if (!fill)
        return;
    fill->setNextInList(m_fills);
    m_fills = fill;
    if (clipLayer) {
        fill->setKind(RColor::kClip);
    } else if (!geometryOnly) {
        fill->setBitmap(&transform.colorTransform, &core, pixelsToTwips, true, smooth);
        if (BitmapFill* record = fill->bitmapFill()) {
            if (unscaled)
                setOneToOneSteps(*record, matrix, factor);
            else
                setBitmapFillMatrix(*fill, matrix, nullptr, false, factor);
        }
    }
    if (!geometryOnly && context)
        fill->prepare(context);
    DisplayList* list = getTargetDisplayList();
    if (!list)
        list = m_player->mainDisplayList();
    buildRectangleEdges(character.bounds, matrix, fill, list, &m_edges, nullptr, *m_player, &core);
    if (liveSource)
        snapRectangleEdges(m_edges, factor);
}

// One bitmap pixel per device pixel on whole pixels: the bitmap's pixels go
// straight into the surface where the pass paints, above what was queued
// (painted first) or, when an opaque bitmap hides all of it, in its place.
// Anything that changes the pixels on the way (a clip, a mask, a colour
// transform, a layer, a scale-9 grid) leaves it to the scan converter, as
// do bitmaps the surface cannot copy.
bool SObject::copyBitmapDirect(RasterContext& context, const RenderTransform& transform, RColor* clipColor,
                               const Scale9Mapping* scale9)
{
    PlatformBitmap* surface = context.surface();
    const SCharacter& character = *m_character;
    SBitmapCore* core = character.shownBitmap();
    if (!surface || surface->isGpuComposited() || surface->gpuDrawing() || !core || !core->hasBits()
        || core->format() != bmArgb32 || character.holder.liveSource)
        return false;
    const int32_t f = context.factor();
    const bool unscaled = oneToOne(transform.matrix, f);
    const MATRIX m = snappedBitmapMatrix(transform.matrix, f, pixelSnappingOf(character), unscaled);
    if (!unscaled || m.tx % f || m.ty % f || clipColor || scale9 || transform.colorTransform.flags
        || !transform.blendStack.empty() || aux().clipDepth || (m_flags & kIsMask))
        return false;
    const bool opaque = !core->hasAlpha();
    if (!opaque && context.surfaceFormat() == 0)
        return false;
    const SRECT placed{m.tx / f, m.tx / f + core->width(), m.ty / f, m.ty / f + core->height()};
    SRECT parts[RasterContext::kMaxClipRects];
    int32_t count = 0;
    bool coversAll = true;
    for (int32_t i = 0; i < context.clipRectCount(); ++i) {
        const SRECT area = context.clipRectPixels(i);
        SRECT part;
        SRECT::intersect(part, placed, area);
        coversAll = coversAll && !part.isEmpty() && part.xmin == area.xmin && part.xmax == area.xmax
                    && part.ymin == area.ymin && part.ymax == area.ymax;
        if (!part.isEmpty() && part.xmin < part.xmax && part.ymin < part.ymax)
            parts[count++] = part;
    }
    if (count == 0)
        return true;
    if (opaque && coversAll)
        context.discardQueued();
    else
        context.flush();
    if (m_fills)
        m_fills->touchBitmap();
    const PixelSource source = PixelSource::fromBitmapCore(*core);
    for (int32_t i = 0; i < count; ++i) {
        const SRECT& part = parts[i];
        const SRECT from{part.xmin - placed.xmin, part.xmax - placed.xmin, part.ymin - placed.ymin,
                         part.ymax - placed.ymin};
        PlatformBitmap::copyPixels(source, *surface, from, SPOINT{part.xmin, part.ymin}, nullptr, nullptr, false,
                                   nullptr);
    }
    return true;
}

} // namespace coreplayer
