#pragma once

// What the display code hands the GPU renderer's vector tessellator: fills
// and strokes described as values, and paths drawn through a sink. The sink
// collects one batch of paths and answers with a mesh holder that takes the
// batch's fill and stroke objects by their index (from 1).

#include <cstdint>
#include <memory>
#include <vector>

#include "player/geom/Matrix.h"

namespace coreplayer {

class SBitmapCore;

struct GpuFill {
    enum Kind : uint8_t { kSolid = 0, kGradient = 1, kBitmap = 2 };
    enum GradientKind : uint8_t { kLinear = 0, kRadial = 1, kFocalRadial = 2 };
    enum Spread : uint8_t { kPad = 0, kRepeat = 1, kReflect = 2 };
    static constexpr int32_t kMaxStops = 16;

    Kind kind = kSolid;
    uint32_t argb = 0;
    GradientKind gradientKind = kLinear;
    int32_t stopCount = 0;
    uint8_t ratios[kMaxStops] = {};
    uint32_t colors[kMaxStops] = {};
    Spread spread = kPad;
    float focalRatio = 0;
    bool linearRgb = false;
    // The gradient's or the bitmap's matrix.
    MATRIX matrix;
    SBitmapCore* bitmap = nullptr;
    bool repeat = false;
    bool smooth = false;
    // A textured triangle's bitmap is placed by uvtMatrix instead of
    // matrix: rows of four taking (x, y, 0, 1) in twips to (u * t, v * t,
    // 0, t), u and v across the bitmap from 0 to 1.
    bool perspective = false;
    float uvtMatrix[16] = {};
};

struct GpuStroke {
    enum Joint : uint8_t { kRoundJoint = 0, kBevelJoint = 1, kMiterJoint = 2 };
    enum Cap : uint8_t { kRoundCap = 0, kNoCap = 1, kSquareCap = 2 };

    // Twips.
    int32_t width = 0;
    // 8.8.
    int32_t miterLimit = 0;
    uint8_t joint = kRoundJoint;
    uint8_t startCap = kRoundCap;
    uint8_t endCap = kRoundCap;
    // 0 normal, 2 vertical, 4 horizontal, 6 none.
    uint8_t scaleMode = 0;
    GpuFill fill;
};

class GpuMeshHolder {
public:
    virtual ~GpuMeshHolder() = default;
    // Nothing was tessellated: the batch draws nothing.
    virtual bool empty() const = 0;
    virtual void addFill(int32_t index, std::unique_ptr<GpuFill> fill) = 0;
    virtual void addStroke(int32_t index, std::unique_ptr<GpuStroke> stroke) = 0;
};

using GpuMeshList = std::vector<std::unique_ptr<GpuMeshHolder>>;

// Coordinates are twips of the drawing's own space.
class GpuPathSink {
public:
    virtual ~GpuPathSink() = default;
    // A new batch; the flags ask the tessellator to close open fill and
    // stroke subpaths itself.
    virtual void beginPath(bool closeFills, bool closeStrokes) = 0;
    // The batch's mesh; null or empty when it drew nothing.
    virtual std::unique_ptr<GpuMeshHolder> finishPath() = 0;
    // The fill of the segments that follow by its index in the batch, 0 for
    // none, filled by the even-odd rule when evenOdd is set (else non-zero);
    // a fill is turned off with evenOdd set.
    virtual void setFill(int32_t index, bool evenOdd) = 0;
    // The stroke of the segments that follow, 0 for none.
    virtual void setStroke(int32_t index) = 0;
    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual void lineTo(int32_t x, int32_t y) = 0;
    virtual void curveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay) = 0;
};

} // namespace coreplayer
