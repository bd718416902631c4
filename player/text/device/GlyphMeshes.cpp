/*
 * Draws one glyph by looking up its mesh in the font's resource cache under the glyph index, and
 * on a miss tessellates the outline and caches the result. Both entry points share keptMesh for
 * lookup and insertion and drawKept for the draw. They differ in where the outline comes from:
 * shape data in the font record, or the font engine's face.
 */
#include "player/text/device/GlyphMeshes.h"

#include "player/display/CachedMesh.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/gpu/GpuDrawing.h"
#include "player/swf/ShapeParser.h"
#include "player/text/device/GlyphOutlineEdges.h"
#include "player/text/glyph/EngineFontFace.h"

namespace coreplayer {

namespace {

// The font's meshes are a cache beside its definition, which they leave as
// it is. A mesh just made goes into it; null when it is not there.
CachedMesh* keptMesh(GpuDrawing& gpu, const SCharacter& font, uint32_t glyph, GpuMesh* made)
{
    auto& record = const_cast<SCharacter&>(font);
    if (!made)
        return static_cast<CachedMesh*>(record.findCachedResource(glyph));
    auto* cached = new CachedMesh(made);
    // A cache that could not be made leaves the mesh with us; one that
    // refused the entry deleted it.
    if (!record.cacheResource(gpu.meshList(), glyph, cached)) {
        // Deleting without this test would free the entry a second time after a refusal.
        if (!record.resourceCache)
            delete cached;
        return nullptr;
    }
    return cached;
}

void drawKept(GpuDrawing& gpu, CachedMesh& cached, const MATRIX& matrix, uint32_t argb, const ColorTransform& colors)
{
    RenderTransform transform;
    transform.matrix = matrix;
    transform.colorTransform = colors;
    gpu.drawGlyph(cached.mesh(), argb, transform);
}

} // namespace

bool drawGlyphMesh(GpuDrawing& gpu, DisplayList* list, const SCharacter& font, uint16_t glyph, const MATRIX& matrix,
                   uint32_t argb, const ColorTransform& colors)
{
    CachedMesh* cached = keptMesh(gpu, font, glyph, nullptr);
    if (!cached) {
        const int64_t shapeAt = glyphOutlineOffset(font, glyph);
        if (shapeAt < 0)
            return false;
        ShapeParser parser(font.movie, list, font.data, int32_t(shapeAt), font.dataLength, matrix);
        GpuMesh* mesh = gpu.tessellateGlyph(parser);
        // No mesh has two meanings: a blank glyph is a success, a parser error is a failure.
        if (!mesh)
            return !parser.error();
        cached = keptMesh(gpu, font, glyph, mesh);
        // The outline was well formed, so a mesh that could not be kept skips this draw without
        // reporting failure.
        if (!cached)
            return true;
    }
    drawKept(gpu, *cached, matrix, argb, colors);
    return true;
}

bool drawEngineGlyphMesh(GpuDrawing& gpu, const SCharacter& font, uint32_t glyph, const MATRIX& matrix,
                         uint32_t argb, const ColorTransform& colors)
{
    CachedMesh* cached = keptMesh(gpu, font, glyph, nullptr);
    if (!cached) {
        EngineFontFace* face = EngineFontFace::of(font);
        if (!face)
            return false;
        bool read = true;
        // The callback's result comes out through read, since the tessellator returns only the
        // mesh.
        GpuMesh* mesh = gpu.tessellateGlyphOutline([&](GpuPathSink& sink) { read = face->drawGlyphPath(glyph, sink); });
        if (!read || !mesh) {
            // This mesh never reached the cache, so it is still ours to delete.
            delete mesh;
            return read;
        }
        cached = keptMesh(gpu, font, glyph, mesh);
        if (!cached)
            return true;
    }
    drawKept(gpu, *cached, matrix, argb, colors);
    return true;
}

} // namespace coreplayer
