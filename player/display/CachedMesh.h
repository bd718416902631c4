#pragma once

// A tessellated mesh kept on a character for all its instances (a shape's
// paths, one glyph of a font), deleted with the cache entry.

#include <cstdint>

#include "player/display/CharacterResourceCache.h"
#include "player/gpu/GpuDrawing.h"

namespace coreplayer {

class CachedMesh : public CachedGpuResource {
public:
    explicit CachedMesh(GpuMesh* mesh) : m_mesh(mesh) {}
    ~CachedMesh() override { delete m_mesh; }
    CachedMesh(const CachedMesh&) = delete;
    CachedMesh& operator=(const CachedMesh&) = delete;
    uint64_t byteSize(int32_t) const override { return m_mesh->byteSize(); }
    GpuMesh& mesh() const { return *m_mesh; }

private:
    GpuMesh* m_mesh;
};

} // namespace coreplayer
