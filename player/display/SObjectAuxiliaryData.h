#pragma once

// The rarely used properties of a display object. A node that has none of
// them set shares its player's record of defaults; the first write of a
// value that differs gives the node a record of its own (copy on write,
// nothing copied: the shared record always holds the defaults).

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {
class RCObject;
}

namespace coreplayer {

class CorePlayer;
class GraphicsCommandList;
class PerspectiveProjection;
class RenderTarget;
struct TextSelection;
class RichEdit;
class SObject;
class ShaderRunContext;
class NodeVideo;
struct VideoPlayback;
class TextLineDrawing;
class Transform3D;

struct AuxiliaryFields {
    // auxFlags: bits 0-1 the focus-rectangle setting (bit 1 = not set).
    static constexpr uint32_t kFocusRectMask = 0x3;
    static constexpr uint32_t kFocusRectUnset = 0x2;
    static constexpr uint32_t kLegacyFlag3 = 0x8;
    // The node's embedded glyphs are drawn by the glyph renderer, as
    // advanced anti-aliasing draws them, whatever its settings ask; a field
    // drawn on the GPU sets it for its drawing.
    static constexpr uint32_t kForcesGlyphRenderer = 0x10;
    static constexpr uint8_t kBlendNormal = 1;

    // On a node used as a mask, the node it masks.
    SObject* mask = nullptr;
    RichEdit* textField = nullptr;
    // The node made textField for its edit-text character and deletes it.
    bool ownsTextField = false;
    // Owned: what draws a text-engine line's node.
    TextLineDrawing* textLine = nullptr;
    // Owned: what decodes a timeline video's frames.
    NodeVideo* video = nullptr;
    // Freed with the node; the older engine's glue sets it.
    void* legacyData = nullptr;
    // Counted.
    RenderTarget* cacheTarget = nullptr;
    // Owned.
    MATRIX* cacheAsBitmapMatrix = nullptr;
    // Owned: the perspective the node's 3-D content is drawn through.
    PerspectiveProjection* perspective = nullptr;
    // Owned: the node's transform in depth, while it is in 3-D mode.
    Transform3D* transform3D = nullptr;
    // Counted: the script matrix bound to the node as its live 3-D matrix.
    TVgc::RCObject* boundMatrix3D = nullptr;
    // Owned: what script drew into the node.
    GraphicsCommandList* graphics = nullptr;
    // Owned: the instances of the program that blends the node in the
    // shader mode, one per band.
    ShaderRunContext* blendShader = nullptr;
    // Owned: the glyphs a text snapshot selected in a static text node.
    TextSelection* textSelection = nullptr;
    int32_t tabIndex = -1;
    ColorTransform colorTransform;
    SRECT scale9Grid;
    // Not owned: the stream's, while one shows on the node.
    VideoPlayback* streamData = nullptr;
    // Counted: the placement's metadata object, which the node's script
    // object is given when it is made.
    TVgc::RCObject* placementMetadata = nullptr;
    uint16_t clipDepth = 0;
    uint8_t blendMode = kBlendNormal;
    uint16_t morphRatio = 0;
    uint32_t auxFlags = kFocusRectUnset;
    // One bit per SObject::ScriptBool: stored at all, and its value.
    uint8_t scriptBoolsStored = 0;
    uint8_t scriptBoolValues = 0;
};

class SObjectAuxiliaryData : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    // What readers see of a node without a record.
    static const AuxiliaryFields& defaults();
    // The player's shared record, made at the first call.
    static SObjectAuxiliaryData* sharedDefault(CorePlayer* player);

    SObjectAuxiliaryData() = default;
    // Frees what the record owns and drops its counts.
    ~SObjectAuxiliaryData() override;

    void setPlacementMetadata(TVgc::RCObject* metadata);
    void setBoundMatrix3D(TVgc::RCObject* matrix);

    AuxiliaryFields fields;
};

} // namespace coreplayer
