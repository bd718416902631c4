#pragma once

// A display object's script drawing: a packed buffer of fixed-layout records
// in call order, which the renderers replay in place, plus the pen and the two
// bounding rectangles kept current on every append so that bounds queries
// never walk the records.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class BitmapDataCore;
class GpuMesh;
class GpuResourceList;
class GpuResourceNode;
class PathStorage;
class SBitmapCore;
class SObject;
class ShaderRunContext;

// A gradient's stops with alpha folded into each colour (0xAARRGGBB).
struct GradientRamp {
    static constexpr int32_t kMaxStops = 16;
    int32_t count = 0;
    uint8_t ratios[kMaxStops] = {};
    uint32_t colors[kMaxStops] = {};
};

// The field at byteOffset of a drawing record: records are packed, so at any
// alignment.
template <typename T>
T recordField(const uint8_t* record, int32_t byteOffset)
{
    T value;
    std::memcpy(&value, record + byteOffset, sizeof value);
    return value;
}

class GraphicsCommandList {
public:
    enum RecordType : uint8_t {
        kSolidFill = 0,
        kGradientFill = 1,
        kMoveTo = 2,
        kLineTo = 3,
        kCurveTo = 4,
        kCubicTo = 5,
        kLineStyle = 6,
        kEndFill = 7,
        kBitmapFill = 8,
        kShaderFill = 9,
        kPath = 10,
        kTriangles = 11,
        kMarker = 12,
        kRecordTypeCount = 13,
    };
    static constexpr uint8_t kRecordWords[kRecordTypeCount] = {3, 8, 3, 3, 5, 7, 4, 1, 6, 8, 7, 8, 1};
    static constexpr int32_t kFirstCapacityWords = 280;
    static constexpr int32_t kMaxThicknessPixels = 255;
    static constexpr int32_t kMiterJoint = 0x20;
    static constexpr int32_t kJointMask = 0x30;
    static constexpr int32_t kScaleModeMask = 6;
    // The focal point's bits in a gradient record's flags.
    static constexpr uint32_t kFocalBits = 0x1ff;
    // What a shader fill without a program draws as (0xAARRGGBB), and what
    // the GPU renderer, which runs no shaders, draws every one as.
    static constexpr uint32_t kShaderPlaceholder = 0xff00ffff;

    // version: the SWF version of the drawing's content, which picks the
    // bounds rules; collector: charged with the path arrays, none for
    // nobody.
    explicit GraphicsCommandList(int32_t version, TVgc::GC* collector = nullptr);
    ~GraphicsCommandList();

    int32_t version() const { return m_version; }
    GraphicsCommandList(const GraphicsCommandList&) = delete;
    GraphicsCommandList& operator=(const GraphicsCommandList&) = delete;

    // Every append marks node (when given) changed.
    void appendFill(SObject* node, int32_t color, bool noFill, double alphaPercent);
    // Nothing is appended for more than 16 stops or a ratio above 255.
    void appendGradientFill(SObject* node, bool linear, int32_t count, const uint32_t* colors,
                            const double* alphaPercents, const int32_t* ratios, const MATRIX& matrix,
                            uint32_t gradientFlags, bool lineFill);
    // The record binds the bitmap data to node: it keeps the pixels alive
    // and node hears of their changes. clamp draws the edge pixels beyond
    // the bitmap instead of repeating it.
    void appendBitmapFill(SObject* node, BitmapDataCore& bitmap, const MATRIX& matrix, bool clamp, bool smooth,
                          bool lineFill);
    // The record owns the shader's instances; a copy of the list runs the
    // same program through instances of its own.
    void appendShaderFill(SObject* node, std::unique_ptr<ShaderRunContext> shader, const MATRIX& matrix);
    // Pixels, each taken to twips on its own (toTwips).
    void appendMoveTo(SObject* node, double x, double y, bool internal = false);
    void appendLineTo(SObject* node, double x, double y);
    void appendCurveTo(SObject* node, double cx, double cy, double ax, double ay);
    void appendCubicTo(SObject* node, double c1x, double c1y, double c2x, double c2y, double ax, double ay);
    // Twips already rounded, for callers that sum in twips before rounding.
    void appendMoveToTwips(SObject* node, int32_t x, int32_t y, bool internal = false);
    void appendLineToTwips(SObject* node, int32_t x, int32_t y);
    void appendCurveToTwips(SObject* node, int32_t cx, int32_t cy, int32_t ax, int32_t ay);
    void appendCubicToTwips(SObject* node, int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t ax, int32_t ay);
    // miterLimit: the script's limit times 256; kept only for a miter joint.
    void appendLineStyle(SObject* node, double thicknessPixels, uint32_t color, bool noLine, uint32_t flags,
                         int32_t miterLimit, double alphaPercent);
    void appendEndFill(SObject* node);
    void appendPath(SObject* node, const int32_t* commands, int32_t commandCount, const double* coordinates,
                    int32_t coordinateCount, int32_t winding);
    void appendTriangles(SObject* node, const double* vertices, int32_t vertexCount, const int32_t* indices,
                         int32_t indexCount, const double* uvt, int32_t uvtCount, int32_t culling);

    // The GPU's tessellated copies of the list: for drawing, and for
    // drawing into a mask.
    enum GpuSlot : int32_t { kGpuDrawSlot = 0, kGpuMaskSlot = 1, kGpuSlotCount = 2 };
    // The slot's mesh, marked as just used; null when it has none.
    GpuMesh* useGpuMesh(GpuSlot slot) const;
    // The list keeps the mesh in the slot, at the front of the renderer's
    // list; the renderer evicting it empties the slot.
    void keepGpuMesh(GpuSlot slot, GpuMesh* mesh, GpuResourceList& rendererList) const;
    bool gpuCopyPresent() const { return m_gpuCopies[kGpuDrawSlot] || m_gpuCopies[kGpuMaskSlot]; }
    // Every append and clear drops both copies: what they show is gone.
    void releaseGpuCopy() const;

    // Back to empty, keeping the buffer's memory.
    void clear(SObject* node);
    // A list of the same records for another node, owned data duplicated.
    GraphicsCommandList* copy(SObject* node) const;

    const uint8_t* buffer() const { return reinterpret_cast<const uint8_t*>(m_buffer); }
    int32_t capacityWords() const { return m_capacityWords; }
    // Offset in words of the record after the last one.
    int32_t usedWords() const { return m_recordCount ? m_lastRecord + static_cast<int32_t>(m_buffer[m_lastRecord] >> 8 & 0xff) : 0; }
    int32_t recordCount() const { return m_recordCount; }
    // Start of the i-th record, walking the lengths.
    const uint8_t* record(int32_t index) const;
    const PathStorage* geometryStore() const { return m_geometry; }
    const SRECT& strokeBounds() const { return m_strokeBounds; }
    const SRECT& fillBounds() const { return m_fillBounds; }
    int32_t penX() const { return m_penX; }
    int32_t penY() const { return m_penY; }
    int32_t lineWidth() const { return m_lineWidth; }
    int32_t miterLimit() const { return m_miterLimit; }
    int32_t maxMiterLimit() const { return m_maxMiterLimit; }
    bool strokeBoundsInexact() const { return m_strokeBoundsInexact; }
    // The stroke bounds measured on the strokes as built, in place of the
    // reach a miter limit allows; an empty measure keeps the reckoned ones.
    void setExactStrokeBounds(const SRECT& measured);
    bool hasNonScalingLine() const { return m_hasNonScalingLine; }
    bool hasScalingLine() const { return m_hasScalingLine; }

    // Nearest twips, ties to even, held to the 32-bit range; NaN gives 0.
    static int32_t toTwips(double pixels);
    // The pixels a bitmap fill record draws; null once its owner let them go.
    static SBitmapCore* recordBitmap(const uint8_t* bitmapFillRecord);
    static ShaderRunContext* recordShader(const uint8_t* shaderFillRecord);

private:
    // The new record's words, zeroed, or null when the buffer cannot grow.
    uint32_t* beginRecord(RecordType type);
    void finishAppend(SObject* node);
    static void markChanged(SObject& node);
    void mergeGeometry(const SRECT& geometry, bool alwaysNewRule);
    void freeOwnedData(uint8_t* record);
    // In one walk: finding each record from the start would take quadratic time.
    void freeAllOwnedData();
    // A bitmap fill's copy is bound to node.
    static void duplicateOwnedData(uint8_t* record, SObject* node);
    PathStorage& ensureGeometry();
    void mergeMeasured(const SRECT& fill, const SRECT& stroke);

    class GpuCopy;
    static void gpuCopyEvicted(GpuResourceNode& node, void* list);

    const int32_t m_version;
    TVgc::GC* const m_collector;
    // A cache of what the list draws, so kept even by a list read as const.
    mutable GpuCopy* m_gpuCopies[kGpuSlotCount] = {};
    PathStorage* m_geometry = nullptr;
    uint32_t* m_buffer = nullptr;
    // Word offset of the most recent record.
    int32_t m_lastRecord = 0;
    int32_t m_capacityWords = 0;
    int32_t m_recordCount = 0;
    SRECT m_strokeBounds;
    SRECT m_fillBounds;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    int32_t m_lineWidth = 0;
    int32_t m_miterLimit = 0;
    bool m_invalidateOnAppend = true;
    bool m_strokeBoundsInexact = false;
    bool m_hasNonScalingLine = false;
    bool m_hasScalingLine = false;
    int32_t m_maxMiterLimit = 0;
};

} // namespace coreplayer
