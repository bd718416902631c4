#pragma once

// What building and updating display objects ask of the GPU, served by a
// GL renderer: meshes built by its shape builder and drawn through its
// prepares and draws, filled rectangles, mask levels as its object masks
// and blend groups as its offscreen layers. Meshes built while a mask is
// drawn only mark the mask's pixels. The meshes the display code keeps are
// listed in the renderer's budget of 20 MiB and go with the drawing, while
// the renderer that holds their buffers is still there. A morph shape is
// replayed at each ratio it is drawn at, so its meshes in a mask keep their
// own fill rules.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuResourceList.h"
#include "player/gpu/renderer/GpuFillStyle.h"
#include "player/gpu/renderer/GpuLineStyle.h"

namespace coreplayer {

class DeviceTextCache;
class GLKeptSurface;
class GLRenderer;
struct GpuDrawState;
struct GpuScale9;

class GLRendererDrawing : public GpuDrawing {
public:
    static constexpr uint64_t kMeshBudget = 0x1400000;

    explicit GLRendererDrawing(GLRenderer& renderer);
    // Every cached mesh is evicted: its owners forget it.
    ~GLRendererDrawing() override;
    GLRendererDrawing(const GLRendererDrawing&) = delete;
    GLRendererDrawing& operator=(const GLRendererDrawing&) = delete;

    GpuMesh* tessellateShape(ShapeParser& parser, uint32_t flags) override;
    GpuMesh* tessellateMorph(ShapeParser& parser, uint32_t flags) override;
    GpuMesh* tessellateDrawing(const GraphicsCommandList& drawing) override;
    // A glyph is one fill under the non-zero rule in a mask as outside one.
    GpuMesh* tessellateGlyph(ShapeParser& parser) override;
    GpuMesh* tessellateGlyphOutline(const std::function<void(GpuPathSink&)>& outline) override;
    void drawGlyph(GpuMesh& mesh, uint32_t argb, const RenderTransform& transform) override;
    // The mesh must come from this drawing's tessellations.
    void drawMesh(GpuMesh& mesh, const RenderTransform& transform, const Scale9Mapping* scale9, float ratio) override;
    GpuResourceList& meshList() override { return m_meshes; }

    GpuDeviceText* createDeviceText(GpuDeviceText*& holder) override;
    // The renderer's glyph atlas, flushed at the end of each text object.
    GlyphQuadSink* glyphQuads() override;
    void endTextObject() override;

    bool fillRectangle(const GpuFill& fill, const RenderTransform& transform, const Scale9Mapping* scale9) override;
    void emitRectangle(float xmin, float ymin, float xmax, float ymax) override;
    bool beginStroke(const GpuFill& fill, float width, const RenderTransform& transform) override;
    void emitFrame(float xmin, float ymin, float xmax, float ymax) override;
    void emitSegment(float x0, float y0, float x1, float y1) override;

    // The scissor joins the current layer's clips.
    void pushScissor(const SRECT& pixels) override;
    void popScissor() override;
    bool clipMasksOn() const override;
    void pushClipMask(const SRECT& rect, const MATRIX& matrix) override;
    void popClipMask() override;

    bool drawingIntoMask() const override { return m_maskMode; }
    int32_t maskDepth() const override;
    // The kind tells a mask object from a clip layer; both are object masks
    // to the renderer.
    void setMaskMode(bool on, int32_t kind, int32_t subKind) override;
    void beginMaskLevel(const SRECT& scissor) override;
    void closeMaskLevel() override;
    void popMaskLevel() override;

    // Offscreen layers of the renderer.
    bool beginLayer(const SRECT& clip) override;
    void endLayer(int32_t blendMode, const ColorTransform* transform) override;
    int32_t layerDepth() const override;
    bool beginSurface(const SRECT& clip, const SRECT& surface, uint32_t background) override;
    // Without memory for the picture the layer is composed itself.
    void endSurface(const SRECT& surface, GpuSurface*& kept, const NodeList* filters,
                    const ColorTransform& transform) override;
    // The picture must come from this drawing's endSurface.
    bool drawKeptSurface(GpuSurface& kept, const SRECT& surface, const NodeList* filters,
                         const ColorTransform& transform) override;
    bool maskSurfaceBy(GpuSurface& mask, const SRECT& maskSurface, const NodeList* filters,
                       const ColorTransform& transform, const SRECT& surface) override;
    bool beginOwnSpaceSurface(const SRECT& surface, uint32_t background) override;
    // Without memory for the picture nothing is kept.
    void keepOwnSpaceSurface(const SRECT& surface, GpuSurface*& kept) override;
    bool drawKeptSurfaceThrough(GpuSurface& kept, const MATRIX& placement, const ColorTransform& transform) override;
    bool drawKeptSurfaceProjected(GpuSurface& kept, const Vector4* vertices, int32_t count, SPOINT offset,
                                  const float (&mapping)[16], const ColorTransform& transform) override;

    // The renderer's form of what the display code hands over.
    static GpuDrawState drawStateOf(const RenderTransform& transform);
    static GpuScale9 scale9Of(const Scale9Mapping& mapping);

private:
    GLRenderer& m_renderer;
    GpuResourceList m_meshes;
    std::vector<DeviceTextCache*> m_deviceTexts;
    std::vector<GLKeptSurface*> m_keptSurfaces;
    // The fill of the rectangle that follows.
    std::unique_ptr<GpuFillStyle> m_fill;
    // The stroke of the outlines and segments that follow.
    std::unique_ptr<GpuLineStyle> m_stroke;
    bool m_maskMode = false;
};

} // namespace coreplayer
