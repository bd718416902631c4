#pragma once

// The player's view of one stage, between a display list and the platform.
// Whatever depends on the window goes to its client, which is never null:
// a NullViewClient serves it until the platform installs its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/core/player/DisplayContext.h"
#include "player/core/player/RenderedView.h"
#include "player/display/StageVideoHost.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"
#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/view/ViewClient.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class FocusMoves;
class IVideoPlane;
class KeyEventRoutes;
class PlatformBitmap;
class PointerRoutes;
class RenderTelemetry;
class RichEdit;
class SObject;
class StageEventRoutes;
class StageVideoRecord;
class TextEditController;
class Window;
class Dudud3ALayer;
class ViewDudud3A;
struct ZephylKey;
struct GestureEventData;
struct TouchEventData;

class View final : private DisplayContext::RegionPainter,
                   private RenderedView,
                   private StageVideoHost,
                   public VideoPlaneOwner {
public:
    // Sees the pointer before the view routes it; true swallows the event.
    class EventListener {
    public:
        virtual ~EventListener() = default;
        virtual bool onMouseDown(View& view, int32_t x, int32_t y) { return false; }
        virtual bool onMouseMove(View& view, int32_t x, int32_t y) { return false; }
        virtual bool onMouseUp(View& view, int32_t x, int32_t y) { return false; }
    };

    View(CorePlayer* player, DisplayList* displayList);
    ~View();

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    CorePlayer* player() const { return m_player; }
    DisplayList* displayList() const override { return m_displayList; }
    // Null while the player shows no display list. The kept stage video
    // plane is drawn by the new list, no longer by the old one.
    void setDisplayList(DisplayList* displayList);
    ViewClient& client() const { return *m_client; }
    // The old client goes, and with it the orientations it reported; no
    // client at all brings the NullViewClient back.
    void setViewClient(std::unique_ptr<ViewClient> client);

    // Listeners are asked in the order they were added; the view does not
    // own them, and each is removed before it goes.
    void addEventListener(EventListener* listener) { m_eventListeners.push_back(listener); }
    void removeEventListener(EventListener* listener);

    // The pointer in view pixels, from inside the player's entry guard; true
    // when anything handled it. Nothing reaches the player while it is
    // paused, quitting, not running or in a modal section; after the
    // listeners it reaches the older engine's clip events and Mouse
    // listeners, the text fields that follow it, the button tracker and
    // the core's script dispatch. A move to where the pointer already is
    // goes no further unless forced; alternate reports it as the alternate
    // move.
    bool handleMouseMove(int32_t x, int32_t y, bool force, bool alternate);
    // The press holds the pointer once past the listeners, whatever
    // follows; a press a listener swallows leaves the press state alone.
    // Over nothing tracked, while the display list shows a viewport and no
    // focused field keeps the focus, the press arms the viewport pan: the
    // moves until the release pan it within the stage.
    bool handleMouseDown(int32_t x, int32_t y, int32_t clickCount);
    // The release is the user's own act: while it is dispatched, the
    // player's user event is active. Only a seen press is released; a
    // release after a press that armed the viewport pan tracks no buttons
    // and leaves the soft keyboard as it is; otherwise the keyboard comes
    // up for a tap on the focused editable field or an object that asks
    // for it, and goes down when nothing needs it.
    bool handleMouseUp(int32_t x, int32_t y, int32_t clickCount);
    // The focused text field takes a double click over a text field
    // first; otherwise only a count of 2 is a double click.
    bool handleDoubleClick(int32_t x, int32_t y, int32_t clickCount);
    // A record whose phase names none of the six touch phases, or that no
    // touch listener would hear, goes nowhere; a gesture no listener would
    // hear neither.
    bool handleTouch(TouchEventData& data);
    bool handleGesture(const GestureEventData& data);
    // The buttons and focus under the point follow the button, and the
    // player records the press: in content of SWF 5 and below a point
    // outside the stage marks the button pressed outside. Over a text field
    // a press focuses it (from SWF 9 unless script prevents the mouse focus
    // change, which ends the tracking) and the text cursor follows links
    // and text; elsewhere a click moves the tab focus rectangle. True when
    // anything changed.
    bool trackButtonsAt(int32_t x, int32_t y, bool buttonDown, int32_t clickCount);
    // The mouse stays locked only in full screen where the player allows
    // it, the user's privacy settings do not forbid it and nothing holds it
    // off; presses and releases then arrive at the origin. A change reaches
    // the player with the new cursor kind.
    bool isMouseLocked();
    void setMouseLock(bool locked);
    // The cursor for what lies under the pointer: 0 none, 1 arrow, 2 hand,
    // 3 pan, 4 text beam; kept as the view's last kind.
    enum CursorKind : int32_t { kNoCursor = 0, kArrowCursor = 1, kHandCursor = 2, kPanCursor = 3, kTextCursor = 4 };
    int32_t cursorKind();
    int32_t lastCursorKind() const { return m_cursorKind; }
    // The client's word on the cursor; false while the mouse is locked.
    bool updateCursor();
    // An editable text field's node is kept above the soft keyboard, its
    // caret with it, once the keyboard came up.
    void showTextFieldAboveKeyboard(SObject* fieldNode);
    // The older engine's and the display hierarchy's side of the pointer;
    // it outlives the view or is removed first.
    void setPointerRoutes(PointerRoutes* routes) { m_pointerRoutes = routes; }

    // Keys, from inside the player's entry guard; true when anything
    // handled the key. Each becomes the player's key state before it is
    // routed: to the focused object's script (else the root's), the older
    // engine's key clip events and Key listeners. A key down whose default
    // script prevented swallows the next key press unless that is forced;
    // outPrevented tells whether it did. Enter's key down is the user's own
    // act while it is routed. From SWF 8 a key up without its key down goes
    // nowhere.
    bool handleKeyDown(ZephylKey& key, bool* outPrevented = nullptr);
    bool handleKeyUp(ZephylKey& key);
    // The character-level event after a key down: full screen left by its
    // key, then key-press handlers of clips and buttons, edit commands (SWF
    // 10 on), the focus keys, the client, the focused text field, and the
    // focused object's "textInput".
    bool handleKeyPress(ZephylKey& key, bool forced, int32_t* outCode = nullptr);
    // Tab and shift-tab move the tab focus; arrows, Enter and space act on
    // it only while its rectangle shows and no object holds the focus.
    bool handleFocusKey(ZephylKey& key, int32_t* outCode = nullptr);
    // The routes the display hierarchy, the older engine and the text
    // engine give; they outlive the view or are removed first.
    void setKeyEventRoutes(KeyEventRoutes* routes) { m_keyRoutes = routes; }
    void setFocusMoves(FocusMoves* moves) { m_focusMoves = moves; }
    void setTextEditController(TextEditController* controller) { m_textEdit = controller; }

    // Asked of the client once; later calls answer the kept list.
    const std::vector<std::string>& supportedOrientations();

    bool isTextInputEnabled() { return m_client->isTextInputEnabled(); }
    bool setTextInputEnabled(bool enabled) { return m_client->setTextInputEnabled(enabled); }
    std::string getImeConversionMode() { return m_client->getImeConversionMode(); }
    bool setImeConversionMode(const std::string& mode) { return m_client->setImeConversionMode(mode); }
    void resetIme() { m_client->resetIme(); }
    bool setImeMode(bool on) { return m_client->setImeMode(on); }
    void notifyTextReplaced(int32_t start, int32_t length) { m_client->notifyTextReplaced(start, length); }
    bool setImeCompositionString(const std::u16string& text) { return m_client->setImeCompositionString(text); }

    // The input method's composition, from inside the player's entry guard.
    // A key ends it: nothing while the input method's keys are off; a
    // composition the client has under way is cancelled there; otherwise
    // the view's own is committed when the client does not take the key or
    // a script client is attached.
    void finishImeComposition(int32_t argument);
    // The composed text goes into the focused text field, else to the
    // focused object's script with the argument; then the clauses and the
    // text go.
    void commitImeComposition(int32_t argument);
    void setImeKeysDisabled(bool disabled) { m_imeKeysDisabled = disabled; }
    // The script client of the display list's input-method state; null
    // without one or without such a state. Null detaches.
    void* imeClient() const;
    void setImeClient(void* client);
    // The text being composed, made on first use; the clauses are the
    // input-method state's.
    std::u16string& compositionText();
    // The focused text field the text controller edits; null when none.
    SObject* focusedTextField() const;
    bool doImeConversion() { return m_client->doImeConversion(); }
    void onFocusEditText(bool focused) { m_client->onFocusEditText(focused); }
    void onEditTextGlobalBoundsChanged(RichEdit* field, const SRECT& bounds, bool flag)
    {
        m_client->onEditTextGlobalBoundsChanged(field, bounds, flag);
    }
    bool editTextNeedsNewGlobalBounds(RichEdit* field) { return m_client->editTextNeedsNewGlobalBounds(field); }
    void onEditTextSelectionChanged(RichEdit* field) { m_client->onEditTextSelectionChanged(field); }
    bool raiseSoftKeyboard() { return m_client->raiseSoftKeyboard(); }
    bool lowerSoftKeyboard() { return m_client->lowerSoftKeyboard(); }
    void setSoftKeyboardType(int32_t type) { m_client->setSoftKeyboardType(type); }
    bool isFullScreen() { return m_client->isFullScreen(); }
    // Asks the client to switch; changingFullScreen holds while it does.
    void setFullScreen(bool on, bool interactive);
    bool changingFullScreen() const { return m_changingFullScreen; }
    bool isFullScreenInteractive() { return m_client->isFullScreenInteractive(); }
    int32_t getOrientation() { return m_client->getOrientation(); }
    void setOrientation(int32_t orientation) { m_client->setOrientation(orientation); }
    bool turnsStage() { return m_client->turnsStage(); }
    void setAspectRatio(int32_t aspectRatio) { m_client->setAspectRatio(aspectRatio); }
    int32_t getDeviceOrientation() { return m_client->getDeviceOrientation(); }
    bool getAutoOrients() { return m_client->getAutoOrients(); }
    void setAutoOrients(bool autoOrients) { m_client->setAutoOrients(autoOrients); }
    void getScaledContentPixelSize(SRECT& out, double scaleX, double scaleY)
    {
        m_client->getScaledContentPixelSize(out, scaleX, scaleY);
    }
    void getWindowContentPixelSize(SRECT& out) { m_client->getContentPixelSize(out); }
    bool onPlayerStarted() { return m_client->onPlayerStarted(); }

    // ---- Rendering and presentation (ViewRender.cpp) ---------------------------

    // The player's frame render step draws this view from now on (off: no
    // longer); the view leaves it when it goes.
    void setRenderedByPlayer(bool on);
    // The name the view reports for a render mode; "" above 5.
    static const char* renderModeName(int32_t mode);
    // The player's: a change of the core's render mode reaches every view.
    int32_t renderMode() const;
    // A view the player renders lets its display context go when the
    // player's mode changes; the next frame makes one for the new mode.
    void renderModeChanged() override;
    // The frame: the stage videos in step, then, unless the player renders
    // nothing, the client's first paint (which only makes the display
    // context) or the display list's dirty rectangles drawn and presented.
    // False when it drew nothing.
    bool render() override;
    // The display list's window; null without a list or a window.
    Window* window() const;
    // True unless the display list's window is hidden.
    bool shown() const override;
    // Each rectangle drawn (all of them merged into one on the GPU, the
    // whole stage when the context keeps no pixels), then one present.
    void renderDirtyRects(int32_t count, SRECT* rects);
    // The rectangle (the whole surface for none) clipped to the surface and
    // drawn by the display context, or painted by the client while there is
    // none; false when nothing of it lies on the surface.
    bool drawDirtyRect(const SRECT* rect, bool presentAfter);
    // Shows the surface, under the GPU lock held for presenting.
    void present();

    // The context the view draws into; null until ensureDisplayContext
    // made one.
    DisplayContext* displayContext() const { return m_displayContext.get(); }
    // Makes the display context through the client when the view has none,
    // or resizes the one it has to the client's display area (a failed
    // resize or an unusable surface releases it); renderNow then draws the
    // display list's pending regions at once. False while the view cannot
    // draw: display off, no player, a player closing, an empty display
    // area, no context made, or a client that cannot paint now; otherwise
    // the client's word on whether the paint finished.
    bool ensureDisplayContext(bool renderNow);
    // A hardware context first where the render mode asks for the GPU (or
    // leaves it to the player in full screen) and hardware is allowed, else
    // a software one; null for an empty rectangle or when the client made
    // none.
    std::unique_ptr<DisplayContext> createDisplayContext(const SRECT& content);
    // The display list draws into the context from now on.
    void setDisplayContext(std::unique_ptr<DisplayContext> context);
    // The context goes; the whole stage is drawn into the next one.
    void releaseDisplayContext();
    // The dirty rectangles go to the client to invalidate, not drawn; while
    // the player is paused only one after a forced redraw goes.
    void flushInvalidRects();
    // The stage videos are synchronised again; invalidateNow redraws the
    // whole stage too.
    void requestRedraw(bool invalidateNow);
    // A GPU context is resized and rebuilt at the next check.
    void invalidateGpuContext();
    // Whether the last context asked for could be a hardware one.
    bool gpuAllowed() const { return m_gpuAllowed; }
    bool displayEnabled() const { return m_displayEnabled; }
    void setDisplayEnabled(bool enabled) { m_displayEnabled = enabled; }
    bool stageVideosDirty() const { return m_stageVideosDirty; }
    // The stage video plane the display context did not take: the view
    // keeps it and its area is drawn again each frame while it shows, its
    // picture under the stage by a software paint. The view does not own
    // it; null leaves none.
    IVideoPlane* keptVideoPlane() const { return m_keptVideoPlane; }
    void keepVideoPlane(IVideoPlane* plane);
    // The view hosts its list's stage videos while it has any or keeps a plane.
    void updateStageVideoHost();
    // The next rectangle flushInvalidRects meets goes to the client even
    // while the player is paused.
    void forceRedraw() { m_forcedRedraw = true; }
    // Stage video as the stage announces it: available, why not (0 no
    // error, 1 render mode incompatible, 2 disabled by the user) and what
    // draws it.
    struct StageVideoAvailability {
        bool available = false;
        int32_t reason = 0;
        const char* driver = "unknown";
    };
    StageVideoAvailability stageVideoAvailability();
    static const char* stageVideoReasonName(int32_t reason);

    // ---- Surfaces, the Dudud3A and stage events (ViewContextServices.cpp) ----

    // A surface for the player's bitmaps: the display context's; without
    // one the client's, only for CPU pixels (kSurfaceCpuAddressable); null
    // when none could be made.
    std::unique_ptr<PlatformBitmap> createPlatformSurface(int32_t width, int32_t height, uint32_t format,
                                                          uint32_t flags);
    // A new stage video plane, the caller's: the display context's, else
    // (or with software video forced) a software plane the display list
    // draws.
    IVideoPlane* createVideoPlane();
    bool softwareVideoForced() const;
    // The stage video planes the view can show: the display context's
    // (never negative); without one, or with software video forced, one
    // for content above SWF 25 or forced software video, else none.
    int32_t stageVideoPlaneLimit();

    // ---- Stage videos (ViewStageVideos.cpp) -------------------------------------

    // As many stage videos as the plane limit allows, each with its
    // placeholder on the display list; true when there are any. A new
    // limit lets the old ones go first.
    bool syncStageVideos();
    // Every stage video is let go.
    void clearStageVideos();
    int32_t stageVideoCount() const { return int32_t(m_stageVideos.size()); }
    // Null past the end; the list's first is the one made last.
    StageVideoRecord* stageVideoAt(int32_t index) const;
    StageVideoRecord* findStageVideoByDisplayObject(const SObject* object) const;
    StageVideoRecord* findStageVideoByPlane(const IVideoPlane* plane) const;
    // The stage video's plane leaves the display context (and the view).
    void releaseStageVideo(StageVideoRecord* video);
    // A stage video goes without the view letting it go (its script
    // object is collected): the list forgets it.
    void forgetStageVideo(StageVideoRecord* video);
    // Only while the stage videos are dirty, under the GPU lock: each one's
    // device rectangle, then its plane's viewport, pan and zoom, and the
    // planes offered to the display context by depth (ties in list order);
    // the lowest one the context refuses the view keeps.
    void updateStageVideos();
    // Each stage video with a plane places its picture for the frame; the
    // display list asks once a frame.
    void layoutStageVideos(const SRECT* clip) override;
    // The viewport on the device through the stage matrix, rounded; zero
    // when unset or empty, undefined when an edge is the undefined marker.
    SRECT stageVideoDeviceRect(const StageVideoRecord& video) const;

    // The view has one Dudud3A slot, index 0; another index holds none. A
    // Dudud3A leaving the slot has its Context3D disposed; the view does
    // not own it.
    ViewDudud3A* dudud3AAt(int32_t index) const { return index == 0 ? m_dudud3A : nullptr; }
    void setDudud3A(int32_t index, ViewDudud3A* dudud3A);
    void clearDudud3A() { setDudud3A(0, nullptr); }
    // The names the 3D API gives the slot.
    ViewDudud3A* stageObjectAt(int32_t index) const { return dudud3AAt(index); }
    void setStageObjectAt(int32_t index, ViewDudud3A* dudud3A) { setDudud3A(index, dudud3A); }
    // 0 without a display context, else the context's (DisplayContext::displayState).
    int32_t displayState() const;
    // The display context's layer for the Dudud3A of the index; null for none.
    Dudud3ALayer* dudud3ALayer(int32_t index) const;
    // The Dudud3A's pending request, while the view is shown in a window.
    void processDudud3ARequests() override;
    // The script API's side of the stage; it outlives the view or is
    // removed first.
    void setStageEventRoutes(StageEventRoutes* routes) { m_stageRoutes = routes; }

    // Where the view's video planes land: the stage fills the client's
    // content area from the window's origin.
    void stagePlacement(SPOINT& origin, SRECT& visible) override;
    bool placementFullScreen() override { return m_client->isFullScreen(); }
    SRECT placementContentRect() override;
    SRECT placementStageRect() override;
    bool placementDrawsInSoftware() override;

private:
    bool quitRequested() const;
    // Running and in no modal section.
    bool playerRunning() const;
    bool mouseLockAllowed();
    // The tracker's side of a text field under the point; none when a
    // prevented focus change ends the tracking.
    std::optional<bool> trackTextField(SObject* hit, int32_t x, int32_t y, bool buttonDown, int32_t clickCount,
                                       bool pressHeld);
    // The tab focus rectangle follows a click; true when it shows.
    bool focusRectOnClick(SObject* hit);
    bool trackButtonState(SObject* hit, bool buttonDown, bool pressHeld);
    // The button or focus change is seen at once: the debugger may stop,
    // navigation a handler asked for leaves.
    void settleButtonChange();
    SObject* trackedObject();
    int32_t trackedCursorKind(SObject* tracked);
    // The object's text field takes the pointer at the point of its surface.
    bool textFieldPointer(SObject* object, SPOINT point, bool buttonDown, int32_t clickCount);
    SObject* aliveFocus() const;
    bool focusBlocksPan() const;
    void armViewportPan(int32_t x, int32_t y);
    void panViewport(int32_t x, int32_t y);
    void decideSoftKeyboard(SObject* focus, SObject* hit);
    void raiseKeyboardFor(SObject* focused);
    void dropSoftKeyboard();
    bool routeClipEvent(uint32_t mask);
    bool routeMouseListeners(const char* method);
    // Every text field of the list with a style sheet follows the pointer
    // over its links, in its own surface pixels.
    void routeTextFieldPointer(int32_t x, int32_t y);
    bool mouseSwallowed(bool (EventListener::*handler)(View&, int32_t, int32_t), int32_t x, int32_t y);
    // The stage view's bounds in device pixels, from the origin.
    SRECT viewPixelRect() const;
    // Hardware acceleration is on and the window does not keep the view to
    // software.
    bool hardwareAllowed() const;

    void paintRegion(const SRECT& region) override;
    // The display surface is counted in the player's bitmap cache once.
    void accountDisplaySurface();
    // The display context came or goes: the 3D context of the Dudud3A goes
    // with it, and the stage hears whether it can show stage video now.
    void disposeDudud3AContext();
    void announceStageVideoAvailability() override;
    void serviceSoundStreams();
    // The stage video's placeholder goes on the display list, at the
    // player's next internal depth.
    void placeStageVideoPlaceholder(StageVideoRecord& video);
    // The planes leave the display context from the index on.
    void clearVideoPlanesFrom(int32_t index, int32_t end);
    // The kept plane's area, in the list's anti-aliased units, is drawn again.
    void invalidateKeptVideoPlane();
    // The kept plane's picture where it shows.
    int32_t softwareVideoPlanes(RasterContext::BitmapRect* rects, SBitmapCore** pictures,
                                int32_t capacity) override;
    // The shown planes of the stage videos but the kept one: the display
    // context draws them below the stage.
    int32_t videoPlaneHoles(SRECT* holes, int32_t capacity) override;
    void drawContextPlanes() override;
    // A GPU renderer's drawing context is made current; nothing in software.
    void activateDisplayContext();
    // The mode the client is asked for: the GPU mode is the direct one, and
    // so is the automatic one where the settings say so.
    int32_t contextRenderMode() const;
    bool surfaceUsable() const;
    bool resizeDisplayContext(const SRECT& content);
    bool makeDisplayContext(SRECT content);
    void attachDisplayContext();
    RenderTelemetry* renderTelemetry() const;
    void reportRenderMode(int32_t mode);

    // The player takes keys now.
    bool playerTakesKeys();
    // The key becomes the player's key state, with the focused object's
    // security context.
    void recordKey(const ZephylKey& key, bool down);
    // The focused object, else the root.
    SObject* keyTarget() const;
    bool routeKeyEvent(const char* type, bool cancelable, uint32_t clipMask, const char* listenerMethod,
                       ZephylKey& key);
    bool runKeyPressHandlers(int32_t keyCode);
    // 0: no command; 1: prevented; 2: dispatched and not prevented.
    int32_t runEditCommand(const ZephylKey& key);
    bool offerToTextField(SObject* field, ZephylKey& key);
    bool sendTextInput(ZephylKey& key, bool consumed);

    CorePlayer* m_player;
    DisplayList* m_displayList;
    KeyEventRoutes* m_keyRoutes = nullptr;
    PointerRoutes* m_pointerRoutes = nullptr;
    bool m_mouseLocked = false;
    int32_t m_cursorKind = kArrowCursor;
    FocusMoves* m_focusMoves = nullptr;
    TextEditController* m_textEdit = nullptr;
    bool m_swallowNextKeyPress = false;
    int32_t m_keysDown = 0;
    uint32_t m_savedKeyModifiers = 0;
    std::unique_ptr<ViewClient> m_client;
    // Guards the display context against the threads that make video
    // planes and textures on it.
    TVgc::TMutex m_lock;
    // Made by the client, so it goes before the client does.
    std::unique_ptr<DisplayContext> m_displayContext;
    bool m_gpuAllowed = false;
    bool m_displayEnabled = true;
    bool m_stageVideosDirty = false;
    bool m_forcedRedraw = false;
    ViewDudud3A* m_dudud3A = nullptr;
    IVideoPlane* m_keptVideoPlane = nullptr;
    StageEventRoutes* m_stageRoutes = nullptr;
    bool m_renderedByPlayer = false;
    // Not owned: each is a script StageVideo its stage keeps.
    std::vector<StageVideoRecord*> m_stageVideos;
    int32_t m_assignedVideoPlanes = 0;
    bool m_syncingStageVideos = false;
    std::optional<std::vector<std::string>> m_orientationList;
    std::vector<EventListener*> m_eventListeners;
    bool m_changingFullScreen = false;
    bool m_imeKeysDisabled = false;
    std::optional<std::u16string> m_compositionText;
};

} // namespace coreplayer
