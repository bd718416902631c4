/*
 * Serves the display code's drawing interface by handing each request to one GL renderer. The
 * tessellate methods fill the renderer's shared shape builder and return a mesh group that the
 * caller owns, or null when there is nothing to draw; drawMesh and drawGlyph later cast that group
 * back to its concrete type. Rectangles and strokes come in two steps: a prepare call that sets
 * the fill and returns whether it worked, then the emit calls that send geometry. Mask levels,
 * layers and surfaces nest in the renderer, so each successful begin needs its matching end. The
 * mask mode flag links both halves, as it is read when meshes are built.
 */
#include "player/gpu/renderer/GLRendererDrawing.h"

#include <algorithm>
#include <new>

#include "player/display/DrawingGeometryReplay.h"
#include "player/display/GpuDrawingConverter.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/RenderTransform.h"
#include "player/display/Scale9Mapping.h"
#include "player/gpu/renderer/DeviceTextCache.h"
#include "player/gpu/renderer/GpuAtlasBatcher.h"
#include "player/gpu/renderer/GLKeptSurface.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuBuilderPathSink.h"
#include "player/gpu/renderer/GpuMeshGroup.h"
#include "player/gpu/renderer/GpuMorphMeshGroup.h"
#include "player/gpu/renderer/ShapeRecordReader.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/GpuDrawableMesh.h"
#include "player/gpu/renderer/GpuMaskBuildScope.h"
#include "player/gpu/renderer/GpuScale9.h"
#include "player/gpu/renderer/GpuShapeMeshRenderer.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/GpuStyleValues.h"
#include "player/gpu/renderer/ProgramKey.h"

namespace coreplayer {

GLRendererDrawing::GLRendererDrawing(GLRenderer& renderer) : m_renderer(renderer)
{
    m_meshes.setLimit(kMeshBudget);
}

// The body runs before the members are destroyed, so the mesh list, both pointer lists and the
// renderer reference are still usable here.
GLRendererDrawing::~GLRendererDrawing()
{
    m_meshes.clear();
    // The devices' drawers go with the renderer's textures; their devices
    // forget them.
    const std::vector<DeviceTextCache*> caches = std::move(m_deviceTexts);
    // The loop walks a local copy taken by move, which leaves the member list empty. Each cache is
    // told to forget the list before its delete, so its destruction has no list entry to look
    // after while the loop is running.
    for (DeviceTextCache* cache : caches) {
        cache->forgetList();
        delete cache;
    }
    // The kept pictures' textures go too; their caches forget them.
    const std::vector<GLKeptSurface*> kept = std::move(m_keptSurfaces);
    for (GLKeptSurface* surface : kept) {
        surface->forgetList();
        delete surface;
    }
}

GlyphQuadSink* GLRendererDrawing::glyphQuads() { return &m_renderer.glyphAtlas(); }

void GLRendererDrawing::endTextObject() { m_renderer.glyphAtlas().flush(); }

// The new cache is given both the list of this drawing and the caller's holder by reference, which
// ties it to the two places that point at it. The allocation does not throw; without memory the
// result is null.
GpuDeviceText* GLRendererDrawing::createDeviceText(GpuDeviceText*& holder)
{
    return new (std::nothrow) DeviceTextCache(m_renderer, m_deviceTexts, holder);
}

// The caller owns the returned group. Only two bits of flags are looked at, kExtendedLines and
// kLargeCoordinates, and each goes to the record reader as a bool.
GpuMesh* GLRendererDrawing::tessellateShape(ShapeParser& parser, uint32_t flags)
{
    GpuShapeBuilder& builder = m_renderer.tessellator();
    // The scope hands the current mask mode to the shared builder, so it has to be alive before
    // the records are read and stay so until they are done.
    GpuMaskBuildScope mask(builder, m_maskMode);
    std::vector<std::unique_ptr<GpuShapeMesh>> meshes = ShapeRecordReader::readShape(
        builder, parser, (flags & kExtendedLines) != 0, (flags & kLargeCoordinates) != 0);
    if (meshes.empty())
        return nullptr;
    auto group = std::make_unique<GpuMeshGroup>();
    for (std::unique_ptr<GpuShapeMesh>& mesh : meshes)
        group->add(std::move(mesh));
    // release() gives up ownership, so from here on the group is freed by whoever holds the raw
    // pointer.
    return group.release();
}

// A morph is recorded rather than built: the reader yields commands plus separate fill and line
// lists, and one morph mesh takes them all. No mask scope is opened here; the mesh is given the
// mask mode itself, since its geometry is made later, when a ratio is known.
GpuMesh* GLRendererDrawing::tessellateMorph(ShapeParser& parser, uint32_t flags)
{
    GpuMorphRecorder& recorder = m_renderer.tessellatorCompanion();
    GpuMorphShapeRecords records = ShapeRecordReader::readMorphShape(
        recorder, parser, (flags & kExtendedLines) != 0, (flags & kLargeCoordinates) != 0);
    if (!records.commands)
        return nullptr;
    auto morph = std::make_unique<GpuMorphShapeMesh>(recorder.builder(), std::move(records.commands), m_maskMode);
    // Style numbers start at 1 while the vectors start at 0, so fills[0] becomes fill 1 and
    // fills[2] becomes fill 3. The line styles below are shifted the same way. Each release()
    // passes the style to the mesh.
    for (size_t i = 0; i < records.fills.size(); ++i)
        morph->setFill(uint32_t(i + 1), records.fills[i].release());
    for (size_t i = 0; i < records.lines.size(); ++i)
        morph->setLine(uint32_t(i + 1), records.lines[i].release());
    auto group = std::make_unique<GpuMorphMeshGroup>();
    group->add(std::move(morph));
    return group.release();
}

// The converter walks the command list and sends paths to the sink, which feeds the shared builder
// and hands back one holder per batch. The geometry replay is created for the drawing's own
// version.
GpuMesh* GLRendererDrawing::tessellateDrawing(const GraphicsCommandList& drawing)
{
    GpuShapeBuilder& builder = m_renderer.tessellator();
    GpuMaskBuildScope mask(builder, m_maskMode);
    GpuBuilderPathSink sink(builder);
    DrawingGeometryReplay geometry(drawing.version());
    GpuMeshList batches = GpuDrawingConverter::convert(drawing, sink, geometry);
    auto group = std::make_unique<GpuMeshGroup>();
    for (std::unique_ptr<GpuMeshHolder>& batch : batches) {
        // Every holder comes from this drawing's sink.
        std::unique_ptr<GpuShapeMesh> mesh = static_cast<GpuShapeMeshHolder&>(*batch).takeMesh();
        // A batch may hold no mesh; it is skipped so that the group never gets a null entry.
        if (!mesh)
            continue;
        mesh->shrink();
        group->add(std::move(mesh));
    }
    // When no batch gave a mesh the group is still owned by the unique pointer and is freed on
    // return, and the caller sees null, just as for an empty shape.
    return group->meshes().empty() ? nullptr : group.release();
}

namespace {

// A glyph's one mesh, its fill solid, as drawGlyph colours it.
GpuMesh* glyphMeshOf(std::unique_ptr<GpuShapeMesh> mesh)
{
    if (!mesh)
        return nullptr;
    // Fill 1 is the number drawGlyph looks up to set the colour, so the two must stay in step. The
    // mesh takes over the new fill.
    mesh->setFill(1, new GpuSolidFill);
    auto group = std::make_unique<GpuMeshGroup>();
    group->add(std::move(mesh));
    return group.release();
}

} // namespace

GpuMesh* GLRendererDrawing::tessellateGlyph(ShapeParser& parser)
{
    return glyphMeshOf(ShapeRecordReader::readGlyph(m_renderer.tessellator(), parser));
}

// The callback draws the outline into a sink whose path is already open with fill 1 selected, so
// it only has to supply the contour. Wide mode is switched on for this one path and off again
// after finishPath, because the builder is shared with the other tessellations, which would
// otherwise inherit it.
GpuMesh* GLRendererDrawing::tessellateGlyphOutline(const std::function<void(GpuPathSink&)>& outline)
{
    GpuShapeBuilder& builder = m_renderer.tessellator();
    // An em of the font engine's outlines is 20480 twips, and glyphs reach
    // past it.
    builder.setWide(true);
    GpuBuilderPathSink sink(builder);
    sink.beginPath(false, false);
    sink.setFill(1, false);
    outline(sink);
    std::unique_ptr<GpuMeshHolder> batch = sink.finishPath();
    builder.setWide(false);
    // The holder comes from this sink.
    return glyphMeshOf(static_cast<GpuShapeMeshHolder&>(*batch).takeMesh());
}

void GLRendererDrawing::drawGlyph(GpuMesh& mesh, uint32_t argb, const RenderTransform& transform)
{
    // Every glyph mesh comes from tessellateGlyph or tessellateGlyphOutline:
    // one mesh, its fill solid.
    auto& group = static_cast<GpuMeshGroup&>(mesh);
    // The colour is written into the mesh's own fill just before the draw, so one cached glyph can
    // be drawn in red and then in blue without being built again.
    for (const std::unique_ptr<GpuShapeMeshRenderer>& part : group.meshes())
        static_cast<GpuSolidFill*>(part->mesh().fill(1))->setArgb(argb);
    group.draw(m_renderer, drawStateOf(transform), nullptr, 0);
}

void GLRendererDrawing::drawMesh(GpuMesh& mesh, const RenderTransform& transform, const Scale9Mapping* scale9,
                                 float ratio)
{
    // Plain and morph groups are both drawn through this common base. The ratio is passed on in
    // either case, and a null grid means no nine-slice scaling.
    auto& drawable = static_cast<GpuDrawableMesh&>(mesh);
    const GpuDrawState state = drawStateOf(transform);
    if (!scale9) {
        drawable.draw(m_renderer, state, nullptr, ratio);
        return;
    }
    const GpuScale9 grid = scale9Of(*scale9);
    drawable.draw(m_renderer, state, &grid, ratio);
}

// The fill is kept in m_fill because the renderer is given only a raw pointer to it and
// emitRectangle comes in a later call. On false no rectangle should be emitted; if the style could
// not be made, m_fill is also left null.
bool GLRendererDrawing::fillRectangle(const GpuFill& fill, const RenderTransform& transform,
                                      const Scale9Mapping* scale9)
{
    m_fill = GpuStyleValues::fillStyle(fill);
    if (!m_fill)
        return false;
    const GpuDrawState state = drawStateOf(transform);
    if (!scale9)
        return m_renderer.prepareFill(state, nullptr, 0, m_fill.get(), nullptr, kBlendNormal, nullptr);
    const GpuScale9 grid = scale9Of(*scale9);
    return m_renderer.prepareFill(state, &grid, 0, m_fill.get(), nullptr, kBlendNormal, nullptr);
}

void GLRendererDrawing::emitRectangle(float xmin, float ymin, float xmax, float ymax)
{
    m_renderer.drawRect(xmin, ymin, xmax, ymax);
}

// The style is completed in a local first, so when its fill cannot be made the previous m_stroke
// stays as it was. Ends get no caps and corners are mitred. The finished style moves into m_stroke
// before prepareFill, which receives raw pointers into it.
bool GLRendererDrawing::beginStroke(const GpuFill& fill, float width, const RenderTransform& transform)
{
    auto stroke = std::make_unique<GpuLineStyle>();
    stroke->setFill(GpuStyleValues::fillStyle(fill));
    if (!stroke->fill)
        return false;
    stroke->width = width;
    stroke->startCap = stroke->endCap = GpuLineStyle::kNoCap;
    stroke->join = GpuLineStyle::kMiterJoin;
    m_stroke = std::move(stroke);
    return m_renderer.prepareFill(drawStateOf(transform), nullptr, ProgramKey::kExtruded, m_stroke->fill.get(),
                                  m_stroke.get(), kBlendNormal, nullptr);
}

void GLRendererDrawing::emitFrame(float xmin, float ymin, float xmax, float ymax)
{
    m_renderer.drawFrameRect(false, xmin, ymin, xmax, ymax);
}

void GLRendererDrawing::emitSegment(float x0, float y0, float x1, float y1)
{
    m_renderer.drawLine(x0, y0, x1, y1, false);
}

void GLRendererDrawing::pushScissor(const SRECT& pixels)
{
    m_renderer.layers().pushScissorClip(pixels);
}

void GLRendererDrawing::popScissor()
{
    m_renderer.layers().popClip();
}

bool GLRendererDrawing::clipMasksOn() const
{
    return m_renderer.capabilities().stencilClipping;
}

// Shares endMask with popMaskLevel, so rectangle masks and mask levels form one nesting and have
// to be popped in reverse order of their pushes, whichever kind they are.
void GLRendererDrawing::pushClipMask(const SRECT& rect, const MATRIX& matrix)
{
    m_renderer.beginRectMask(rect, &matrix);
}

void GLRendererDrawing::popClipMask()
{
    m_renderer.endMask();
}

int32_t GLRendererDrawing::maskDepth() const
{
    return m_renderer.maskCount();
}

// Only stores the flag. It must be set before a mesh is tessellated, as a mesh already built is
// not changed by it.
void GLRendererDrawing::setMaskMode(bool on, int32_t, int32_t)
{
    m_maskMode = on;
}

// A mask level takes three steps: begin, draw the mask's shapes, closeMaskLevel, then draw the
// masked content and finish with popMaskLevel.
void GLRendererDrawing::beginMaskLevel(const SRECT& scissor)
{
    m_renderer.beginMask(scissor);
}

void GLRendererDrawing::closeMaskLevel()
{
    m_renderer.endMaskShape();
}

void GLRendererDrawing::popMaskLevel()
{
    m_renderer.endMask();
}

bool GLRendererDrawing::beginLayer(const SRECT& clip)
{
    return m_renderer.pushOffscreen(clip);
}

void GLRendererDrawing::endLayer(int32_t blendMode, const ColorTransform* transform)
{
    m_renderer.popOffscreen(blendMode, transform);
}

int32_t GLRendererDrawing::layerDepth() const
{
    return m_renderer.offscreenDepth();
}

// The layer is opened for clip, but the clear is limited to surface. A background of 0 skips the
// clear. On false there is no layer to end.
bool GLRendererDrawing::beginSurface(const SRECT& clip, const SRECT& surface, uint32_t background)
{
    if (!m_renderer.pushOffscreen(clip))
        return false;
    if (background)
        m_renderer.clear(background, &surface);
    return true;
}

void GLRendererDrawing::endSurface(const SRECT& surface, GpuSurface*& kept, const NodeList* filters,
                                   const ColorTransform& transform)
{
    // The result of new is not stored: the constructor gets kept by reference, and the test below
    // reads kept to see whether a picture exists. A picture kept from an earlier call is reused.
    if (!kept)
        new (std::nothrow) GLKeptSurface(m_renderer, m_keptSurfaces, kept);
    if (kept)
        m_renderer.popKeptOffscreen(surface, *static_cast<GLKeptSurface*>(kept), filters, transform);
    else
        m_renderer.popFilteredOffscreen(surface, filters, transform);
}

bool GLRendererDrawing::beginOwnSpaceSurface(const SRECT& surface, uint32_t background)
{
    if (!m_renderer.pushSurfaceOffscreen(surface))
        return false;
    if (background)
        m_renderer.clear(background, &surface);
    return true;
}

void GLRendererDrawing::keepOwnSpaceSurface(const SRECT& surface, GpuSurface*& kept)
{
    if (!kept)
        new (std::nothrow) GLKeptSurface(m_renderer, m_keptSurfaces, kept);
    // Both branches deal with the offscreen that beginOwnSpaceSurface pushed. Without the discard
    // it would stay on the renderer's stack and later drawing would land in it.
    if (kept)
        m_renderer.keepOffscreen(surface, *static_cast<GLKeptSurface*>(kept));
    else
        m_renderer.discardOffscreen();
}

bool GLRendererDrawing::drawKeptSurfaceThrough(GpuSurface& kept, const MATRIX& placement,
                                               const ColorTransform& transform)
{
    return m_renderer.drawKeptSurfaceThrough(static_cast<GLKeptSurface&>(kept), placement, transform);
}

bool GLRendererDrawing::drawKeptSurfaceProjected(GpuSurface& kept, const Vector4* vertices, int32_t count,
                                                 SPOINT offset, const float (&mapping)[16],
                                                 const ColorTransform& transform)
{
    return m_renderer.drawKeptSurfaceProjected(static_cast<GLKeptSurface&>(kept), vertices, count, offset, mapping,
                                               transform);
}

bool GLRendererDrawing::drawKeptSurface(GpuSurface& kept, const SRECT& surface, const NodeList* filters,
                                        const ColorTransform& transform)
{
    return m_renderer.drawKeptSurface(static_cast<GLKeptSurface&>(kept), surface, filters, transform);
}

bool GLRendererDrawing::maskSurfaceBy(GpuSurface& mask, const SRECT& maskSurface, const NodeList* filters,
                                      const ColorTransform& transform, const SRECT& surface)
{
    return m_renderer.maskByKeptSurface(static_cast<GLKeptSurface&>(mask), maskSurface, filters, transform, surface);
}

GpuDrawState GLRendererDrawing::drawStateOf(const RenderTransform& transform)
{
    GpuDrawState state;
    state.matrix = transform.matrix;
    state.colorTransform = transform.colorTransform;
    const BlendStack& layers = transform.blendStack;
    // The renderer's form has room for kMaxEntries blend entries. A deeper stack is cut there,
    // keeping the first entries and dropping the rest; the cut also bounds the writes in the loop
    // below.
    const int32_t count = std::min<int32_t>(layers.count, GpuBlendModes::kMaxEntries);
    state.blendModes.count = uint8_t(count);
    for (int32_t i = 0; i < count; ++i) {
        state.blendModes.tags[i] = layers.entries[i].layer;
        state.blendModes.modes[i] = layers.entries[i].mode;
    }
    return state;
}

GpuScale9 GLRendererDrawing::scale9Of(const Scale9Mapping& mapping)
{
    GpuScale9 grid;
    grid.innerXmin = mapping.grid.xmin;
    grid.innerYmin = mapping.grid.ymin;
    grid.innerXmax = mapping.grid.xmax;
    grid.innerYmax = mapping.grid.ymax;
    std::copy_n(mapping.cells, Scale9Mapping::kCellCount, grid.slices);
    // The names differ on the two sides: the mapping's inner matrix becomes toRoot and its outer
    // matrix becomes composite. Swapping them would compile without complaint.
    grid.toRoot = mapping.inner;
    grid.composite = mapping.outer;
    return grid;
}

} // namespace coreplayer
