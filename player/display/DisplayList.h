#pragma once

// One stage: the tree of display objects under a root node, the render
// target its pixels go to, the view that presents them, and the per-stage
// state of background, focus and redraw bookkeeping. The player makes one
// for its window (and one for each further window).
//
// A collector object, scanned conservatively; it names its player. A list
// finalized by the sweep releases only its stage target and its own heap
// records: the nodes may share the sweep.

#include <cstdint>

#include "player/core/player/DisplayNode.h"
#include "player/display/DirtyRects.h"
#include "player/display/RectList.h"
#include "player/display/StageSettings.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "vm/gc/GCFinalizedObject.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WeakRefList.h"

namespace host {
class ImeState;
}

namespace coreplayer {

class CorePlayer;
class DisplayCacheHost;
class Window;
class GpuRenderer;
class PlatformView;
class PlayerMovie;
class RColor;
class RasterContext;
class RenderTarget;
class StageVideoHost;
class RenderTelemetry;
class SObject;
class ScriptPlayer;
class TimelineRebuild;
struct NearestHit;
struct REdge;
struct RenderTransform;
struct SCharacter;

class DisplayList final : public TVgc::GCFinalizedObject, public PointerDisplayList {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;
    // The factor of a query that names neither a list nor a player.
    static constexpr int32_t kDefaultAntialiasFactor = 2;
    // setBackgroundColor's priority that always wins.
    static constexpr int32_t kAnyPriority = -1;
    static constexpr int32_t kMaxChangedBounds = 256;

    static DisplayList* create(CorePlayer* player);
    explicit DisplayList(CorePlayer* player);
    ~DisplayList() override;

    CorePlayer* player() const { return m_player; }
    SObject* rootNode() const { return m_rootNode; }
    RenderTarget* stageTarget() const { return m_stageTarget; }
    const MATRIX& stageMatrix() const { return m_stageMatrix; }
    const ColorTransform& stageColorTransform() const { return m_stageColorTransform; }
    ScriptPlayer* rootMovie() const { return m_rootMovie; }
    void setRootMovie(ScriptPlayer* movie);
    SCharacter* stageCharacter() const { return m_stageCharacter; }
    // The list owns the record and frees it; the root node shows it.
    void setStageCharacter(SCharacter* record);

    // ---- Stage matrix (DisplayListStage.cpp) ------------------------------------------

    StageSettings& stageSettings() { return m_stageSettings; }
    const StageSettings& stageSettings() const { return m_stageSettings; }
    // The stage matrix and the factor for the request; a change of either
    // (or of the player's raster settings) redraws the whole stage, the
    // same inputs again change and redraw nothing.
    void computeStageMatrix(const StageMatrixRequest& request);
    // After a new stage matrix or factor: the whole stage and every node.
    void invalidateAll();
    // Stage twips to pixels.
    void deviceMatrixFromStage(MATRIX& out) const;
    // Pixels per stage pixel across and down; 1 and 1 for an off-screen
    // drawing that is not at that scale already.
    void deviceScale(double out[2]) const;

    // ---- Stage view (DisplayListStageView.cpp) ------------------------------------------

    // What follows a recomputed view.
    enum ViewResizeMode : int32_t { kResizeOnly = 0, kResizeAndRender = 1, kResizeAndInvalidate = 2 };
    // The view changed size or a presentation setting changed: the stage
    // size is updated, then the stage matrix is computed from the shown
    // movie's frame (the player's stage rectangle in full screen) into the
    // view's content, and the view is rendered or invalidated.
    void applyViewResize(int32_t mode);
    // The debugger's zoom; each does nothing while the player is paused,
    // and zoomTo and zoomReset leave the unscaled mode for mode 0 first.
    // zoomTo shows a rectangle of the size (twips, never under the view's
    // pixels, so at most 20 times) centred on the point, moved back inside
    // the movie's frame and cut to it; one that is empty or covers the
    // whole frame resets the zoom.
    void zoomTo(int32_t width, int32_t height, SPOINT centre);
    // The rectangle the view shows now scaled by the 16.16 factor, about
    // the view point (pixels), or about its middle without one.
    void zoomBy(int32_t factor, const SPOINT* viewPoint);
    void zoomReset();
    // The whole frame in the unscaled mode.
    void zoomShowAll();
    // The stage size scripts see: the movie's frame outside the unscaled
    // mode, else the view's content over its content scale. A new size in
    // the unscaled mode is announced to the stage's script object; the focus
    // rectangle follows either way.
    void updateStageSize();
    // The stage turns a quarter: the view's content exchanges its sides
    // and the stage target draws into its new surface. The caller then
    // applies the resize. False, with nothing changed, without a view, for
    // an empty content or when the view cannot take the size.
    bool turnViewContent();

    // ---- View and queries ----------------------------------------------------------

    // The stage target draws into the view's surface (nothing without a
    // view), all of it redrawn first.
    void attachView(PlatformView* view);
    PlatformView* view() const { return m_view; }
    // The view whose stage videos the frame lays out and whose kept plane a
    // software paint draws under the stage; null for none. It clears itself
    // before it goes.
    void setStageVideoHost(StageVideoHost* host) { m_stageVideoHost = host; }
    StageVideoHost* stageVideoHost() const { return m_stageVideoHost; }
    // The window showing the list, whose view draws it; null while no
    // window shows it. The list keeps it alive.
    Window* window() const { return m_window; }
    void setWindow(Window* window) { storePointer(&m_window, window); }
    // F of the list's raster context; else of the player's main list; else 2.
    static int32_t getAntialiasFactor(const DisplayList* list, const CorePlayer* player);
    // Null under the player's software-only setting or without a view.
    GpuRenderer* getGPURenderer() const;

    // ---- Pointer (DisplayListPointer.cpp) ----------------------------------------------

    // The list is one of the player's pointer lists from its making until
    // the sweep that frees it.
    bool collectedNow() const override;
    DisplayNode* stage() override;
    // The mouse target search: the interactive object under the view's
    // pixel, or, when nothing was hit, the one whose drawing passes within
    // 40 device units of it on the stage. A small object nearly hit beats a
    // large one hit when it lies inside it.
    DisplayNode* hitTest(int32_t x, int32_t y) override;
    DisplayNode* hitTestExcluding(int32_t x, int32_t y, const DisplayNode* excluded) override;
    // Whether the drawing of the node's subtree covers the device point:
    // hidden nodes left out, masks and clip layers cutting it as they cut
    // the drawing; parentTransform maps the node's parent space to the
    // device.
    static bool drawingCovers(SObject* node, const RenderTransform& parentTransform, const SPOINT& point);
    bool pointerRefreshable() const override;
    int32_t lastPointerState() const override;
    bool underPointer() const override;
    void updatePointerPosition() override;

    // ---- Background and invalidation ---------------------------------------------

    int32_t backgroundColor() const { return m_backgroundColor; }
    int32_t backgroundPriority() const { return m_backgroundPriority; }
    int32_t backgroundColorShown() const { return m_backgroundColorShown; }
    // Accepted with kAnyPriority or a priority above the current one; a
    // new colour redraws the whole stage.
    void setBackgroundColor(int32_t color, int32_t priority);
    void invalidateStage();
    // Device units, widened by the anti-aliased border.
    void invalidateRegion(const SRECT& rect);
    bool needsCalc() const { return m_needsCalc; }
    void setNeedsCalc() { m_needsCalc = true; }
    void clearNeedsCalc() { m_needsCalc = false; }

    // ---- Presented rectangles and changed bounds (pixels) ----------------------------

    void addPresentRect(const SRECT& rect);
    // The stage's dirty rectangles added as presented ones and consolidated.
    int32_t computeDirtyRects(SRECT* out);
    void clearPresentRects() { m_presented.clear(); }
    const DirtyRects& presentRects() const { return m_presented; }
    // Rebuilt after every calculation pass, for views that present only
    // what changed; empty when more than 256 areas changed.
    void collectChangedBounds();
    const RectList& changedBounds() const { return m_changedBounds; }

    // ---- Frame render pass (DisplayListRender.cpp) -------------------------------------

    static constexpr uint32_t kFocusRectColor = 0xffffff00;
    static constexpr uint32_t kDefaultRedrawRegionColor = 0xffff0000;

    // The frame: the calculation pass, then the dirty rectangles painted (one
    // software paint each, or one GPU frame with all) and presented. A view
    // that cannot draw, a surface that cannot be locked or a GPU frame that
    // is refused paints nothing and leaves the whole stage to repaint.
    void renderFrame();
    // The pass in the steps a view takes them. The calculation pass, then
    // the rectangles to paint (pixels, at most four); none without a surface.
    int32_t collectDirtyRects(SRECT* out);
    // The stage video host's pictures are placed for the frame.
    void layoutStageVideos();
    // One rectangle painted and presented; false when it could not be, and
    // the whole stage is then painted next frame.
    bool paintDirtyRect(const SRECT& rect);
    // Ends the pass: nothing is dirty but what could not be painted.
    void clearDirtyRects();
    // The pending rectangles painted at once, without a render event.
    void renderPending();
    // Change marks become dirty rectangles; the changed bounds follow.
    void calculate();
    // Paints the rectangles (pixels); false when nothing could be painted.
    bool updateDisplayFrame(const SRECT* rects, int32_t count);
    bool rendering() const { return m_rendering; }
    // The pass's software rasterizer, made with the list.
    RasterContext& rasterContext() { return *m_rasterContext; }
    // The version whose rules fills and caches follow now.
    int32_t governingSwfVersion() const;

    // ---- Bitmap caches (SObjectCache.cpp) ---------------------------------------------

    // What the caches of the list's objects are made and judged by.
    DisplayCacheHost& cacheHost();
    // Before a software paint: every visited cache sized, placed and
    // validated, what it changes on its parent marked dirty.
    void prepareCaches();
    // A context that redraws a cache: the pass's ramps, version and
    // quality.
    void setUpCacheContext(RasterContext& context) const;
    // Painted areas are cleared to transparent instead of filled.
    bool transparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool on) { m_transparentBackground = on; }
    // The focus rectangle of the focused button is drawn while set, as a
    // new stage has it until content turns it off.
    bool showsFocusRect() const { return m_showsFocusRect; }
    void setShowsFocusRect(bool on) { m_showsFocusRect = on; }
    // Each painted area is outlined while set.
    bool showsRedrawRegions() const { return m_showsRedrawRegions; }
    void setShowsRedrawRegions(bool on) { m_showsRedrawRegions = on; }
    uint32_t redrawRegionColor() const { return m_redrawRegionColor; }
    void setRedrawRegionColor(uint32_t color) { m_redrawRegionColor = color; }
    // The session's spans and regions; none while telemetry is off.
    RenderTelemetry* telemetry() const { return m_telemetry; }
    // The raster context's paints are timed by it too.
    void setTelemetry(RenderTelemetry* telemetry);

    // ---- Focus ----------------------------------------------------------------------

    // The focused object, which hears the focus events.
    SObject* focusNode() const { return m_focusNode; }
    void setFocusNode(SObject* node);
    // The object that holds the focus for text input.
    SObject* textFocusNode() const { return m_textFocusNode; }
    void setTextFocusNode(SObject* node);
    SObject* focusRectNode() const { return m_focusRectObject; }
    const SRECT& focusRect() const { return m_focusRect; }
    void showFocusRect(SObject* node, const SRECT& rect);
    // The rectangle's area is redrawn, the slot and rectangle cleared.
    void clearFocusRect();
    // A shown rectangle of the focused object follows the object's change,
    // when the object asks for one.
    void refreshFocusRect(SObject* changed);
    // The window stops being active: the highlighted object and its focus
    // rectangle are kept as where keyboard navigation starts again, then
    // the focus and the highlight are cleared.
    void deactivateFocus();
    // The shown rectangle goes from the screen and becomes where keyboard
    // navigation starts again.
    void eraseFocusRect();
    SObject* focusToRestore() const { return m_restoreFocusNode; }
    const SRECT& focusRectToRestore() const { return m_restoreFocusRect; }
    void forgetFocusToRestore();

    // ---- Focus change (DisplayListFocus.cpp) ------------------------------------------

    // The focus moves to the node (null: nowhere). With notify the focus
    // events go out first. The node, unless a listener destroyed it, takes
    // the text focus and the highlight, whose rectangle is its stage bounds.
    void applyFocus(SObject* node, bool notify);
    // The focused object becomes the node: the old one's script object
    // hears "focusOut" naming the new one's, then the new one's hears
    // "focusIn" naming the old one's and the key that moved the focus.
    void changeFocus(SObject* node, uint32_t keyCode);
    // The focus goes nowhere: the focused object hears "focusOut", and the
    // text focus and the highlight go too, whoever held them.
    void dropFocus();
    // The node's own setting, or the list's when the node inherits it.
    bool asksForFocusRect(const SObject* node) const;

    // Why the focus moves: a press of the pointer, keyboard navigation,
    // script, the window's deactivation.
    enum FocusReason : int32_t { kFocusByPointer = 1, kFocusByKey = 2, kFocusByScript = 3, kFocusByDeactivation = 4 };
    // The focus moves to the node (null: nowhere) for the reason: the text
    // focus is let go first, then the node takes the focus and the highlight;
    // a text field takes the text focus through a focus request its script
    // may refuse.
    void setFocus(SObject* node, int32_t reason, uint32_t keyCode);
    // The focused object (else the stage of the node's script object) hears
    // "mouseFocusChange" naming the node; true when script refused the move.
    // Nothing is asked for the focused object itself, nor of content
    // without script objects.
    bool dispatchMouseFocusChange(SObject* node);
    // The same asker hears "keyFocusChange" naming the node (null: out of
    // the content) before a focus key moves the focus; true when script
    // refused the move.
    bool dispatchKeyFocusChange(SObject* node);
    // The highlight follows the node (null: none): a text field takes the
    // text focus, its selection restored for script and deactivation and
    // the whole text selected otherwise; without one, a press lets the text
    // focus go unless its field is selecting with the pointer.
    void updateFocusHighlight(SObject* node, bool pressed, int32_t reason);
    // The focused text field's mark that the platform's native text input
    // serves it.
    bool nativeInputFocus() const { return m_nativeInputFocus; }
    void setNativeInputFocus(bool focused) { m_nativeInputFocus = focused; }

    // ---- Pointer state of the view -----------------------------------------------------

    // The part of the stage the view shows (stage units) where it shows
    // less than all of it; empty when unset. The pointer pans it.
    const SRECT& viewport() const { return m_viewport; }
    void setViewport(const SRECT& rect) { m_viewport = rect; }
    // What the pointer is over in a text field: none, a link, text.
    enum TextCursor : int32_t { kNoTextCursor = 0, kLinkCursor = 1, kTextBeam = 2 };
    int32_t textCursorState() const { return m_textCursorState; }
    void setTextCursorState(int32_t state) { m_textCursorState = state; }

    // ---- Input method ------------------------------------------------------------------

    // The platform's input-method state of the stage; null when it has none.
    host::ImeState* imeState() const { return m_imeState; }
    void setImeState(host::ImeState* state) { m_imeState = state; }
    // The state's client from now on (null detaches), kept alive here while
    // attached: the state holds it only as an opaque pointer.
    void attachImeClient(void* client);

    // ---- Tracked buttons -------------------------------------------------------------

    // The two slots of the button state machine: A for the mouse, B for a
    // second pointer of newer content.
    enum TrackedSlot : int32_t { kTrackedA = 0, kTrackedB = 1, kTrackedSlotCount = 2 };
    static constexpr int32_t kButtonUp = 1;
    // Null when the slot tracks nothing or its object is gone.
    SObject* trackedButton(int32_t slot) const;
    int32_t trackedButtonState(int32_t slot) const { return m_tracked[slot].state; }
    // The slot tracks the node in the state, keyed by the node's identity.
    void trackButton(int32_t slot, SObject* node, int32_t state);
    void forgetTrackedButton(int32_t slot);
    // What the mouse was over and pressed is taken anew at its next event
    // (an object stopped or started taking the mouse).
    void resetMouseState();
    // A button placed again by a timeline: when its depth, parent, character
    // and morph ratio are the key of slot A (else B), it takes that slot
    // over and its state, so a pressed or hovered button stays so; else up.
    int32_t takeOverTrackedButton(SObject* node);

    // ---- Button state machine (DisplayListButtons.cpp) ------------------------------

    // The pointer kind whose buttons newer content tracks in slot B.
    static constexpr int32_t kSecondPointer = 1;
    // Feeds the object now under the pointer (null: none) and the button's
    // state to the machine of the pointer's slot; true when a transition ran.
    bool updateButtonTracking(TVgc::GCWeakRef* objectRef, bool down, int32_t pointerKind);
    // One transition of a slot: its state, the object's visible state and
    // event, and what the slot tracks after it.
    void buttonTransition(TVgc::GCWeakRef* objectRef, int32_t type, bool slotB);
    // The interactive object under the view's pixel, as hitTest finds it;
    // none outside the stage's clip. The answer is kept for the same point
    // and flag until the list changes or the target goes.
    SObject* findMouseTarget(SPOINT pixels, bool childrenFirst);

    // ---- Removal ---------------------------------------------------------------------

    // A node that leaves the list: the tracked slots naming it are forgotten.
    void forgetNode(SObject* node);
    // The movie goes: the nodes of its levels under the stage's root leave
    // the list (older sprites that must still hear Unload park instead).
    void dropMovieNodes(const PlayerMovie* movie);
    // The list leaves its player: every node under the stage's root is destroyed.
    void destroyContents();
    // The focus rectangle's area redrawn; nothing while none is shown.
    void invalidateFocusRect();
    // The touch and gesture listeners of the script objects on the list.
    int32_t touchListeners() const { return m_touchListeners; }
    int32_t gestureListeners() const { return m_gestureListeners; }
    void addListenerCounts(int32_t touch, int32_t gesture)
    {
        m_touchListeners += touch;
        m_gestureListeners += gesture;
    }
    // The innermost timeline rebuild running on the list (they nest on the
    // stack of the timelines that go back), and whether one is merging.
    TimelineRebuild* pendingRebuild() const { return m_pendingRebuild; }
    void setPendingRebuild(TimelineRebuild* rebuild) { m_pendingRebuild = rebuild; }
    bool finishingRebuild() const { return m_finishingRebuild; }
    void setFinishingRebuild(bool on) { m_finishingRebuild = on; }

    // ---- Scale-sensitive objects ----------------------------------------------------

    // Nodes whose script objects lay themselves out in device pixels: laid
    // out at the next render, then again whenever the device scale changes.
    // Held weakly; a node without a script object is not taken.
    void noteScaleSensitive(SObject* node);
    void forgetScaleSensitive(SObject* node);
    // At the start of a render: the noted nodes, and all of them after a
    // change of the device scale (times context's factor), are laid out for
    // context and matrix through their movie's host; dead and unbound
    // entries go.
    void updateScaleSensitive(RasterContext& context, const MATRIX& matrix);
    bool isScaleSensitive(const SObject* node) const;

    // Some text of the list is drawn with device fonts.
    void markDeviceTextUsed() { m_deviceTextUsed = true; }
    bool deviceTextUsed() const { return m_deviceTextUsed; }
    // Set when a text field of the list stops drawing with embedded
    // outlines, so that its text is drawn again at the device matrix.
    void markDeviceMatrixChanged() { m_deviceMatrixChanged = true; }
    bool deviceMatrixChanged() const { return m_deviceMatrixChanged; }
    // Set while a script reads a drawing back: edges are then built as the
    // curves were drawn.
    bool recordingDrawing() const { return m_recordingDrawing; }
    void setRecordingDrawing(bool on) { m_recordingDrawing = on; }

private:
    struct TrackedButton {
        TVgc::GCWeakRef* object = nullptr;
        int32_t state = kButtonUp;
        // The parent's address with its top bit inverted, so that the list's
        // conservative scan keeps no parent alive; only the top bit: none.
        uint64_t parentKey = kNoParentKey;
        const SCharacter* character = nullptr;
        uint16_t depth = 0;
        uint16_t morphRatio = 0;
    };
    static constexpr uint64_t kNoParentKey = uint64_t(1) << 63;
    static uint64_t parentKeyOf(const SObject* node);
    static bool keyMatches(const TrackedButton& slot, const SObject* node);

    void createRootNode();
    bool trackButtons(TVgc::GCWeakRef* objectRef, bool down, int32_t pointerKind, bool takeUpAgain);
    void trackHighlightedButton(SObject* node, bool pressed, int32_t reason);
    // The mouse target search's steps.
    SObject* searchMouseTarget(const SPOINT& device, bool childrenFirst, const SObject* excluded);
    SObject* nearMissChoice(SObject* hit, const NearestHit& nearest) const;
    bool nearMissInsideHit(const SObject* hit, const SObject* near, int32_t distance) const;
    // Render pass steps (DisplayListRender.cpp).
    enum PaintResult { kPainted, kPaintAborted, kPaintFailed };
    bool paintFrameRects(const SRECT* rects, int32_t count);
    void beginRasterPaint(const SRECT* rects, int32_t count, const SRECT& area);
    void takeRasterSettings(RasterContext& context);
    uint32_t frameBackground() const;
    void updateTree();
    PaintResult paintInSoftware(const SRECT* rects, int32_t count, const SRECT& area);
    // The host's stage video pictures, queued right above the background.
    void addStageVideoPictures(RasterContext& context);
    // The same pictures drawn by the GPU over the cleared frame, before the tree.
    void drawStageVideoPictures(GpuRenderer& gpu);
    PaintResult paintWithGpu(GpuRenderer& gpu, const SRECT* rects, int32_t count, const SRECT& area);
    // The focus rectangle (device units) of the focused button drawn here.
    bool focusRectToDraw(SRECT& out) const;
    // Bars of the width along the inside of a device rectangle, queued on
    // the raster context in the colour; the caller frees the edges after
    // the paint.
    REdge* queueBars(RColor& fill, uint32_t argb, const SRECT& rect, int32_t width);
    void resetTelemetryRegions();
    void fitIntoBackBuffer(const SRECT& pixels, int32_t shift, bool isFloat, float& fa, float& fd, int32_t& a, int32_t& d,
                           int32_t& tx, int32_t& ty);
    bool linearPartDiffers(const MATRIX& next);
    // Stage view steps (DisplayListStageView.cpp).
    void chooseQualityFlags();
    SRECT shownFrame() const;
    void announceStageResize();
    void storePointer(void* slot, const void* value);
    // The changed-bounds walk; false once the list overflowed.
    bool addChangedBounds(SObject* node, int32_t depth);
    void appendChangedBound(const SRECT& rect, bool mergeWithLast);
    void mergeTouchingChangedBounds();

    CorePlayer* m_player;
    MATRIX m_stageMatrix;
    StageSettings m_stageSettings;
    ColorTransform m_stageColorTransform;
    SObject* m_rootNode = nullptr;
    SCharacter* m_stageCharacter = nullptr;
    ScriptPlayer* m_rootMovie = nullptr;
    int32_t m_backgroundColor = -1;
    // Below every level, so that the root movie (level 0) can set the
    // stage colour with its own tag.
    int32_t m_backgroundPriority = kAnyPriority;
    int32_t m_backgroundColorShown = -1;
    SRECT m_focusRect;
    DirtyRects m_presented;
    bool m_needsCalc = false;
    RectList m_changedBounds;
    RenderTarget* m_stageTarget = nullptr;
    PlatformView* m_view = nullptr;
    StageVideoHost* m_stageVideoHost = nullptr;
    Window* m_window = nullptr;
    SObject* m_focusRectObject = nullptr;
    SObject* m_focusNode = nullptr;
    SObject* m_textFocusNode = nullptr;
    SObject* m_restoreFocusNode = nullptr;
    SRECT m_restoreFocusRect;
    SRECT m_viewport;
    int32_t m_textCursorState = kNoTextCursor;
    bool m_deviceTextUsed = false;
    bool m_deviceMatrixChanged = false;
    // A paint of this pass failed: the whole stage is painted next frame.
    bool m_repaintStage = false;
    bool m_recordingDrawing = false;
    bool m_finishingRebuild = false;
    int32_t m_touchListeners = 0;
    int32_t m_gestureListeners = 0;
    TimelineRebuild* m_pendingRebuild = nullptr;
    TrackedButton m_tracked[kTrackedSlotCount];
    // The last mouse target search's answer, while valid.
    struct MouseTargetCache {
        bool valid = false;
        bool childrenFirst = false;
        SObject* target = nullptr;
        SPOINT point;
    } m_hitCache;
    // Waiting for their next layout, and laid out at the last device scale.
    TVgc::WeakRefList<SObject> m_scaleSensitive;
    TVgc::WeakRefList<SObject> m_scaleSensitivePending;
    double m_lastDeviceScale[2] = {0, 0};
    RasterContext* m_rasterContext = nullptr;
    DisplayCacheHost* m_cacheHost = nullptr;
    host::ImeState* m_imeState = nullptr;
    void* m_imeClient = nullptr;
    RenderTelemetry* m_telemetry = nullptr;
    uint32_t m_redrawRegionColor = kDefaultRedrawRegionColor;
    bool m_rendering = false;
    bool m_transparentBackground = false;
    bool m_showsFocusRect = true;
    bool m_nativeInputFocus = false;
    bool m_showsRedrawRegions = false;
};

} // namespace coreplayer
