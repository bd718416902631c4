#pragma once

// The node of the display list: every shape, sprite, button, text, bitmap,
// video or morph instance on a stage, placed by a timeline or made by a
// script. It shows one character record, keeps its transform and change
// marks, links to its parent and children in depth order, and keeps its
// rarely used properties in a shared-until-written auxiliary record.
//
// Sources: SObject.cpp (creation, marks, properties), SObjectTeardown.cpp,
// SObjectChildList.cpp, SObjectDirtyRegions.cpp, SObjectSubtree.cpp,
// SObjectBounds.cpp, SObjectCoordinates.cpp, SObjectBuild.cpp (the node's
// drawing), SObjectUpdate.cpp (the render update), SObjectMasks.cpp,
// SObjectHitTest.cpp and SObjectMouseTarget.cpp (point tests),
// SObjectDisplayNode.cpp (the node as the frame loop and pointer input see it),
// SObjectStaticText.cpp (the glyphs and text of static text).
//
// Nodes are collector objects, scanned conservatively; their pointer
// stores go through the collector's barriers, counted for the script object.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/core/player/DisplayNode.h"
#include "player/core/player/ScriptAtom.h"
#include "player/display/PathJoiner.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/Matrix.h"
#include "player/geom/Matrix4x4.h"
#include "player/geom/SRect.h"
#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {
class RCObject;
}

namespace coreplayer {

class BitmapCacheTarget;
class CacheSurface;
class CorePlayer;
class DisplayCacheHost;
class FilterList;
class PerspectiveProjection;
class Transform3D;
class DisplayList;
class DrawingRecordFilter;
class GpuDrawing;
class GpuSurface;
class PlatformCompositor;
class RColor;
class RasterContext;
class RenderTarget;
class RenderTelemetry;
class SBitmapCore;
class SObjectChildList;
class ShaderRunContext;
class ScriptThread;
struct BlendStack;
struct HitCandidate;
struct LayerStack;
struct PixelRect;
struct PointHitQuery;
struct REdge;
struct RenderTransform;
struct SCharacter;
struct Scale9Mapping;
struct ScriptMatrix;

class SObject final : public TVgc::GCFinalizedObject, public DisplayNode {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;
    // The version of a node that no movie runs.
    static constexpr int32_t kNoMovieVersion = 38;

    enum Flags : uint32_t {
        kChanged = 0x1,
        kDescendantChanged = 0x2,
        kScriptControlled = 0x4,
        kDrawn = 0x8,
        kVisible = 0x10,
        kFirstFrameDone = 0x20,
        kBusy = 0x40,
        kPlacementFlag7 = 0x80,
        // Made by a script's new, not by a timeline: its own queue order root.
        kCreatedByScript = 0x100,
        kIsMask = 0x200,
        kImmediateInit = 0x400,
        kChildListStale = 0x800,
        kVisibleSetByPlacement = 0x1000,
        kButtonStateMask = 0xe000,
        // The instance name is the player's automatic one.
        kGeneratedName = 0x10000,
        kDetached = 0x20000,
        kMovieRootOfScriptMovie = 0x80000,
        kCacheRedraw = 0x40000,
        kChangeMark20 = 0x100000,
        kOwnsCharacter = 0x200000,
        kLoadedMovieRoot = 0x400000,
        kChangedThisFrame = 0x800000,
        kGeometryOnlyEdges = 0x1000000,
        kWeakScriptObject = 0x2000000,
        kChangeMark27 = 0x8000000,
        kBeingRemoved = 0x10000000,
        kMaskRelationChanged = 0x20000000,
        kKeptByScriptGlue = 0x40000000,
        kThreadRunsScriptVm = 0x80000000,
    };
    // Any of these is a change the dirty walk turns into rectangles.
    static constexpr uint32_t kChangeMarks = kChanged | kChangeMark20 | kChangeMark27;
    // The change a mask relation reports.
    static constexpr uint32_t kMaskChange = kMaskRelationChanged | kChanged;

    // A new node of the player: no character, no parent, the shared
    // auxiliary record, empty bounds.
    static SObject* create(CorePlayer* player);

    explicit SObject(CorePlayer* player);
    ~SObject() override;

    // ---- Teardown (SObjectTeardown.cpp) ---------------------------------------

    // Leaves the node detached, without character, timeline, script object
    // or own auxiliary record; a second call does nothing.
    void destroy();
    bool destroyed() const { return m_destroyed; }

    // ---- Change marks -----------------------------------------------------------

    // Marks the node changed (changeFlags, usually kChanged) and its
    // ancestors as holding a change; textChanged, when given, reports
    // whether a text field took the change.
    void setDirty(uint32_t changeFlags, bool* textChanged = nullptr);
    // Sets kDescendantChanged up to the first ancestor that has it; a mask
    // also marks the bitmap-cached node it masks.
    void propagateDirty();

    // ---- Links and fields --------------------------------------------------------

    CorePlayer* player() const { return m_player; }
    int32_t kind() const { return m_kind; }
    SCharacter* character() const { return m_character; }
    // The kind follows the record, -1 without one; owned records are freed
    // by the node (kOwnsCharacter).
    void setCharacter(SCharacter* character);
    // A node whose record its script class refuses is marked as what the
    // class expected before the player gives up on the movie.
    void setKind(int32_t kind) { m_kind = kind; }
    SObject* parent() const override { return m_parent; }
    SObject* nextSibling() const { return m_nextSibling; }
    SObject* firstChild() const { return m_firstChild; }
    void setParent(SObject* parent);
    void setNextSibling(SObject* sibling);
    void setFirstChild(SObject* child);
    int32_t depth() const { return m_depth; }
    void setDepth(int32_t depth) { m_depth = depth; }
    uint32_t flags() const { return m_flags; }
    bool hasFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
    void setFlags(uint32_t bits) { m_flags |= bits; }
    void clearFlags(uint32_t bits) { m_flags &= ~bits; }
    const MATRIX& matrix() const { return m_matrix; }
    void setMatrixField(const MATRIX& matrix) { m_matrix = matrix; }
    const SRECT& bounds() const { return m_bounds; }
    // Percent; negative scaleY when the matrix mirrors.
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScales(double scaleX, double scaleY)
    {
        m_scaleX = scaleX;
        m_scaleY = scaleY;
    }
    // Degrees; the angles of the x and y axes in 16.16 degrees.
    double rotation() const { return m_rotation; }
    int32_t rotationAngle() const { return m_rotationAngle; }
    int32_t skewAngle() const { return m_skewAngle; }
    void setBoundsField(const SRECT& bounds) { m_bounds = bounds; }
    ScriptAtom name() const { return m_name; }
    // A boxed reference stores the value it refers to; an equal value is
    // not stored again.
    void setName(ScriptAtom name);

    ScriptThread* thread() const { return m_thread; }
    // The older engine's lock-root mark: from SWF 7 the clip stands for
    // "_root" to the paths of its descendants.
    bool lockRoot() const { return m_lockRoot != 0; }
    void setLockRoot(bool on) { m_lockRoot = on ? 1 : 0; }
    // Records whether the thread's movie runs the script VM (kThreadRunsScriptVm).
    void setThread(ScriptThread* thread);
    // The version of the movie that runs the node's timeline: 38 without a
    // timeline, 0 when the timeline has no movie.
    int32_t getSwfVersion() const;

    RenderTarget* renderTarget() const { return m_renderTarget; }
    // Counted: the node holds the new target and drops the old one.
    void setRenderTarget(RenderTarget* target);
    DisplayList* getTargetDisplayList() const;
    // Draws through a bitmap cache: the cache target asks for caching.
    bool needsBitmapCache() const;

    // ---- Bounds (SObjectBounds.cpp) ---------------------------------------------

    // The character's own bounds, with or without strokes, for the kinds
    // that draw their character; empty for the others.
    void getLocalBounds(bool withStrokes, SRECT& out) const;
    // The node's bounds under the matrix: from SWF 8 on padded by the
    // transformed stroke overhang.
    void getBounds(const MATRIX& matrix, SRECT& out) const;
    // lineScaling: bit 0 scaling strokes, bit 1 non-scaling strokes.
    void strokePaddedBounds(const SRECT& edge, const SRECT& full, const MATRIX& matrix, SRECT& out, uint32_t lineScaling) const;
    // A scale-9 grid of its own, or a shape's parent's.
    bool scale9Active() const;
    // The bounds on the stage (SObjectStageBounds.cpp): a button's hit-test
    // state, a sprite's subtree; contentOnly: the rectangle a scale-9 grid
    // divides (a button's up, over and down states, a sprite's subtree in
    // its parent). Empty without a display list and for other kinds.
    void computeStageBounds(SRECT& out, bool contentOnly) const;

    // ---- Coordinate spaces (SObjectCoordinates.cpp; bounds in SObjectBounds.cpp) ----

    // The surface the node is drawn from in 3-D: its cache holds the node's
    // projection and asks for caching; null for every other node.
    const CacheSurface* cachedSurface() const;
    // The cache's surface when the last dirty walk saw it asking for caching.
    const CacheSurface* previousCacheSurface() const;
    // The node's cacheAsBitmapMatrix while its cacheAsBitmap cache has no
    // surface of its own and it masks nothing; null otherwise.
    const MATRIX* cacheAsBitmapMatrixOf() const;
    // The subtree's bounds in the stage's device space (toStage) or in the
    // parent's space; an uncached 3-D ancestor's perspective is applied.
    void computeBounds(SRECT& out, bool toStage, bool withoutStrokes, bool applyScaleFactor) const;
    // The node's and its descendants' bounds under the node's matrix
    // followed by matrix (identity: the matrix alone; matrixOverride:
    // instead of both); children drawn in 3-D contribute their projection,
    // mapped back into this space unless stopAt3D.
    void subtreeBounds(const MATRIX& matrix, SRECT& out, bool identity, bool withoutStrokes, bool stopAt3D, bool applyScaleFactor,
                       const MATRIX* matrixOverride) const;
    // The transform from the parent's space to the stage, or to the nearest
    // surface the chain is drawn from; false without a parent, or when a
    // given stage point (twips, moved into that surface) lies outside a
    // cache it meets.
    bool concatenatedToParent(RenderTransform& out, SPOINT* point, bool applyScaleFactor) const;
    // The script API's concatenated matrix: a to d unscaled, the translation
    // in twips; false when the chain does not reach a surface.
    bool concatenatedMatrix(ScriptMatrix& out) const;
    ColorTransform concatenatedColorTransform() const;
    // The script API's pixel bounds; 0, 0, 0, 0 when nothing is drawn.
    PixelRect pixelBounds() const;
    // From the parent's space of start (self or an ancestor) to the surface
    // self draws into: the stage, or the first ancestor drawn from a cached
    // surface. cacheMatrices: caches contribute their surface mappings.
    void surfaceTransform(const SObject* start, RenderTransform& out, bool cacheMatrices, bool use3D, bool useCacheAsBitmapMatrix,
                          bool applyScaleFactor) const;
    // The offsets of the ancestors' active caches, up to the root or a node
    // drawn in 3-D.
    SPOINT surfaceOffset() const;
    // A stage point (twips) to the pixels of the surface the node draws into.
    void localToSurfacePixels(SPOINT& point) const;
    // The scaling grid of the character's grid record; empty without one.
    static void characterScalingGrid(const SCharacter* character, SRECT& out);

    // ---- Input (SObjectInput.cpp) --------------------------------------------------

    // A button's state, 1 up to 4, kept in the flag bits of kButtonStateMask.
    static constexpr uint32_t kButtonStateShift = 13;
    int32_t buttonState() const { return static_cast<int32_t>((m_flags & kButtonStateMask) >> kButtonStateShift); }
    void setButtonStateField(int32_t state)
    {
        m_flags = (m_flags & ~kButtonStateMask) | (static_cast<uint32_t>(state) << kButtonStateShift & kButtonStateMask);
    }

    // The mouse and button clip events.
    static constexpr uint32_t kMouseAndButtonEvents = 0x3fc00;
    // A timeline-driven sprite that must hear mouse events: a script sprite
    // by its mouse-interest flag, an older-engine one when its placement or
    // its class handles a mouse or button event.
    bool wantsMouseEvents() const;
    // A button that keeps hearing a press dragged onto it from elsewhere: its
    // script's "trackAsMenu", else its character's track-as-menu flag.
    bool isTrackAsMenu() const;
    // The two listener counts (touch, gesture) of the script objects bound
    // to the node and its descendants, added to first and second.
    void countListeners(int32_t& first, int32_t& second) const;

    // ---- Point hit tests (SObjectHitTest.cpp) ------------------------------------------

    // The topmost node of the subtree whose drawing lies under the query's
    // point is written to hit (left as it was when none); parentTransform
    // maps the parent's space to the device. Masks and clip layers cut the
    // test as they cut the drawing; a near miss is offered to the query's
    // record.
    void hitTestPoint(SObject*& hit, const RenderTransform& parentTransform, const Scale9Mapping* scale9,
                      const PointHitQuery& query);
    // The node's own drawing under transform (its own space to the device)
    // against the point; candidate, when given, takes the node's nearest
    // point. shapeOnly: only a node that hears the mouse, by its fills.
    bool hitTestShape(const RenderTransform& transform, const Scale9Mapping* scale9, const SPOINT& point,
                      HitCandidate* candidate, bool shapeOnly);
    // The winding count of the subtree's edges at the point, added to count
    // (a count of its own when null). fillsOnly: the node when the count is
    // not 0, else null. A clip layer answers the sibling the walk goes on
    // with: the next one when the point lies inside it, else the first one
    // it does not clip.
    SObject* windingAt(const RenderTransform& parentTransform, const Scale9Mapping* scale9, const SPOINT& point,
                       bool fillsOnly, int32_t* count);
    // The subtree's drawing at a point in device units of the node's display
    // list; found, when given, gets every node under it that has a script
    // object.
    bool hitTestShapes(const SPOINT& devicePoint, std::vector<SObject*>* found);

    // ---- Mouse targets (SObjectMouseTarget.cpp) -------------------------------------------

    // Whether the node itself, and its children, can be mouse targets: the
    // node's own switches and its script object's mouseEnabled and
    // mouseChildren must all allow it. Both hold for a new node.
    bool mouseEnabled() const;
    bool mouseChildren() const;
    void setMouseEnabled(bool on) { setMouseSwitch(kMouseSelfOff, on); }
    void setMouseChildren(bool on) { setMouseSwitch(kMouseChildrenOff, on); }
    // The interactive object under the query's point is written to hit;
    // parentTransform maps the parent's space to the device.
    void findMouseTarget(SObject*& hit, const RenderTransform& parentTransform, const Scale9Mapping* scale9,
                         const PointHitQuery& query);
    // The parent is a button.
    bool isInsideButton() const;

    // ---- Static text (SObjectStaticText.cpp) ----------------------------------------

    // One glyph of a static text as the walk meets it.
    struct StaticGlyph {
        const SCharacter* font = nullptr;
        // 0xAARRGGBB.
        uint32_t color = 0;
        uint32_t glyphIndex = 0;
        // Twips.
        int32_t height = 0;
        int32_t advance = 0;
        int32_t indexInRun = 0;
        // Over the whole text.
        int32_t glyphNumber = 0;
        // From the font's glyph space through the glyph's height and place,
        // the text matrix and the walk's matrix.
        MATRIX matrix;
        // By a text snapshot.
        bool selected = false;
    };
    // Answers false to stop the walk.
    using StaticGlyphVisitor = std::function<bool(const StaticGlyph&)>;

    // Visits a static text's glyphs in order under the matrix (the node's
    // own when null); true when the walk reached the end of the records.
    bool forEachStaticGlyph(const MATRIX* matrix, const StaticGlyphVisitor& visit) const;
    // The text the glyphs numbered from to to (clamped to the text) spell.
    // With a separator, a record lower than the one before by more than its
    // height starts a line: the separator goes before it when its first
    // glyph lies after from and within the range, and hadLineBreaks is set.
    // False, and out empty, when the node is no static text, the records or
    // a font's codes fail, or the text is empty.
    bool getStaticText(int32_t from, int32_t to, const char16_t* separator, std::u16string& out,
                       bool* hadLineBreaks) const;
    // A glyph's box in font units: its advance across, the font's ascent
    // above and descent below; false for a font without layout data.
    static bool staticGlyphBox(const SCharacter& font, uint32_t glyphIndex, SRECT& out);

    // ---- Static text selection and queries (SObjectTextSelection.cpp) ---------------

    // A selection of length glyphs exists afterwards (one of another length
    // is replaced, its colour kept); false for other nodes.
    bool ensureTextSelection(int32_t length);
    void setSelectColor(int32_t length, uint32_t color);
    // The glyphs from..to, inside the length, selected or not.
    void setSelected(int32_t length, int32_t from, int32_t to, bool selected);
    bool getSelected(int32_t from, int32_t to) const;
    void releaseTextSelection();
    // The running number of the glyph whose box holds the point (twips in
    // the parent's space) plus indexBase, else -1. With bestDistance the
    // squared distance to the nearest glyph centre so far is kept there,
    // and bestIndex gets that glyph's number plus indexBase.
    int32_t hitTestGlyphs(int32_t x, int32_t y, int32_t indexBase, int64_t* bestDistance, int32_t* bestIndex) const;
    // What a snapshot reports of one glyph; lengths in pixels.
    struct GlyphRunInfo {
        std::u16string font;
        bool hasFont = false;
        uint32_t color = 0;
        int32_t indexInRun = 0;
        double height = 0;
        double matrix[6] = {};
        bool selected = false;
        bool hasBox = false;
        // Corners 0 to 3 as x, y.
        double corners[8] = {};
    };
    // The glyphs numbered from..to in order; false when the walk failed.
    bool getTextRunInfo(int32_t from, int32_t to, std::vector<GlyphRunInfo>& out) const;

    // ---- Properties (SObjectProperties.cpp) ---------------------------------------

    enum TransformProperty : int32_t { kScaleXProperty = 2, kScaleYProperty = 3, kWidthProperty = 8, kHeightProperty = 9, kRotationProperty = 10 };
    static constexpr int32_t kBlendModeCount = 16;

    // From SWF 9 on the transform cache follows the matrix at once.
    void setMatrix(const MATRIX& matrix);
    // Scales, rotation and axis angles from the matrix, in the player's form.
    void updateTransformCache();
    // The older engine's scale, size (pixels) and rotation properties.
    void setTransformProperty(int32_t index, double value);
    // False when the mask is the node itself.
    bool setMask(SObject* mask);
    // The older engine's name of the blend mode; false when the property
    // reads as unset (code 0, or the empty code 15 for callers below SWF 6).
    bool blendModeName(int32_t callerVersion, const char*& out) const;
    // Codes 1 to 15 by number, the names of codes 0 to 14 by text; false
    // when refused.
    bool setBlendModeNumber(double value);
    bool setBlendModeName(const char* name);
    // The code the older engine's name stands for ("opaque" 0 to
    // "hardlight" 14, case-sensitive); -1 for none.
    static int32_t blendModeCodeOf(const char* name);
    // The older engine's cacheAsBitmap: true while the node's cache asks
    // for caching or holds filters. Setting it gives the node a cache when
    // it has none; a change redraws the node and its cache.
    bool cacheAsBitmapProperty() const;
    void setCacheAsBitmapProperty(bool on);
    // The older engine's filters: the list of the node's cache, empty
    // without one. Setting them gives the node a cache when it has none,
    // asks for filtering while the list holds any, and redraws the node.
    FilterList filtersProperty() const;
    void setFiltersProperty(const FilterList& filters);
    // The root of a loaded movie draws its 3-D content through a
    // perspective over its movie's stage; a node without a timeline gets none.
    void createDefaultPerspective();
    // A projection computed again over the node's movie's stage (500 × 500
    // pixels without one), its factor and pixel matrix.
    void recomputePerspective(PerspectiveProjection& projection) const;
    // The factor the node's 3-D content is projected at.
    int32_t perspectiveFactor() const;
    PerspectiveProjection* perspective() const { return aux().perspective; }
    // From the node's pixels to the device: a twip scale, the stage's device
    // matrix (the main display list's when the node has none), the
    // translation in device units.
    void getPixelMatrix(MATRIX& out) const;

    // ---- Depth (SObject3D.cpp) ---------------------------------------------------

    // The transform in depth; null while the node is flat.
    Transform3D* transform3D() const;
    bool is3D() const { return transform3D() != nullptr; }
    // Into 3-D mode: the transform made from the flat matrix on the first
    // call, the node marked changed and held by script from then on. The
    // node gets a 3-D target, and so does every node between it and its
    // nearest 3-D ancestor or its 3-D descendants.
    Transform3D& ensure3DTransform();
    // A transform in depth and a cache target that asks for a 3-D drawing.
    bool has3DTarget() const;
    // The nearest ancestor (not the node) with a 3-D target; null without.
    SObject* find3DAncestor() const;
    // The node's cache target marked for 3-D, its flat matrix moved into a
    // transform in depth when it had none; the node is drawn again.
    void ensure3DRenderTarget();
    // Every node between ancestor (a node with a 3-D target, or null) and
    // a 3-D node below this one, and between this node and ancestor when
    // this one is 3-D, gets a 3-D target.
    void ensure3DTargets(SObject* ancestor);
    // The node's matrix in depth to the stage; a node without a parent
    // answers its own transform with rows 0 to 2 scaled from twips to its
    // render target's sub-pixels. False for a flat node without a parent.
    bool get3DMatrix(Matrix4x4& out);
    // The cached surface's size (pixels) for bounds in its sub-pixels, each
    // side rounded up; a change marks the node changed unless it already is.
    void setCachedSurfaceSize(const SRECT& bounds);
    // Back to the flat matrix the transform last drew with.
    void leave3D();
    // After a change of the transform: until the projected drawing comes,
    // the node is drawn flat through the plane part of its matrix.
    void transform3DChanged();
    // The projection the node's 3-D content is seen through: its own, or
    // its nearest ancestor's; null without one.
    const PerspectiveProjection* findPerspectiveProjection() const;
    // A point of the node (pixels) through its matrix in depth and that
    // projection onto the stage (pixels); false when it has either none.
    bool projectToStage(const Vector4& local, FloatPoint& stage) const;
    // Width (axis 0) or height (1) in 3-D mode: the scale along the axis
    // that gives the node that size in pixels when its scales are 1.
    void set3DSize(int32_t axis, double pixels);
    // Counted: the script matrix live on the node, one at most.
    TVgc::RCObject* boundMatrix3D() const;
    void bindMatrix3D(TVgc::RCObject* matrix);
    // The node's matrix in depth to the top of its tree, translation in
    // twips: each node's own in depth, or its flat matrix widened.
    Matrix4x4 concatenated3DMatrix() const;

    // ---- Script object ---------------------------------------------------------

    // The bound script object, read through the weak reference when the node
    // holds one; null when none or when the weak referent is gone.
    TVgc::RCObject* getScriptObject() const;
    // A counted store; a weak reference held before is dropped first (the
    // weak mark stays).
    void setScriptObject(TVgc::RCObject* object);
    // Binds the object weakly, so that the node does not keep it alive.
    void setWeakScriptObject(TVgc::RCObject* object);

    // ---- Child list (SObjectChildList.cpp) --------------------------------------

    void markChildListStale();
    // The children in script order, rebuilt when stale; count in countOut.
    SObject* const* getChildList(uint64_t& countOut);
    uint64_t childListCount() const { return m_childListCount; }

    // The kept list is current: entries can be read without a rebuild.
    bool childListValid() const { return m_childList && !(m_flags & kChildListStale); }
    SObject* childListEntry(uint64_t index) const;
    // The child left the chain: a valid list drops its entry.
    void noteChildRemoved(const SObject* child);
    // The child was linked at index of the list: a valid list takes it there.
    void noteChildInserted(SObject* child, uint64_t index);

    // ---- Depths ------------------------------------------------------------------

    // Timeline depths; scripts of the older engine create from kFirstScriptDepth.
    static constexpr int32_t kLastTimelineDepth = 0x3fff;
    static constexpr int32_t kFirstScriptDepth = 0x4000;
    // The depth of a node the script API inserted.
    static constexpr int32_t kInsertedByScriptDepth = -61440;
    static bool isTimelineDepth(int32_t depth) { return depth >= 0 && depth <= kLastTimelineDepth; }

    // ---- Dirty regions (SObjectDirtyRegions.cpp) ------------------------------------

    // Marks the dirty walk passes down with the inherited change flags; they
    // are never stored on a node.
    static constexpr uint32_t kInsideMaskOrClip = 0x4000000;
    static constexpr uint32_t kHiddenAbove = 0x20000;

    // Turns the change marks of the subtree into dirty rectangles on the
    // targets its nodes draw into, lets the changed nodes' drawings go and
    // recomputes their bounds; a clean subtree is not visited.
    void collectDirtyRegions(const MATRIX& parentDeviceMatrix, uint32_t inheritedFlags);
    // The built drawing goes (edges back to the player's blocks, fills
    // freed), so that the next render builds it again.
    void releaseRenderData();
    // The node's target, made on first use: a cache target of the player
    // without display list.
    RenderTarget* getRenderTarget();
    // The target the node's children draw into: its cache when it caches.
    RenderTarget* childTarget() const;
    // The area a drawn node covers (its cache's when it draws through a
    // surface of its own, else its bounds) redrawn on its target.
    void invalidateDrawnArea();

    // ---- Bitmap caches (SObjectCache.cpp) --------------------------------------------

    // What every cache of one pass is judged by.
    struct CachePass {
        DisplayCacheHost& host;
        int32_t factor;
        int32_t swfVersion;
        // The stage's surface, pixels.
        SRECT stagePixels;
    };
    // Sizes, places and validates the caches of the subtree in the space
    // of the target each is composited into; transform maps the node into
    // parent's space, which lies offset into the stage's.
    void prepareCaches(const CachePass& pass, const RenderTransform& transform, RenderTarget& parent, SPOINT offset);
    // The node's cache target when it is a bitmap cache; the same while it
    // caches this frame.
    BitmapCacheTarget* ownBitmapCache() const;
    BitmapCacheTarget* activeBitmapCache() const;
    // The node's bitmap cache record, made without caching when missing.
    RenderTarget& ensureCacheTarget();

    // ---- Drawing (SObjectBuild.cpp) -----------------------------------------------------

    // auxFlags bits the render update writes.
    static constexpr uint32_t kAuxComposable = 0x4;
    static constexpr uint32_t kAuxNotHandedOver = 0x20;

    // The software drawing kept between frames: edges, and fills newest
    // first; both owned by the node.
    REdge* edges() const { return m_edges; }
    RColor* fills() const { return m_fills; }
    // Builds the node's drawing under the transform: in software kept on
    // the node for context (reused until released), with the GPU drawn at
    // once. geometryOnly builds edges without colours (hit tests),
    // fillsOnly leaves strokes out (masks). context may be null outside a
    // render.
    void buildObjectDisplay(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                            bool geometryOnly, bool fillsOnly);
    // The GPU drawing of the player's main display list, or null when the
    // node's display list draws in software or records a drawing.
    GpuDrawing* gpuDrawing() const;

    // ---- Recording a drawing for a read-back (SObjectRecording.cpp) ----------------------

    // A visible node's drawing built under the transform with its lines as
    // centre lines and its curves as drawn, handed to the sinks as path
    // groups; with recurse, then each child the filter lets through
    // (every one without a filter), under its own matrix and colour
    // transform concatenated. The built drawings stay on the nodes, which
    // the sinks' fills point into, and their display lists record, until
    // endRecording.
    void recordDrawing(PathJoiner::Output& sinks, const RenderTransform& transform, bool recurse,
                       const DrawingRecordFilter* filter);
    // The drawings recorded go (of the subtree too with recurse) and the
    // display lists draw again.
    void endRecording(bool recurse);

    // ---- Render update (SObjectUpdate.cpp) -----------------------------------------------

    // Draws the node (when it meets a dirty rectangle of context) and its
    // subtree; transform maps the node's own space to the device and holds
    // the blend layers it is drawn into. clipColor clips it (null: none).
    // cachePass: a bitmap cache is redrawn, only children are walked.
    void update(RasterContext& context, RenderTransform& transform, RColor* clipColor, const Scale9Mapping* scale9,
                bool cachePass);
    // The child's transform is made from the parent's, then the child is
    // updated inside its mask and blend layer.
    void updateChild(SObject* child, RasterContext& context, const RenderTransform& parentTransform, RColor* clipColor,
                     const Scale9Mapping* parentScale9, bool cachePass);
    // Whether the platform can compose the node's subtree itself (auxFlags
    // bit 2 kept where it can); needsLayer is set when a blend mode needs a
    // layer of its own.
    bool checkPlatformComposition(bool& needsLayer, PlatformCompositor& compositor, const ColorTransform& parentColor);

    // ---- Drawing into a bitmap (SObjectOffscreenDraw.cpp) ---------------------------------
    // The node and its subtree painted into the context as the stage would
    // paint them, the node shown and standing where transform (its space to
    // the context's device) puts it; afterwards every node's bounds, flags
    // and drawing are the stage's again, and the caches that drew in it
    // draw again on the stage.
    void drawOffscreen(RasterContext& context, const RenderTransform& transform);

    // ---- Masks and clip brackets (SObjectMasks.cpp) ----------------------------------

    // The mask that applies to the node: what a mask masks, or a node's mask
    // when neither it nor an ancestor of it is inside a mask or the node.
    SObject* getActiveMask() const;
    // Updates this clip layer and the siblings up to its clip depth that it
    // clips; answers the first sibling after them.
    SObject* updateClipBracket(RasterContext& context, const RenderTransform& parentTransform, RColor* clipColor,
                               bool cachePass);
    // mask clips the node from now on: in software clipColor becomes the
    // mask's clip colour, with the GPU a stencil level is pushed. transform
    // maps the mask's parent space, or null for the mask's place on the
    // surface.
    void applyMask(RasterContext& context, SObject* mask, RColor*& clipColor, const RenderTransform* transform);
    // The mask and its subtree drawn into the stencil or bound to clipColor.
    void drawMaskSubtree(RasterContext& context, RenderTransform transform, RColor* clipColor);
    // The subtree's bounds in device units under transform followed by the
    // node's matrix; false when they cannot be told.
    bool deviceBounds(const RenderTransform& transform, SRECT& out) const;

    // ---- Subtrees (SObjectSubtree.cpp) -------------------------------------------------

    bool hasAncestor(const SObject* candidate) const;
    // The node hangs under the root of the display list it draws for.
    bool isOnStage() const;
    // The drawn area of the node and of every descendant redrawn.
    void invalidateSubtreeArea();
    // Neither the node nor a descendant is held by script glue or by a
    // script object that must stay.
    bool isReleasable() const;
    // Parks a child whose unload handlers must still run at depth
    // -depth-1, in front of the timeline's children.
    void moveToUnloadDepth(SObject* child);
    // The children of a node that is being removed go, except sprites that
    // must still hear their Unload event, every later sprite sibling, and
    // edit text whose descendants stay; whether anything stayed.
    bool removeChildrenWithUnload();
    // Every child goes, depth first.
    void destroyChildren();
    // The subtree's cache targets and timelines follow the display list.
    void setDisplayListDeep(DisplayList* list);
    // Each node of the subtree draws into what its parent gives children;
    // caches and the movies of root nodes record the display list.
    void bindSubtreeToDisplayList();

    // ---- Display node (SObjectDisplayNode.cpp) --------------------------------------

    // What pointer input, target paths and the frame's queued actions ask of
    // a node; the script work goes to the host of the node's movie.
    bool collectedNow() const override;
    const void* collectorObject() const override { return this; }
    bool isMovieRoot() const override;
    bool onStage() const override { return isOnStage(); }
    PointerDisplayList* pointerList() const override;
    ScriptEventReceiver* scriptObject() const override;
    // The script object's switch; off without one.
    bool doubleClickEnabled() const override;
    bool hasScriptObject() const override { return getScriptObject() != nullptr; }
    const AccessContext* accessContext() const override;
    bool hasCharacter() const override { return m_character != nullptr; }
    int32_t characterKind() const override { return m_kind; }
    bool instanceName(std::string& out) const override;
    bool excludedFromPaths() const override;
    // A level's root sits at its level's depth.
    int32_t level() const override { return m_depth; }
    void translation(int32_t& x, int32_t& y) const override;
    // The node moves and is redrawn.
    void setTranslation(int32_t x, int32_t y) override;
    void parentFromStage(double& x, double& y) const override;
    void stageFromParent(double& x, double& y) const override;
    // Events: a pointer's position to the node's own twips, and the node's
    // twips to the stage's.
    void localFromPointer(double& x, double& y) const;
    void stageFromLocal(double& x, double& y) const;
    int32_t childCount() const override;
    DisplayNode* childAt(int32_t index) const override;
    bool createdByScript() const override { return (m_flags & kCreatedByScript) != 0; }
    bool sortRoot() const override;
    bool constructScriptObject() override;
    bool instanceNameGenerated() const override;
    void bindToParentProperty() override;
    void contentConstructed() override;
    void announceInitialised() override;
    bool hasFrameScriptForCurrentFrame() const override;
    void runFrameScript() override;
    void completePendingGoto() override;

    // ---- Auxiliary record -------------------------------------------------------

    // The record's values, or the defaults while the node has none.
    const AuxiliaryFields& aux() const;
    bool ownsAuxiliaryRecord() const { return !(m_aux & 1) && m_aux >= 2; }
    // The tagged word: the shared record carries the low bit.
    uintptr_t auxWord() const { return m_aux; }
    // The node's own record, made (defaults) when it still shares one.
    AuxiliaryFields& ensureOwnAux();

    // Setters compare first: a value equal to the current one allocates nothing.
    SObject* mask() const { return aux().mask; }
    // A field the node owned goes with the change.
    void setTextField(RichEdit* field);
    // The node owns the field from now on.
    void adoptTextField(RichEdit* field);
    // The node of a text-engine line owns what draws it; the one it had
    // before is deleted.
    void adoptTextLineDrawing(TextLineDrawing* drawing);
    // The node of a timeline video owns what decodes its frames.
    void adoptVideo(NodeVideo* video);
    NodeVideo* video() const { return aux().video; }
    // A video node shows the frame its placement's ratio names; the node is
    // built and drawn again when the picture changed.
    void showVideoFrame();
    void setLegacyData(void* block);
    void setCacheTarget(RenderTarget* target);
    void setCacheAsBitmapMatrix(const MATRIX* matrix);
    // The node owns the projection; the one it had before is deleted.
    void setPerspective(PerspectiveProjection* projection);
    // What script drew into the node: null until the first drawing call,
    // which makes it empty.
    GraphicsCommandList* graphics() const { return aux().graphics; }
    GraphicsCommandList* ensureGraphics();
    // The node owns the list; the one it had before is deleted, and the
    // node is changed.
    void setGraphics(GraphicsCommandList* list);
    void setTabIndex(int32_t index);
    void clearTabIndex() { setTabIndex(-1); }
    void setColorTransform(const ColorTransform& transform);
    void setScale9Grid(const SRECT& grid);
    void setStreamData(VideoPlayback* data);
    void setClipDepth(uint16_t depth);
    void setBlendModeCode(uint8_t code);
    // The node owns the shader that blends it in the shader mode; the one
    // it had before is deleted. Null removes it.
    void setBlendShader(std::unique_ptr<ShaderRunContext> shader);
    void setMorphRatio(uint16_t ratio);
    // The low two bits of the value: -1 stores "not set".
    void setFocusRectSetting(int32_t setting);
    int32_t focusRectSetting() const;
    void setAuxFlag3(bool on);
    // The older engine's named booleans of the node's timeline object that
    // the player's button and focus logic read. The node keeps them until
    // that engine's objects exist to hold them.
    enum class ScriptBool : uint8_t { kUseHandCursor, kEnabled, kTrackAsMenu, kTabEnabled, kTabChildren };
    void setScriptBoolProperty(ScriptBool which, bool value);
    // The fallback while the variable was never stored.
    bool getScriptBoolProperty(ScriptBool which, bool fallback) const;

private:
    // The two halves of ensure3DTargets: below answers whether the node or
    // a descendant has a 3-D target.
    bool ensure3DTargetsBelow(SObject* ancestor);
    void ensure3DTargetsAbove(SObject* ancestor);
    Transform3D& make3DRecord();

    enum MouseSwitchOff : uint8_t { kMouseSelfOff = 0x1, kMouseChildrenOff = 0x2 };
    void setMouseSwitch(uint8_t bit, bool on)
    {
        m_mouseSwitchesOff = on ? uint8_t(m_mouseSwitchesOff & ~bit) : uint8_t(m_mouseSwitchesOff | bit);
    }
    // Point test steps (SObjectHitTest.cpp, SObjectMouseTarget.cpp).
    bool hitTestText(const RenderTransform& transform, const SPOINT& point, HitCandidate* candidate) const;
    void offerNearestEdgeEnd(HitCandidate& candidate) const;
    SObject* windingOf(const RenderTransform& ownTransform, const SPOINT& point, bool fillsOnly, int32_t* count);
    bool insideMask(const SObject* mask, const SPOINT& point) const;
    struct HitTestStep;
    void enterHitTest(std::deque<HitTestStep>& path, SObject*& hit, const RenderTransform& parentTransform,
                      const Scale9Mapping* scale9, const PointHitQuery& query);
    void searchChildren(SObject*& hit, const RenderTransform& transform, const Scale9Mapping* scale9,
                        const PointHitQuery& query);
    bool spriteMouseTarget(SObject*& hit, const RenderTransform& parentTransform, const RenderTransform& transform,
                           const Scale9Mapping* scale9, const PointHitQuery& query);
    bool scriptButtonMouseTarget(const RenderTransform& transform, const PointHitQuery& query);
    bool buttonRecordMouseTarget(const RenderTransform& transform, const PointHitQuery& query);
    bool childSwitchesAllow() const;

    // Stage bounds steps (SObjectStageBounds.cpp).
    void matrixFromNodeToStage(const DisplayList& list, MATRIX& out) const;
    void scriptButtonStageBounds(const MATRIX& toStage, bool contentOnly, SRECT& out) const;
    void buttonRecordStageBounds(const MATRIX& toStage, bool contentOnly, SRECT& out) const;
    // Coordinate walks (SObjectCoordinates.cpp).
    const SObject* matrixToStage(MATRIX& out) const;
    SRECT projectionBackInto(const SRECT& projected, const MATRIX& objectMatrix) const;
    bool appendCacheAsBitmapMatrix(const SObject* ancestor, RenderTransform& out, bool cacheMatrices) const;
    int32_t rasterFactor() const;

    // What the dirty walk asks once per pass.
    struct DirtyWalk {
        bool telemetry = false;
    };
    void collectDirtyRegions(const DirtyWalk& walk, const MATRIX& parentDeviceMatrix, uint32_t inheritedFlags);
    // Caching just turned off: the old cache area redrawn once.
    bool takeCacheTurnedOff();
    // A bitmap whose pixels alone changed redraws them; false when the node
    // must go on as a changed one.
    bool redrawChangedPixels(const MATRIX& deviceMatrix);

    // Drawing steps (SObjectBuild.cpp, SObjectUpdate.cpp, SObjectMasks.cpp).
    bool prepareForBuild(RasterContext* context, bool geometryOnly, GpuDrawing* gpu);
    // The script drawing the node shows: a shape's, a sprite's or a root's
    // list; null for other kinds.
    const GraphicsCommandList* shownDrawing() const;
    void buildDrawing(const GraphicsCommandList& drawing, RasterContext* context, const RenderTransform& transform,
                      const Scale9Mapping* scale9, bool geometryOnly, bool fillsOnly, int32_t version);
    // Miter joints make a drawing's reckoned stroke bounds reach as far as
    // the limit allows; these are measured on its outline built unscaled.
    void measureDrawingStrokeBounds(GraphicsCommandList& drawing) const;
    // The drawing's mesh for the slot the GPU draws into, tessellated once
    // until the drawing changes or the renderer drops it.
    void drawDrawingOnGpu(const GraphicsCommandList& drawing, const RenderTransform& transform, const Scale9Mapping* scale9,
                          GpuDrawing& gpu);
    void buildShape(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                    bool geometryOnly, bool fillsOnly, GpuDrawing* gpu);
    void buildVideo(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                    bool geometryOnly, GpuDrawing* gpu);
    // A rectangle of the character's bounds filled with the pixels.
    void buildPixelRectangle(SBitmapCore& core, const MATRIX& pixelsToTwips, bool smooth, uint8_t snapping,
                             bool liveSource, RasterContext* context, const RenderTransform& transform,
                             const Scale9Mapping* scale9, bool geometryOnly, GpuDrawing* gpu);
    void buildBitmap(RasterContext* context, const RenderTransform& transform, const Scale9Mapping* scale9,
                     bool geometryOnly, GpuDrawing* gpu);
    void buildTextField(RasterContext* context, bool geometryOnly, GpuDrawing* gpu);
    void buildTextLine(RasterContext* context, const RenderTransform& transform, bool geometryOnly, GpuDrawing* gpu);
    bool meetsDirtyRect(const RasterContext& context, const Scale9Mapping* parentScale9, bool& scale9Update) const;
    // Fields, static text and text-engine lines.
    bool drawsText() const;
    bool drawVisible(RasterContext& context, RenderTransform& transform, RColor* clipColor,
                     const Scale9Mapping* scale9);
    void updateChildren(RasterContext& context, RenderTransform& transform, RColor* clipColor,
                        const Scale9Mapping* scale9, bool cachePass);
    bool registerEdges(RasterContext& context, RenderTransform& transform, RColor* clipColor);
    // A bitmap shown one to one on whole pixels copied into the pass's
    // surface instead of queued (SObjectBuild.cpp); false leaves it to the
    // scan converter.
    bool copyBitmapDirect(RasterContext& context, const RenderTransform& transform, RColor* clipColor,
                          const Scale9Mapping* scale9);
    // At most 16 solid axis-aligned rectangles, each of its own colour,
    // filled into the pass's surface instead of queued
    // (SObjectRectangles.cpp); false leaves them to the scan converter.
    bool fillRectanglesDirect(RasterContext& context, const RenderTransform& transform, RColor* clipColor);
    // Places the hardware plane of the stream shown on a video node and
    // leaves a transparent hole over it (SObjectVideoOverlay.cpp).
    void placeVideoOverlay(RasterContext& context, const RenderTransform& transform, RColor* clipColor);
    // A field in device fonts drawn straight into the pass's surface,
    // cut to the rectangle its masks allow, instead of built
    // (SObjectTextDirect.cpp); false leaves it to be built.
    bool drawTextFieldDirect(RasterContext& context, const RenderTransform& transform, RColor* clipColor);
    // After the context was flushed for a direct drawing, the clip edges of
    // every clip colour of the chain are queued again, so that what follows
    // under them stays clipped.
    void reregisterClips(RasterContext& context, const RColor* clipColor) const;
    void bindToClip(RColor* clipColor);
    // The list's telemetry while it tracks painted regions, else null.
    RenderTelemetry* regionTelemetry() const;
    // The node's bounds, in pixels, as the region name painted since startTime.
    void reportRegion(RenderTelemetry& telemetry, const char* name, int32_t factor, uint64_t startTime);
    // The update's region record of the node's kind.
    const char* regionName(bool scale9Update) const;

    // Cache steps (SObjectCache.cpp).
    static MATRIX cacheSpace(const MATRIX& cacheMatrix, int32_t factor);
    bool validateCache(BitmapCacheTarget& cache, const CachePass& pass, const RenderTransform& transform,
                       RenderTarget& parent, SPOINT offset, RenderTransform& inner);
    // A cached node's mask whose own cache is active masks it by its
    // surface's alpha (software, both drawn flat into the stage): the
    // mask's cache is validated beside the node's, and the node's surface
    // is drawn again whenever the mask's changes or moves against it.
    void prepareCachedMask(BitmapCacheTarget& cache, const CachePass& pass, RenderTarget& parent, SPOINT offset);
    // The mask's cache whose surface masks the node this frame, else null.
    BitmapCacheTarget* cachedMask() const;
    // The mask's parent's space (with throughMask the mask's own) into the
    // space the node is drawn in, where its geometry or its surface masks
    // the node: the stage's moved back by space (sub-pixels), the origins
    // of the caches that space lies in.
    void maskParentTransform(const SObject* mask, RenderTransform& out, bool throughMask, SPOINT space) const;
    // Where the space the node is drawn in lies on the stage (sub-pixels):
    // inside active caches in software the surface of the nearest one,
    // placed by the caches around it; the GPU draws every surface in the
    // stage's space.
    SPOINT cacheSpaceOffset() const;
    // Every active cache around the node draws its content moved alone, as
    // one without a cache matrix or a projection does.
    bool cachesAroundOnlyMove() const;
    // An ancestor is drawn through an active cache.
    bool insideActiveCache() const;
    // Gives a node drawn in 3-D into the stage its projection for this
    // validation, or takes it away; true when the node is projected.
    bool placeProjection(BitmapCacheTarget& cache, const CachePass& pass, const RenderTarget& parent);
    SObject* perspectiveOwner();
    // The stage bounds of what the subtree draws, through the filters of
    // the caches inside it (and its own with throughOwnFilters).
    SRECT contentStageBounds(int32_t factor, bool throughOwnFilters);
    // The cache stops: its area redrawn on the stage, its surfaces gone.
    void dropCache(BitmapCacheTarget& cache);
    void releaseSubtreeRenderData();
    // The node changed: the caches it draws into draw again, its own too
    // unless it only moves.
    void markCachesChanged();
    // A text field lays its glyphs out in the stage's space: drawn into a
    // cache's surface, its edges move into the surface's.
    void moveFieldIntoCache(const RasterContext& context);
    void drawWithoutSurface(BitmapCacheTarget& cache, RasterContext& context, RenderTransform& transform,
                            RColor*& clipColor);
    // The node drawn from its cache; false when it must be drawn uncached.
    bool drawCached(BitmapCacheTarget& cache, RasterContext& context, RenderTransform& transform, RColor* clipColor);
    void queueCacheComposite(BitmapCacheTarget& cache, RasterContext& context, RenderTransform& transform,
                             RColor* clipColor);
    // The node drawn by the GPU into a surface of its cache's bounds,
    // filtered and composed as the software composes the cache; false when
    // it must be drawn uncached.
    bool drawCachedWithGpu(GpuDrawing& gpu, BitmapCacheTarget& cache, RasterContext& context,
                           const RenderTransform& transform, RColor* clipColor);
    bool drawThroughCacheMatrixWithGpu(GpuDrawing& gpu, BitmapCacheTarget& cache, RasterContext& context);
    // The node and its subtree drawn into the renderer's surface open now,
    // at the phase and scroll its cache was validated for.
    void drawIntoGpuSurface(BitmapCacheTarget& cache, RasterContext& context, const RenderTransform& transform,
                            RColor* clipColor);
    // The renderer's picture of the node's cache was drawn whole and kept.
    void keptOnGpu(BitmapCacheTarget& cache) const;
    // The picture of the node's cached mask, drawn again when validation
    // left its cache dirty or it lacks part of what shows (pixels), with
    // its surface's rectangle (pixels); null when none could be drawn.
    GpuSurface* keptMaskPicture(GpuDrawing& gpu, BitmapCacheTarget& maskCache, RasterContext& context,
                                const SRECT& shown, SRECT& maskSurface);
    // The surfaces made, drawn where dirty and filtered; false when the
    // cache cannot hold the node this frame.
    bool updateCacheSurfaces(BitmapCacheTarget& cache, const RenderTransform& transform);
    bool redrawCache(BitmapCacheTarget& cache, const RenderTransform& transform);
    // The blend layers a drawing queued now is painted into (null: none),
    // the top one numbered by the context's next registration; the caller
    // deletes it.
    static LayerStack* queuedLayers(const RasterContext& context, BlendStack& layers);

    // One node's part of isReleasable, setDisplayListDeep and bindSubtreeToDisplayList.
    void moveToDisplayList(DisplayList* list);
    void bindToParentTarget();
    bool releasableItself() const;

    // Teardown steps (SObjectTeardown.cpp).
    void breakMaskRelation();
    void leaveDisplayListSlots();
    void detachTimeline();
    void freeOwnedCharacter();
    void releaseOwnedResources();
    void dropOwnAuxiliaryRecord();
    void setAuxWord(uintptr_t word);
    void storeMaskField(SObject* partner);
    void rebuildMatrixFromCache();
    void resizeTextField(int32_t index, double value);
    void acceptBlendMode(uint8_t code);
    void dropMaskPartner();
    void storePointer(void* slot, const void* value);

    CorePlayer* m_player;
    bool m_destroyed = false;
    int32_t m_kind = -1;
    SObject* m_parent = nullptr;
    SObject* m_nextSibling = nullptr;
    SObject* m_firstChild = nullptr;
    ScriptAtom m_name = ScriptAtom::undefined();
    SCharacter* m_character = nullptr;
    int32_t m_depth = 0;
    uint32_t m_flags = 0;
    SObjectChildList* m_childList = nullptr;
    MATRIX m_matrix;
    uint64_t m_childListCount = 0;
    double m_scaleX = 0;
    double m_scaleY = 0;
    double m_rotation = 0;
    int32_t m_rotationAngle = 0;
    int32_t m_skewAngle = 0;
    SRECT m_bounds;
    ScriptThread* m_thread = nullptr;
    uintptr_t m_aux = 0;
    RenderTarget* m_renderTarget = nullptr;
    // A counted script object, or a GCWeakRef while kWeakScriptObject is set.
    void* m_scriptObject = nullptr;
    REdge* m_edges = nullptr;
    RColor* m_fills = nullptr;
    uint8_t m_mouseSwitchesOff = 0;
    uint8_t m_lockRoot = 0;
};

} // namespace coreplayer
