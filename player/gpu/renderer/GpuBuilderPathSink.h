#pragma once

// A drawing list's batches built by the renderer's shape builder: each
// batch becomes one shape mesh, held with the batch's fills and strokes
// until the meshes are gathered into the drawing's group. A fill lies on
// the path's left, the right stays empty: an edge with one fill on both
// sides would bound neither. The drawing's converter closes the subpaths
// it fills before it moves on, so the batch's closing flags ask nothing
// more of the builder.

#include <cstdint>
#include <memory>

#include "player/gpu/GpuPathSink.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

class GpuShapeBuilder;

class GpuShapeMeshHolder : public GpuMeshHolder {
public:
    explicit GpuShapeMeshHolder(std::unique_ptr<GpuShapeMesh> mesh) : m_mesh(std::move(mesh)) {}

    bool empty() const override { return !m_mesh || m_mesh->isEmpty(); }
    // A fill or stroke the renderer has no style object for paints nothing.
    void addFill(int32_t index, std::unique_ptr<GpuFill> fill) override;
    void addStroke(int32_t index, std::unique_ptr<GpuStroke> stroke) override;

    std::unique_ptr<GpuShapeMesh> takeMesh() { return std::move(m_mesh); }

private:
    std::unique_ptr<GpuShapeMesh> m_mesh;
};

class GpuBuilderPathSink : public GpuPathSink {
public:
    explicit GpuBuilderPathSink(GpuShapeBuilder& builder) : m_builder(builder) {}

    void beginPath(bool closeFills, bool closeStrokes) override;
    std::unique_ptr<GpuMeshHolder> finishPath() override;
    void setFill(int32_t index, bool evenOdd) override;
    void setStroke(int32_t index) override;
    void moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    void curveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay) override;

private:
    GpuShapeBuilder& m_builder;
};

} // namespace coreplayer
