#include "player/text/device/GlyphMeshes.h"

#include "player/display/CachedMesh.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/gpu/GpuDrawing.h"
#include "player/swf/ShapeParser.h"
#include "player/text/device/GlyphOutlineEdges.h"

namespace coreplayer {

bool drawGlyphMesh(GpuDrawing& gpu, DisplayList* list, const SCharacter& font, uint16_t glyph, const MATRIX& matrix,
                   uint32_t argb, const ColorTransform& colors)
{
    // The font's meshes are a cache beside its definition, which they leave as it is.
    auto& record = const_cast<SCharacter&>(font);
    auto* cached = static_cast<CachedMesh*>(record.findCachedResource(glyph));
    if (!cached) {
        const int64_t shapeAt = glyphOutlineOffset(font, glyph);
        if (shapeAt < 0)
            return false;
        ShapeParser parser(font.movie, list, font.data, int32_t(shapeAt), font.dataLength, matrix);
        GpuMesh* mesh = gpu.tessellateGlyph(parser);
        if (!mesh)
            return !parser.error();
        cached = new CachedMesh(mesh);
        // A cache that could not be made leaves the mesh with us; one that
        // refused the entry deleted it.
        if (!record.cacheResource(gpu.meshList(), glyph, cached)) {
            if (!record.resourceCache)
                delete cached;
            return true;
        }
    }
    RenderTransform transform;
    transform.matrix = matrix;
    transform.colorTransform = colors;
    gpu.drawGlyph(cached->mesh(), argb, transform);
    return true;
}

} // namespace coreplayer
