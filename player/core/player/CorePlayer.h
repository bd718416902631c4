#pragma once

// The hub object of one player: one for the application's main movie and one
// for each script worker. Its subsystems reach their neighbours through it.
// It is a root of its collector covering the whole object, so every
// collector pointer it holds is found by the conservative scan; the
// platform player derives from it and is allocated from FixedMalloc.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/core/net/LocalSecurityNotice.h"
#include "player/core/net/NetworkHandlerList.h"
#include "player/core/net/URLRequestChain.h"
#include "player/core/net/URLStreamQueue.h"
#include "player/core/player/FrameClock.h"
#include "player/core/player/FrameTimerState.h"
#include "player/core/player/SoundPacing.h"
#include "player/core/player/GpuListeners.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/MovieContextScope.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "player/core/player/PlayerHolds.h"
#include "player/core/player/PlayerInputState.h"
#include "player/core/player/PlayerDisplaySettings.h"
#include "player/core/player/PlayerDisplayState.h"
#include "player/core/player/PlayerGpuState.h"
#include "player/core/player/PlayerLifeState.h"
#include "player/core/player/PlayerLoadState.h"
#include "player/core/player/PlayerMovieContext.h"
#include "player/core/player/PlayerRegistries.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/player/RenderQuality.h"
#include "player/core/player/PlayerLibraryCache.h"
#include "player/core/player/PlayerSettingsStore.h"
#include "player/core/player/PlayerSeams.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/player/PlayerSoundState.h"
#include "player/core/player/RenderPacer.h"
#include "player/core/player/ScriptAtom.h"
#include "player/core/net/WindowNameTable.h"
#include "player/core/player/UserActionState.h"
#include "player/core/player/PlayerVersions.h"
#include "player/core/player/SessionMetrics.h"
#include "player/core/vm/ScriptTimeoutLimit.h"
#include "player/core/util/ArrayList.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/StringHashTable.h"
#include "player/net/security/LocalSecurityEnforcement.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityHost.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/display/DisplayListManager.h"
#include "player/geom/SRect.h"
#include "player/media/sound/SoundMixClient.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/swf/ActionContext.h"
#include "player/swf/NewScriptThreadList.h"
#include "player/swf/ScriptThreadList.h"
#include "player/storage/FileManager.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/OOMListener.h"
#include "vm/gc/TMutex.h"

namespace razuvez {
class String;
}

namespace TVgc {
class FixedAlloc;
}

namespace coreplayer {

class AccessibleObject;
class NetContext;
class LoaderHost;
class NetworkLoader;
class UrlStreamSecurity;
class LegacyLoadTargets;
class URLRequest;
class DeferredAction;
class DisplayNode;
class PathTimeline;
class IntervalTimer;
class ComponentFactory;
class DisplayList;
class View;
class DragManager;
class GameInput;
class ExecutionScope;
class MovieHost;
class PlatformGlobals;
class PolicyCheckRequest;
class PlayerMovie;
class PlayerVmCore;
class ScriptPlayer;
class ScriptThread;
class RootMovieInfo;
class SObject;
class SecurityContext;
class MouseCursorManager;
class SecurityDomainRecord;
class UrlResolution;
class StreamConnection;
class StreamVisitor;
class StringRep16;
class VyrRuntime;
class ZephylString;
class SharedObjectList;
class StreamDownloadSource;
class PolicyFileManager;

struct DebuggerSettings;
struct FloatPoint;
struct GLDrawableConfig;
struct SPOINT;
struct SRECT;

class CorePlayer : public TVgc::GCRoot,
                   public TVgc::OOMListener,
                   public BitmapDecodeHost,
                   public SecurityHost,
                   public SoundMixClient {
public:
    // A registered object told of the platform events that the player
    // passes on (PlatformEvents.h), in list order, one operation each.
    class EventListener {
    public:
        virtual ~EventListener() = default;
        virtual void onApplicationToBackground(CorePlayer& player) {}
        virtual void onApplicationToForeground(CorePlayer& player) {}
        virtual void onStageCovered(CorePlayer& player) {}
        virtual void onStageVisibleAgain(CorePlayer& player) {}
        virtual void onForcedPause(CorePlayer& player) {}
        virtual void onForcedPauseEnd(CorePlayer& player) {}
        virtual void onPauseRequest(CorePlayer& player) {}
        virtual void onResumeRequest(CorePlayer& player) {}
    };

    // The stage rectangle: x from xmin to xmax, y from ymin to ymax, in pixels.
    struct StageRect {
        int32_t xmin = 0;
        int32_t xmax = 0;
        int32_t ymin = 0;
        int32_t ymax = 0;
    };

    static constexpr int32_t kMaxStageSide = 2880;
    static constexpr int32_t kRenderAuto = 0;
    static constexpr int32_t kRenderCpu = 1;
    static constexpr int32_t kRenderGpu = 2;
    static constexpr int32_t kRenderDirect = 3;

    // rootPlayer: the main player when this one belongs to a worker, else null.
    CorePlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer);
    ~CorePlayer() override;

    // ---- Entry, teardown and destruction (CorePlayerLifecycle.cpp) ------------

    bool isTeardownPending() const;
    // Destroys the player inside a heap entry frame of its own.
    void teardownAfterAbort();
    // The platform's override ends with this base behaviour.
    virtual void teardown();
    virtual void destroy();
    void unloadAllMovies();
    // Where the player is in its life (PlayerLifeState.h).
    PlayerLifeState& life() { return m_life; }
    const PlayerLifeState& life() const { return m_life; }

    // The movie chain, root first; the host makes fresh roots.
    void setMovieHost(MovieHost* host) { m_movieHost = host; }
    void setMovies(PlayerMovie* root) { m_movies = root; }
    PlayerMovie* movies() const { return m_movies; }
    // Movies waiting for deletion, linked through nextMovie; the player owns them.
    void addMovieToDelete(PlayerMovie* movie);
    PlayerMovie* moviesToDelete() const { return m_moviesToDelete; }
    bool cursorHidden() const { return m_cursorHidden; }
    void setCursorHidden(bool hidden) { m_cursorHidden = hidden; }
    bool backgroundWork() const { return m_backgroundWork; }
    void setBackgroundWork(bool on) { m_backgroundWork = on; }

    // The player's caches and registries (PlayerRegistries.h).
    PlayerRegistries& registries() { return m_registries; }

    // ---- The GPU: its renderer, failure and listeners (CorePlayerGpu.cpp) ------

    PlayerGpuState& gpu() { return m_gpu; }
    const PlayerGpuState& gpu() const { return m_gpu; }
    // The first report sets the failure flag and takes the fallback; later
    // ones change nothing.
    void reportGpuFailure();
    void notifyGpuGoingAway() { m_gpu.listeners.notifyGoingAway(); }
    void notifyGpuRestored() { m_gpu.listeners.notifyRestored(); }

    // ---- Asynchronous service (CorePlayerAsync.cpp) --------------------------

    // Any thread.
    void postNetworkMessage(NetworkASyncMessageImpl* message);
    void serviceAsync(int32_t budgetMs);
    void serviceAsyncWhenIdle(int32_t budgetMs);
    // Teardown: keeps the messages of other players' live tasks, discards the rest.
    void drainNetworkMessages();
    const MessageQueue& messages() const { return m_messages; }
    // The platform wakes its main thread for another service pass; without
    // a platform the owner of the player drains it.
    virtual void requestAsyncService() {}

    // ---- Platform events and display settings (CorePlayerEvents.cpp) ---------

    void memoryStatusChange(uint32_t from, uint32_t to) override { memoryStatusChanged(from, to); }
    virtual void memoryStatusChanged(uint32_t oldStatus, uint32_t newStatus);
    void releaseForOutOfMemory();
    // After a memory warning: the main display list's built drawings, every
    // purgeable bitmap and the GPU renderer's kept state go, to be made again.
    void refreshAfterMemoryWarning();
    // The refresh a memory warning asked for, if any; then the page heap
    // gives its free pages back while it is over its soft limit.
    void runPendingDisplayRefresh();
    // Types 3 to 13 of PlatformEvents.h; any other type is ignored.
    void onPlatformEvent(int32_t type, const int32_t* data);
    void addEventListener(EventListener* listener) { m_eventListeners.add(listener); }
    void removeEventListener(EventListener* listener);

    // The holds of network transfers and of playing sounds on the device's
    // idle timer.
    void keepAwake(bool add);
    void soundActive(bool add);
    PlayerHolds& holds() { return m_holds; }
    const PlayerHolds& holds() const { return m_holds; }

    int32_t renderMode();
    void setRenderMode(int32_t mode);
    // Whether a request for depth and stencil agrees with the descriptor:
    // only while the running code asks for the check and the setting was
    // read must the two be equal.
    bool depthAndStencil(bool requested);

    // What the platform events and the descriptor leave on the player
    // (PlayerDisplaySettings.h).
    PlayerDisplaySettings& displaySettings() { return m_displaySettings; }
    const PlayerDisplaySettings& displaySettings() const { return m_displaySettings; }
    // Script's rate, held within 0.01 and 1000, with its interval; a running
    // frame timer restarts for it. A rate that is not a number keeps the
    // current one.
    void setFrameRate(double rate);
    FrameTimerState& frameTimer() { return m_frameTimer; }
    const FrameTimerState& frameTimer() const { return m_frameTimer; }

    // ---- Platform interface (CorePlayerPlatform.cpp) -------------------------

    virtual int32_t getTimer();
    virtual bool bitmapSizeAllowed(int32_t width, int32_t height);
    virtual int32_t maxBitmapSide();
    // What decoding a bitmap asks of the player.
    BitmapCache& bitmapCache() override { return m_bitmapCache; }
    int32_t governingSwfVersion() override { return currentSwfVersion(); }
    bool isBitmapSizeAllowed(int32_t width, int32_t height) override { return bitmapSizeAllowed(width, height); }
    void abortExecution() override { setAborting(true); }
    TVgc::TelemetryTarget* telemetry() override;
    virtual int32_t maxBitmapSide2() { return maxBitmapSide(); }
    virtual void setStageRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
    const StageRect& stageRect() const { return m_stageRect; }
    // The stage view's bounds in device pixels, width in the low 32 bits
    // and height in the high ones; 0 without a stage view.
    virtual uint64_t viewPixelSize() const { return 0; }
    // Shows that a movie carries script code that was not compiled ahead
    // of time; none until the platform installs one.
    using UncompiledCodeHandler = void (*)();
    UncompiledCodeHandler uncompiledCodeHandler() const { return m_uncompiledCodeHandler; }
    void setUncompiledCodeHandler(UncompiledCodeHandler handler) { m_uncompiledCodeHandler = handler; }
    // Bit 0 touch points, bit 1 gestures; none without the platform's input service.
    virtual int32_t supportedInputModes() { return 0; }
    virtual int32_t inputMode() { return m_input.inputMode; }
    virtual bool setInputMode(int32_t mode);
    // The input state the view, the shell and script share; a platform
    // stores the input mode its own rule took there.
    PlayerInputState& inputState() { return m_input; }
    const PlayerInputState& inputState() const { return m_input; }
    // How many touch points the device tells apart; none without touch input.
    virtual int32_t maxTouchPoints() { return 0; }
    // Whether the key ends full screen before anything else sees it.
    virtual bool keyLeavesFullScreen(const ZephylKey& key) { return false; }
    // The runtime that started the player, for a platform whose host
    // services reach the application through it.
    virtual void setRuntime(VyrRuntime* runtime) {}
    // Whether the key of the code is held, asked afresh each time. The
    // phone's key state reads every key as up.
    virtual bool keyIsDown(int32_t keyCode) const { return false; }
    // Whether a lock key of the code (caps lock 20, num lock 144) is on.
    virtual bool keyToggled(int32_t keyCode) const { return false; }
    virtual bool filterDepthAndStencil(bool value) { return value; }
    // Whether the running code's compatibility switches ask that requests
    // for depth and stencil agree with the descriptor. The VM's records do
    // not carry that switch: only a platform that knows it answers yes.
    virtual bool checksDepthAndStencil() { return false; }
    virtual void outOfMemoryHook() {}
    // A line of the system log.
    virtual void logLine(const char* text) {}
    // Script trace output and uncaught error reports, each ending in a
    // newline, for the platform's debug output; the phone's shows nothing.
    virtual void traceHook(const char* text) {}
    virtual void showAlert(const char* title, const char* message) {}
    // Hands the URL to the system's browser, with the request's variables
    // (null when it has none) and target window; false when nothing took it.
    virtual bool openUrlInBrowser(const char* url, const char* data, const char* target) { return false; }
    virtual bool canRunInBackground() { return true; }
    // Whether ticks do their work while the application is not active.
    virtual bool backgroundTicks() { return true; }
    // The surface kind of the main display list's view: 0 bitmap, 1 and 2
    // the GL surfaces; -1 while the display list, its view or its context
    // is missing.
    virtual int32_t mainSurfaceKind() { return -1; }
    virtual bool executeInBackground() { return m_displaySettings.executeInBackground; }
    virtual void setExecuteInBackground(bool on) { m_displaySettings.executeInBackground = on; }
    // The frame timer of the platform; true when it runs.
    virtual bool startFrameTimer(int32_t intervalMs, int32_t second) { return false; }
    virtual void stopFrameTimer() {}
    // The platform's idle timer, told per player: 0 idle allowed, 1 kept
    // awake by transfers, 2 blocked by sounds.
    virtual void reportIdleTimer(int32_t state) {}
    // A setting of the application descriptor's "initialWindow" element;
    // null when absent.
    virtual const char* initialWindowSetting(const char* name) { return nullptr; }
    // The object that serves as the platform player interface; null without
    // a platform.
    virtual CorePlayer* platformPlayer() { return nullptr; }
    // A GL context in the view's share group, made current; 0 when none was made.
    virtual int32_t createSharedGlContext() { return 0; }
    // The calling thread is left without a current GL context.
    virtual void releaseGlContext() {}
    // The older engine shows or hides the cursor; the answer is 0.
    virtual int32_t setCursorVisible(bool visible) { return 0; }
    // The content size of the stage view, in pixels.
    virtual void setViewSize(int32_t width, int32_t height) {}
    // The flags of the named notification styles ("alert" 4, "sound" 2,
    // "badge" 1); names null when no list was given.
    virtual int32_t parseNotificationStyles(const char* const* names, int32_t count) { return 0; }
    virtual void registerForNotifications() {}
    // The file dialogs: whether they run on a thread of their own, and the
    // open, directory and save dialogs with their waits. A dialog that was
    // not shown answers 0; an out argument that nothing chose stays as given.
    virtual bool dialogsOnThread() { return false; }
    virtual int32_t openDialog(int32_t kind, bool multiple, const char* initialPath, const char* title) { return 0; }
    virtual int32_t directoryDialog(const char* title, const char* initialDirectory, const char** pathOut) { return 0; }
    virtual int32_t waitForOpenAnswer() { return 0; }
    virtual void openAnswer(int32_t kind, ArrayList& pathsOut, bool multiple) {}
    virtual int32_t saveDialog(const char* defaultName, const char* initialPath, const char* title) { return 0; }
    virtual int32_t waitForSaveAnswer() { return 0; }
    // The path the save dialog chose; null when none.
    virtual const char* saveTarget() { return nullptr; }
    // Waits for a remote debugger to connect to the host and port: the
    // accepted socket, which the caller owns, or -1 (a platform without the
    // wait never has one).
    virtual int acceptDebuggerConnection(const char* host, int32_t port) { return -1; }
    // The application descriptor's wait for a debugger: its port, and
    // listening when it names one. False, the settings unchanged, without
    // a descriptor.
    virtual bool readIncomingDebugSettings(DebuggerSettings& settings) { return false; }
    // Whether the platform offers the native application's exit, windows,
    // exit after the last window, registration as the default application
    // for a file type, and start at login.
    virtual bool supportsApplicationExit() { return true; }
    virtual bool supportsWindows() { return true; }
    virtual bool supportsAutoExit() { return true; }
    virtual bool supportsDefaultApplication() { return true; }
    virtual bool supportsStartAtLogin() { return true; }
    // The player's view of the display list that a native window made for
    // it shows; null where the platform keeps none for the list.
    virtual View* windowView(DisplayList* list) { return nullptr; }
    // Whether a file reference may ask for its creator, the encrypted local
    // store works, the file browse dialogs exist, and sockets tell their
    // local and remote addresses.
    virtual bool supportsFileCreator() { return false; }
    virtual bool supportsEncryptedLocalStore() { return true; }
    virtual bool supportsBrowseDialogs() { return true; }
    virtual bool supportsSocketAddresses() { return true; }
    // Whether text-engine lines may scale fonts non-linearly; no platform
    // of this player does.
    virtual bool supportsNonLinearFontScaling() { return false; }
    // What kind of device this is: 5 a phone, 11 a tablet; 0 unknown.
    virtual int32_t deviceClass() { return 0; }
    // Describes the surface the GPU renderer draws the main stage on; false,
    // the record as given, when there is no stage view to describe.
    virtual bool describeStageSurface(GLDrawableConfig& config) { return false; }
    // The stage view's content in pixels from the origin; a player without
    // a stage view leaves the rectangle as given.
    virtual void stageContentRect(StageRect& out) {}
    // The platform's part of the usage report's query ("&name=value" pairs).
    virtual void appendUsageReportQuery(ZephylString& query) {}
    // Whether the application asked for usage reports.
    virtual bool pingbackEnabled() { return false; }
    // The application's first invoke event, once its main movie completed;
    // a platform without applications has none.
    virtual void dispatchInitialInvokeEvent() {}
    // Whether full screen may lock the mouse; asked only in full screen.
    virtual bool allowsFullScreenMouseLock() { return false; }
    // The user's privacy settings: whether they keep content from locking
    // the mouse, or from hiding the cursor.
    virtual bool privacyForbidsMouseLock() { return false; }
    virtual bool cursorHidingForbidden() { return false; }
    // The view's cursor kind (0 none, 1 arrow, 2 hand, 3 pan, 4 text beam)
    // and its mouse lock reach the platform.
    virtual void setCursor(int32_t kind) {}
    virtual void onMouseLockChanged(bool locked) {}
    // The platform keeps the rectangle (stage pixels) above its soft
    // keyboard, with the area of it that takes the input.
    virtual void showRectAboveKeyboard(const SRECT& bounds, const SRECT& area) {}
    // Whether the running code's compatibility switches take the focus a
    // release leaves for its soft keyboard decision, and keep a keyboard
    // raised after a tap on another object. The VM's records do not carry
    // that switch: only a platform that knows it answers yes.
    virtual bool focusAfterReleaseDispatch() { return false; }
    // The Keyboard class's physical keyboard (bit 0 letters, bit 1 a keypad,
    // neither none), whether the device has a keyboard on its screen, and
    // the Mouse class's cursor kind.
    virtual int32_t physicalKeyboardType() { return 1; }
    virtual bool hasVirtualKeyboard() { return false; }
    virtual int32_t mouseCursorKind() { return m_input.mouseCursorKind; }

    // The platform applies the application's idle mode to the device's
    // idle timer.
    virtual void applyIdleMode() {}

    // The text relative URLs are based on when it is set: "." keeps the
    // requester's root URL as the base.
    virtual void initBaseUrl() {}

    // The gestures the device recognises, by their event names in the
    // platform's order; none until the platform made the list.
    virtual void fillSupportedGestures() {}
    // The names while the player supports gestures, the list made on first
    // use; null when it has none or an empty one.
    const std::vector<std::string>* supportedGestureList();
    // The mode while the platform globals emulate touch input: one the
    // emulation accepts reaches the globals too; otherwise only none or a
    // mode sharing a kind the player supports is taken. False when refused.
    bool setInputModeGeneric(int32_t mode);

    // The lowest address of the calling thread's stack: script may use the
    // stack down to it. 512 KiB below the caller when the system cannot tell.
    virtual uintptr_t lowestStackAddress();

    // The frame timer, pause and throttle of the frame loop.
    bool startFrameTimer(int32_t intervalMs);
    bool startMovieTimer();
    void resume();
    void throttle();
    void unthrottle();

    // ---- Activation, movie session and metrics (CorePlayerActivation.cpp) ------

    // The application became active or resigned: script hears "activate" or
    // "deactivate". Nothing without a main display list or after the quit.
    void setActive(bool active);
    void setHasMainDisplayList(bool on) { m_hasMainDisplayList = on; }
    // The main movie can play: the frame clock and render pacing start, the
    // next frame one interval from now. Once per movie session.
    void startMovie();
    void endMovieSession();
    const SessionMetrics& sessionMetrics() const { return m_metrics; }
    void stopMovieTimer();
    // Script hears "pause"; no frames, the background threads stop at their
    // next safe point. A second call repeats all of it.
    void pause();
    // The session metrics line, when profiling.
    void writeSessionMetrics();
    // Why a metrics line is due: the session ended, or ten seconds passed.
    static constexpr int32_t kMetricsSessionEnd = 1;
    static constexpr int32_t kMetricsPeriodic = 2;
    // The base writes the line at the session's end only.
    virtual void writeMetrics(int32_t reason);
    // Profiling is log category 0 of the settings files' mask.
    bool profiling() const;
    // A line of the player's log file in the category, when the settings
    // files turned the category on.
    void writeCategoryLog(int32_t category, const char* text);
    // Appends the text to the category's log file; no file without a platform.
    virtual void appendCategoryLog(int32_t category, const char* text) {}

    // ---- Frame tick (CorePlayerFrameTick.cpp) ----------------------------------

    // One tick of the player; pacing: frames follow the clock rather than
    // every call advancing one. False when the tick did not run to its end,
    // the player then perhaps destroyed.
    bool doPlay(bool pacing);
    // Hands the buffered data of this player's open streams to their consumers.
    void deliverStreamData();
    // A render when one is due: the tick's last step, and the platform's
    // when the application resigns, so that the screen it leaves is current.
    void scheduleRender();
    // The frame's render step: display list by display list, the views the
    // player draws render their frames, but for those of hidden windows.
    void renderDisplayLists();
    FrameClock& frameClock() { return m_frameClock; }
    RenderPacer& renderPacer() { return m_renderPacer; }

    // ---- Timers, quit and deferred actions (CorePlayerQuit.cpp) ---------------

    IntervalMgr& intervals() { return m_intervals; }
    PlayerBroadcasts& broadcasts() { return m_broadcasts; }
    // Mouse, touch and dragging; nothing while paused.
    PointerInput& pointerInput() { return m_pointerInput; }
    // The frame's constructions and frame scripts.
    QueuedActions& queuedActions() { return m_queuedActions; }
    // Whether the platform shows a pointer that rests over content.
    virtual bool supportsCursor() { return true; }
    // A display node goes: no pointer state or queue names it any more.
    void forgetDisplayNode(const DisplayNode* node)
    {
        m_pointerInput.forget(node);
        m_queuedActions.forget(node);
    }
    // The collector's sweep begins: the display nodes and lists it frees
    // leave the pointer state, the queues and the pointer lists.
    void forgetCollectedDisplayObjects();
    // Timers faster than a display period run at that period.
    bool fastTimerLimit() const { return m_fastTimerLimit; }
    void setFastTimerLimit(bool on) { m_fastTimerLimit = on; }
    // True when the player is aborting; the first time, outside the timers
    // and outside an uncaught-error report, the host is told to quit and the
    // player resets.
    bool checkQuitRequested();
    // A movie's host command, "VXCommand:" and a word, with its argument
    // text; true when the platform counts it as handled.
    virtual bool handleVXCommand(const char* command, const char* arguments) { return false; }
    // An argument text of a host command read as a boolean: a number other
    // than 0, or "true" or "yes" in any case; null is false.
    static bool isTrueArgument(const char* text);
    // The player takes the action; it runs when the debugger lets the player go.
    void queueDeferredAction(DeferredAction* action);
    // The timer goes: its deferred completions must not run.
    void cancelDeferredTimer(const IntervalTimer* timer);
    // The debugger let the player go: with a session still attached the
    // actions run in order, without one they are dropped.
    void runDeferredActions(bool sessionAttached);
    // Empties the player of its movies and state; a player tearing down or
    // aborting is left without a new root.
    void resetPlayer(bool releaseSecurityState);
    // Level 0 resets the player; another level's movie unloads; a level
    // without a movie is left alone.
    void unloadLevel(int32_t level);
    // The older engine's path of the timeline: "/a/b" or "_level0.a.b".
    // Flag bit 0 rebuilds without caching; any flag leaves out marked
    // objects. False for an empty path.
    bool buildTargetPath(std::string& out, PathTimeline* timeline, char separator, int32_t flags);

    // ---- URL request queue (net/CorePlayerUrlQueue.cpp) -------------------------

    // Takes the request; false when it was dropped (deleted): header text of
    // 8192 characters or more, or a local file while the requester may not
    // read local files. A pending request of the same target object, or of
    // the same window name, is replaced in its place.
    bool queueUrlRequest(URLRequest* request);
    // Runs the requests queued so far (those queued meanwhile wait for the
    // next run): each is checked against the access rules and opened, or
    // reported as refused. discard drops them all unopened, their listeners
    // with them (teardown).
    void doUrlRequests(bool discard);
    // Opens an allowed request as a data or a movie load of the context; the
    // request stays the caller's.
    void performUrlRequest(URLRequest& request, bool dataLoad, SecurityContext* context);
    // The first queued request, and during a run the one after the request in hand.
    URLRequest* urlRequestHead() const { return m_urlRequests.head(); }
    URLRequest* urlRequestCurrent() const { return m_urlRequests.current(); }
    // Stream starts put off to the next frame advance.
    URLStreamQueue& urlStreams() { return m_urlStreams; }
    // The settings files bar local files to content neither trusted nor the application's.
    bool localFileReadDisabledFor(const SecurityContext* context) const;
    // The movie a level name or a clip path names; null when none.
    PlayerMovie* movieNamedByTarget(const char* target);
    // What the loads share: the loader host and the older engine's targets
    // they reach, the base URL override, the queued main movie, the import
    // levels.
    PlayerLoadState& loading() { return m_loading; }
    const PlayerLoadState& loading() const { return m_loading; }

    // ---- Support operations (CorePlayerSupport.cpp) ----------------------------

    // Mode 2 allows without asking; mode 0 allows an object that is its own root.
    bool objectAccessAllowed(const AccessibleObject& object, int32_t mode) const;
    void setExecutionScope(ExecutionScope* scope) { m_executionScope = scope; }
    void addStreamConnection(StreamConnection* connection) { m_streamConnections.add(connection); }
    void removeStreamConnection(StreamConnection* connection);
    // Visits the streams of every accepted connection until a visit answers true.
    void visitStreams(StreamVisitor& visitor);
    // Keeps a removed script's buffer (from systemAlloc) until the teardown;
    // when no record can be had the buffer is freed and the answer is null.
    const uint8_t* addDeadScript(uint8_t* buffer);
    const uint8_t* deadScript(int32_t newestFirst) const;
    // The security contexts of the code that runs now, the embedding's
    // settings and the refusal of older-engine movies (PlayerSecurityState.h).
    PlayerSecurityState& security() { return m_security; }
    const PlayerSecurityState& security() const { return m_security; }
    // The networking permission: 0 "all", 1 "internal", 2 "none". False for
    // a mode outside the three, which leaves the permission as it was.
    bool setAllowNetworking(int32_t mode);
    const char* allowNetworkingName() const;
    // The main movie's: the root movie of the main display list; null without one.
    SecurityContext* rootSecurityContext() const;
    // The player's security contexts; the player answers what they ask.
    SecurityContextTable& securityContexts() { return m_securityContexts; }
    // The context the player acts in on its own behalf: made on first use
    // for the main movie's URL (empty before there is one), SWF 7, trusted.
    SecurityContext* defaultSecurityContext();
    // Whether the platform keeps content from its product installer; no
    // platform of this player does.
    virtual bool refusesProductManager() const { return false; }

    // ---- URL access rules (player/core/net/CorePlayerUrlAccess.cpp) -----------

    // What checkUrlAccess answers: 1 allows, every other code refuses.
    enum UrlAccessCode : int32_t {
        kUrlAccessRefused = 0,
        kUrlAccessAllowed = 1,
        kUrlAccessLocalFileRefused = 5,
        kUrlAccessNetworkRefused = 6,
        kUrlAccessMalformedScheme = 7,
        kUrlAccessNetworkingOff = 8,
        kUrlAccessBlockedPort = 9,
        kUrlAccessScriptLike = 10,
        kUrlAccessTrustRequired = 11,
    };
    // What a request is for, as checkUrlAccess's callers give it.
    enum UrlAccessType : int32_t {
        kAccessData = 1,
        kAccessMovie = 2,
        kAccessSound = 3,
        kAccessNavigation = 5,
    };
    // Console messages of refusals.
    enum SandboxMessage : int32_t {
        kMessageSandbox = 2,
        kMessageNotPermitted = 3,
        kMessageLocalOutbound = 50,
        kMessageLocalInbound = 51,
        kMessageQuestionableScripting = 95,
    };
    // Whether content of the context may reach the URL, before anything is
    // opened; refusals are traced to an attached debugger.
    int32_t checkUrlAccess(const char* url, const SecurityContext* context, int32_t accessType, bool trustedRequired);
    // Completes the stream check, at once or through the policy files.
    void authorizeStreamRequest(PolicyCheckRequest* request);
    // When no policy file decided: the user's answer for the domain. False
    // when the check was refused; true when allowed or waiting for the user.
    bool requestUserPermission(PolicyCheckRequest* request);
    // The stream check run at once: PolicyCheckRequest's probe results.
    int32_t checkUrlAccessSync(const SecurityContext* context, const char* url);
    // Application content, a trusted domain, or a trusting player.
    bool isContextTrusted(const SecurityContext* context) const;
    // Escapes decoded, trailing '/' and default ports dropped, case ignored.
    static bool urlsDiffer(const char* first, const char* second);
    // Messages 2 and 3 with the two URLs, then the further message (0 for
    // none), while user actions report and a debugger is attached.
    void reportDebuggerTrace(const char* rootUrl, const char* url, int32_t furtherMessageId);
    // The platform's text of a localised message id; null without one.
    virtual const char* localizedText(int32_t id) { return nullptr; }
    // The user's permission prompt for the domain's reads: true when it
    // took the check, which it completes once the user answered. A player
    // without one refuses the check.
    virtual bool askUserPermission(SecurityDomainRecord* record, PolicyCheckRequest* request) { return false; }
    // Whether what runs now comes from the user.
    UserActionState& userActions() { return m_userActions; }
    const UserActionState& userActions() const { return m_userActions; }
    // Stopping or aborting: checks complete nothing.
    bool stopping() const { return m_life.tearingDown || m_life.aborting; }
    // The borrowed seams of the debugger and the policy files (PlayerSeams.h).
    // The player's cross-domain policy files, which the platform player
    // installs as the stream checks' and the policy loads' seams; none
    // before, and after teardown.
    void installPolicyFiles();
    PolicyFileManager* policyFiles() const { return m_policyFiles.get(); }
    PlayerSeams& seams() { return m_seams; }
    const PlayerSeams& seams() const { return m_seams; }
    // After a call that may have run script (resume 1 after an older-engine
    // call): an attached debugger may hold the player here. Its reply when
    // it held the player, else 0.
    int32_t debuggerSafePoint(int32_t resume);

    // What the security contexts ask of their player
    // (player/core/net/CorePlayerSecurityHost.cpp).
    // The process's: the first classification in any player freezes it.
    LocalSecurityEnforcement& localSecurityEnforcement() override;
    int32_t localFileLegacyAction() override;
    bool isTrustedLocalUrl(const char* url) override;
    PolicyAnswer authorizePolicyNow(const SecurityContext* accessor, const char* targetUrl) override;
    void offerLocalSecurityDialog(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t contentVersion,
        int32_t otherVersion) override;
    const LocalSecurityNotice& localSecurityNotice() const { return m_localSecurityNotice; }
    // The platform shows the local-security notice with the content's and
    // the other's texts and answers the user's choice (2: open the settings
    // page). The phone shows none and answers 1.
    virtual int32_t showLocalSecurityNotice(const char* contentText, const char* otherText, bool otherIsLocal) { return 1; }
    bool reportsViolations() override;
    void traceViolation(const char* message, const char* firstUrl, const char* secondUrl) override;
    void loadPolicyFile(const char* url, SecurityContext* acting) override;
    // The URL text resolved against the requester's root URL (without one,
    // the base override or the main movie's); application URLs through the
    // VM core's mapping.
    virtual void resolveUrl(const char* url, const SecurityContext* context, UrlResolution& out);
    // IllegalOperationError 3731 in the main movie's toplevel, for a feature
    // a worker's player does not offer.
    [[noreturn]] void throwWorkerRestriction();

    // ---- Navigation (player/core/net/CorePlayerNavigation.cpp) -----------------

    // The embedding's allow-script-access setting.
    enum ScriptAccess : int32_t {
        kScriptAccessUnset = 0,
        kScriptAccessAlways = 1,
        kScriptAccessNever = 2,
        kScriptAccessSameDomain = 3,
    };
    // What content asks of the host page: to open a script-like URL, or to
    // navigate the player's own window.
    enum ScriptingMode : int32_t {
        kScriptingScriptUrl = 0,
        kScriptingOwnWindow = 1,
    };
    static constexpr int32_t kHostPageKnown = 0;
    static constexpr int32_t kHostPageUnknown = 1;
    // False for a setting outside the four, which leaves it as it was.
    bool setAllowScriptAccess(int32_t mode);
    // "" while unset (read as "sameDomain"), "always", "never", "sameDomain".
    const char* allowScriptAccessName() const;
    bool hostAllowsScripting(const SecurityContext* context, int32_t mode);
    // The URLs of the page that shows the player and of its top page; null
    // when the platform cannot tell, as the phone never can.
    virtual const char* hostPageUrl() { return nullptr; }
    virtual const char* topPageUrl() { return nullptr; }
    // kHostPageUnknown, or kHostPageKnown with the page's context (which 1:
    // the top page).
    int32_t hostPageSecurityContext(SecurityContext*& context, int32_t which);
    // Whether content of the context may open the URL in the system's
    // browser, with or without the user's action behind it.
    bool navigationAllowed(const char* url, const SecurityContext* context, bool userInitiated);
    // Local content's stand-in for the window name, the same for the same
    // name (ASCII case ignored) for the player's life.
    std::string uniqueWindowName(const char* windowName);
    // Against the base override when one is set; else the URL on its own.
    void resolveUrlPlain(const char* url, UrlResolution& out);
    // The player's own navigation (the settings pages): a request of the
    // player's default context, trusted as the player is, opened in the
    // system's browser under the navigation rules. The platform's answer;
    // false when the rules refused it.
    bool navigateToUrl(const char* url, const char* target, const uint8_t* postData, int32_t postDataLength,
                       const char* headers);

    // ---- Opening requests and loads (player/core/net/CorePlayerOpenUrl.cpp) ----

    // A request that passed the queue: nothing for print and host-command
    // URLs, a load into the player for a level, a clip path or flag 0x20
    // (the loader started, which owns security from then on), else the
    // system's browser under the embedding's and the sandbox's rules. Null
    // whenever no load started.
    NetworkLoader* openUrlRequest(URLRequest& request, int32_t flags, std::unique_ptr<UrlStreamSecurity>& security,
                                  uint64_t callerValue = 0);
    // A movie or variables load into a level (target an integer) or the
    // clip a path names (target a name); the URL resolved for the requester.
    virtual NetworkLoader* loadMovieToTarget(const char* url, ScriptAtom target, URLRequest& request, int32_t flags,
                                             std::unique_ptr<UrlStreamSecurity>& security, uint64_t callerValue);
    // Starts the load through the player's loader host; null when it is
    // refused, names no clip or does not start.
    NetworkLoader* loadFile(const UrlResolution& url, ScriptAtom target, URLRequest& request, int32_t flags,
                            std::unique_ptr<UrlStreamSecurity>& security, bool holdTarget, uint64_t callerValue);
    // Opens the URL at once into the next of the import levels; the level used.
    int32_t openUrlInNewLevel(const char* url, SecurityContext* context);
    // The level movie loaded from the URL as the context resolves it (case ignored); null when none.
    PlayerMovie* findMovieByUrl(const char* url, const SecurityContext* context);
    // The movie the player loaded into the level; null when none.
    ScriptPlayer* movieAtLevel(int32_t level) const;
    // The user agent of the player's loads.
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (iOS; U; en) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVYR/27.0";
    // The main movie into level 0, its URL the player's main URL from now
    // on, with the "PreloadSwf" movies first. URL texts of content below
    // SWF 6 are in the code page: levelFlag keeps them there, else they
    // become UTF-8 for later content. Null when no load started.
    NetworkLoader* loadMovie(const char* url, bool levelFlag, std::unique_ptr<UrlStreamSecurity>& security);
    // Null before the first main movie.
    const UrlResolution* mainUrl() const { return m_mainUrl.get(); }
    // A load's stream events, on the player's thread; the record is asked
    // for as the length or the opening arrives. The write, the new movie
    // and the finish are the platform's to replace.
    void onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length);
    virtual void streamWrite(NetworkLoader& loader, const uint8_t* bytes, int32_t length);
    // False, with the stream cancelled, when no record takes the data.
    virtual bool streamNewMovie(NetworkLoader& loader);
    void onStreamLength(NetworkLoader& loader, int32_t length);
    void onStreamComplete(NetworkLoader& loader);
    virtual void streamFinish(NetworkLoader& loader);
    void onStreamFailed(NetworkLoader& loader);
    // The administrator's "PreloadSwf" movies, each read whole into a movie
    // of its own display list; entries that are not local trusted files,
    // and files that cannot be read, are named on the standard error stream.
    void preloadMovies();

    PlatformGlobals* globals() const { return m_globals; }
    TVgc::GC* gc() const { return m_gc; }
    CorePlayer* rootPlayer() const { return m_rootPlayer; }
    bool isWorkerPlayer() const { return m_rootPlayer != this; }
    // Its owner (the runtime for the main player) sets and destroys it.
    PlayerVmCore* vmCore() const { return m_vmCore; }
    void setVmCore(PlayerVmCore* core) { m_vmCore = core; }
    // The script time limit: see ScriptTimeoutLimit; the platform globals'
    // override wins.
    int32_t effectiveScriptTimeoutMs();
    void setScriptTimeoutMs(int32_t milliseconds);
    void setScriptTimeoutUnclamped(int32_t milliseconds);
    // The debugger connection settings, kept with the platform globals
    // until the settings manager stores them.
    void readDebuggerSettings(DebuggerSettings& out) const;
    void writeDebuggerSettings(const DebuggerSettings& settings);
    // While the debugger holds the player, the script time limit stands still.
    void setDebuggerHalted(bool halted);

    // ---- Members and their small operations ----------------------------------

    RenderQuality& renderQuality() { return m_renderQuality; }
    const RenderQuality& renderQuality() const { return m_renderQuality; }
    int32_t soundBufferTime() const { return m_sound.bufferTime; }
    // Seconds, from a caller that was allowed to change it.
    void storeSoundBufferTime(int32_t seconds) { m_sound.bufferTime = seconds; }

    // ---- Sound (CorePlayerSound.cpp) -----------------------------------------
    // What the process's mixer asks of the player that started a channel;
    // the mixer's threads ask too, so the transform is read under soundLock.
    bool soundPaused() const override { return m_sound.paused; }
    bool soundMuted() const override { return m_sound.muted; }
    SoundXform globalSoundTransform() const override;
    int32_t soundClock() const override;
    void soundOutputActive(bool active) override { soundActive(active); }
    // Kept under soundLock until the frame's completions run.
    void channelCompleted(CSoundChannel* channel) override;
    void setSoundPaused(bool paused) { m_sound.paused = paused; }
    void setSoundMuted(bool muted) { m_sound.muted = muted; }
    void setGlobalSoundTransform(const SoundXform& xform);
    const SoundXform& buttonSoundTransform() const { return m_sound.buttonTransform; }
    void setButtonSoundTransform(const SoundXform& xform) { m_sound.buttonTransform = xform; }
    // The channels that ended by themselves tell their listeners
    // ("soundComplete").
    void sendSoundCompletions();
    // Every channel of the player stops; ends not yet told never are.
    void stopSounds();
    double startTime() const { return m_startTime; }

    // The versions and limits content runs under (PlayerVersions.h).
    PlayerVersions& versions() { return m_versions; }
    const PlayerVersions& versions() const { return m_versions; }
    // Queues the main movie's URL (UTF-8) for the loader, which takes it
    // once. A new main movie has no full-screen source rectangle.
    void loadMovie(std::string url)
    {
        m_displaySettings.fullScreenSourceRect.setEmpty();
        m_loading.queuedMovieUrl = std::move(url);
    }
    bool updateCheckDone() const { return m_updateCheckDone; }
    bool timerFlag() const { return m_timerFlag; }

    // A line of the life-events log whose one "%s" takes the movie's file name.
    void logMovieLine(const char* format);
    // Script asked, during an input or timer event, for the display to be
    // shown after it; the event's dispatch ends the request.
    bool updateAfterEventRequested() const { return m_updateAfterEventRequested; }
    void requestUpdateAfterEvent() { m_updateAfterEventRequested = true; }
    void clearUpdateAfterEvent() { m_updateAfterEventRequested = false; }

    // An aborting player's worker moves to finishing.
    void setAborting(bool on);

    // Deletes the current factory; a null one is allowed.
    void setComponentFactory(ComponentFactory* factory);
    ComponentFactory* componentFactory() const { return m_componentFactory; }
    // Made once through the factory; null while tearing down or aborting.
    DragManager* dragManager();
    // Made once through the factory; null without one, or while tearing
    // down or aborting.
    MouseCursorManager* mouseCursorManager();
    // The game controllers: made once through the factory; null without
    // one, or while tearing down or aborting. The frame ticks it once made.
    GameInput* gameInput();

    // The player's file managers, made by the globals with the player; null
    // on a platform without files. The shared-object store uses the second
    // for local content.
    FileManager* fileManager() const { return m_fileManager.get(); }
    FileManager* fileManager2() const { return m_fileManager2.get(); }

    bool capabilityBit0() const { return m_capabilityFlags & 1; }
    bool capabilityBit1() const { return m_capabilityFlags & 2; }
    bool capabilityBit2() const { return m_capabilityFlags & 4; }
    void setCapabilityBit0(bool on) { setCapabilityBit(1, on); }
    void setCapabilityBit1(bool on) { setCapabilityBit(2, on); }
    void setCapabilityBit2(bool on) { setCapabilityBit(4, on); }
    bool hasCapabilityFlags() const { return m_capabilityFlags != 0; }

    TVgc::TMutex& soundLock() { return m_sound.lock; }
    TVgc::TMutex& messageLock() { return m_messageLock; }
    uint32_t collectionCount() const { return m_collectionCount; }

    void setRootMovie(RootMovieInfo* movie) { m_rootMovie = movie; }
    RootMovieInfo* rootMovie() const { return m_rootMovie; }
    // The root movie's version; 0 while tearing down or without a root movie.
    int32_t swfVersion() const;
    // While a modal section is open the tick does no frame work and stream
    // data waits; so while the tick block count is positive. The outermost
    // section stops the script time limit's clock while it lasts.
    void beginModal();
    void endModal();
    // The version that governs the code running now: the executing action's
    // when it has one, else the root movie's.
    int32_t currentSwfVersion() const;
    // The display list of the player's window (player/display).
    DisplayList* mainDisplayList() const { return m_mainDisplayList; }
    void setMainDisplayList(DisplayList* list) { m_mainDisplayList = list; }
    // The main display list's root movie; null without either.
    ScriptPlayer* rootScriptMovie() const;
    // The button shows the children of the state, 1 to 4 (CorePlayerButtons.cpp);
    // force sets it again when it is the current state.
    void setButtonState(SObject* button, int32_t state, bool force);

    // Which movies the running code belongs to (PlayerMovieContext.h). A
    // movie that goes leaves neither naming it: they fall back to the root
    // movie (to none when the root itself goes).
    PlayerMovieContext& movieContext() { return m_movieContext; }
    const PlayerMovieContext& movieContext() const { return m_movieContext; }
    void forgetMovieContext(const ScriptPlayer* movie);

    // ---- Coordinate maps (CorePlayerCoordinates.cpp) ------------------------------

    // Bit 0 of the maps' flags: the view's device pixels (in twips) instead
    // of the stage's twips.
    static constexpr uint32_t kToDevice = 1;
    // A point in the node's twips to the stage's twips (or the device's),
    // along the parent chain up to the display list's root; a node on no
    // list goes up to its topmost ancestor.
    void localToGlobal(const SObject* node, SPOINT& point, uint32_t flags) const;
    void localToGlobalFloat(const SObject* node, FloatPoint& point, uint32_t flags) const;
    // A stage point in twips (with includeStage a point of the view's
    // pixels) into the node's twips; a chain that flattens the plane
    // leaves the point as it is.
    void globalToLocal(const SObject* node, SPOINT& point, bool includeStage) const;
    // The subtree's bounds in the stage's twips (or the device's); empty
    // when nothing is drawn.
    void getObjectBounds(const SObject* node, SRECT& out, uint32_t flags) const;

    // ---- Display properties (CorePlayerProperties.cpp) -------------------------

    // The property model both script engines read and write display objects
    // through, by the older engine's property numbers.
    enum DisplayProperty : int32_t {
        kPropertyX = 0,
        kPropertyY = 1,
        kPropertyXScale = 2,
        kPropertyYScale = 3,
        kPropertyAlpha = 6,
        kPropertyVisible = 7,
        kPropertyWidth = 8,
        kPropertyHeight = 9,
        kPropertyRotation = 10,
        kPropertyHighQuality = 16,
        kPropertyFocusRect = 17,
        kPropertySoundBufferTime = 18,
        kPropertyMouseX = 20,
        kPropertyMouseY = 21,
        // The depth properties of objects without a depth transform read
        // 0 up to the last of these, 1 from the next.
        kPropertyLastZeroDepth = 25,
    };
    // Pixels, percent and degrees as the older engine sees them.
    double getNumericProperty(SObject* node, int32_t index);
    // A write that changes the object marks it as modified by script.
    void setPropertyByIndex(SObject* node, int32_t index, double value);
    // The names of the quality settings, case ignored; false for a name
    // that is none of them, which changes nothing. A name found recomputes
    // the main display list's view.
    bool setQualityByName(const char* name);
    // ---- Loaded movies and the movie session (player/core/legacy/CorePlayerLoadedMovies.cpp)

    // An unnamed placement gets "instance" and the next number, marked as
    // the player's automatic name.
    void nameInstance(SObject* node);
    // The player's local shared objects; borrowed, set by their owner.
    void setSharedObjects(SharedObjectList* list) { m_sharedObjects = list; }
    SharedObjectList* sharedObjects() const { return m_sharedObjects; }
    // The player's settings store, made by its first user; owned.
    void setSettingsStore(std::unique_ptr<PlayerSettingsStore> store) { m_settingsStore = std::move(store); }
    PlayerSettingsStore* settingsStore() const { return m_settingsStore.get(); }
    // The player's signed-library cache, made by its first user; owned.
    void setLibraryCache(std::unique_ptr<PlayerLibraryCache> cache) { m_libraryCache = std::move(cache); }
    PlayerLibraryCache* libraryCache() const { return m_libraryCache.get(); }
    // Flushes every local shared object; script errors of the flush are
    // reported as uncaught, never raised.
    void flushSharedObjectsProtected();
    // Asks the worker aggregate to end this player's isolate, raising the
    // termination in the level-0 movie's script; false when it refused.
    bool terminateIsolate();

    // ---- Movie records of loads (player/core/legacy/CorePlayerMovieFactories.cpp)
    // Each is a collector object bound to the player, or null without the
    // level-0 movie whose tag host it shares.

    // The older engine's object the variables go to is kept on the record.
    ScriptPlayer* newVariablesMovie(ScriptAtom target);
    // A sound movie of the level, on the stage's display list, kept on the
    // player's list of level-bound movies.
    ScriptPlayer* newSoundMovie(int32_t level);
    ScriptPlayer* soundMovies() const { return m_soundMovies; }
    // The debugger's reader gets the information of the described movie,
    // whose counted handle the record keeps; null without a reader.
    ScriptPlayer* newDebugInfoLoader(ScriptPlayer* describedMovie);
    // A progressive stream's bytes go to the source; a null source drops them.
    ScriptPlayer* newStreamLoader(StreamDownloadSource* source);
    // Mode 0 keeps binary data, 1 text.
    ScriptPlayer* newDataLoader(uint8_t mode);
    // The policy-file manager gets the file; null without a manager.
    ScriptPlayer* newPolicyFileLoader();
    // The movie of a level: found (reset for new content unless
    // keepExisting) or made after the level-0 movie. Reserved levels only
    // when forced.
    ScriptPlayer* levelMovie(DisplayList* list, int32_t level, bool keepExisting, bool force);
    // A new movie in the place of the clip, keeping its depth, transforms,
    // name, clip depth and clip actions; null without a clip to replace.
    ScriptPlayer* newMovieForClip(ScriptThread* clip);
    // What the network-idle step polls once a tick; any thread may register.
    NetworkHandlerList& networkHandlers() { return m_networkHandlers; }
    // The network library's side of the player, made on first use; it goes
    // with the player's teardown.
    NetContext& netContext();

    // ---- Timelines, display lists and queued actions (CorePlayerTimelines.cpp) --

    // Every timeline of the player, for the frame loop's walks (the main
    // movie's first); timelines that play streaming sound, those the URL
    // loading code registers, and those whose Unload handlers must run
    // before their nodes go.
    NewScriptThreadList& timelines() { return m_timelines; }
    ScriptThreadList& loadTimelines() { return m_loadTimelines; }
    ScriptThreadList& streamSoundTimelines() { return m_streamSoundTimelines; }
    ScriptThreadList& unloadingTimelines() { return m_unloadingTimelines; }
    // Registers the timeline, which leaves the registry when it goes.
    void registerTimeline(ScriptThread* thread);
    // A timeline that goes: its queued actions neutralised everywhere, it
    // leaves the registry and every timeline list.
    void forgetTimeline(ScriptThread* thread);
    // Every display list of the player, the newest first.
    DisplayListManager& displayLists() { return m_displayLists; }
    // What the frame loop keeps of the lists, and the modal sections
    // (PlayerDisplayState.h).
    PlayerDisplayState& display() { return m_display; }
    const PlayerDisplayState& display() const { return m_display; }
    // The list leaves the player (and its active slot), and its nodes are destroyed.
    void removeDisplayList(DisplayList* list);
    // The outline colour of the redraw regions of every display list.
    void setDisplayListValue(uint32_t color);
    // Whether every display list outlines its redraw regions; turning it
    // off redraws every stage, so that the outlines go.
    void setDisplayListRefresh(bool on);
    // The movie goes: its timers, its nodes on every display list, its
    // dispatchers' broadcast registrations, and every streaming connection
    // is told.
    void movieUnloaded(PlayerMovie* movie);
    // The older engine's four action lists, and the chain of running
    // contexts with the argument and register stacks they take slots on.
    ActionList* initActions() const { return m_actionLists.init; }
    ActionList* loadActions() const { return m_actionLists.load; }
    ActionList* frameActions() const { return m_actionLists.frame; }
    ActionList* earlyActions() const { return m_actionLists.early; }
    ActionContextChain& actionContexts() { return m_actionContexts; }
    // The number of script movies' roots.
    int32_t nextRootNumber() { return ++m_rootCount; }

    // ---- Name tables (PlayerNames.h) -------------------------------------------

    PlayerNames& names() { return m_names; }
    const PlayerNames& names() const { return m_names; }
    StringRep16* emptyString() const { return m_names.emptyString(); }
    ScriptAtom internAtom(const char* text) { return m_names.internAtom(text); }
    ScriptAtom indexName(int32_t n) { return m_names.indexName(n); }

protected:
    // The player's way on without the GPU.
    virtual void gpuFailureFallback() {}

private:
    std::vector<CSoundChannel*> takeCompletedChannels();
    // The tick's share of the process's mixer at the player's clock, and
    // the player leaving and coming back to the foreground.
    // Serves the mixer; answers whether its channels play, so that a
    // streaming sound may pace the frames.
    bool tickSound(int32_t now);
    // The first streaming timeline whose sound is heard: it paces the tick.
    ScriptThread* findSyncTimeline();
    int32_t soundPacedFrames(ScriptThread& timeline);
    void suspendSound();
    void resumeSound();

    // Hooks of the player around its collector's sweeps.
    class CollectorHooks : public TVgc::GCEventListener {
    public:
        CollectorHooks(TVgc::GC* gc, CorePlayer& player) : GCEventListener(gc), m_player(player) {}
        void presweep() override { m_player.beforeSweep(); }
        void postsweep() override { ++m_player.m_collectionCount; }

    private:
        CorePlayer& m_player;
    };

    struct DeadScriptElt {
        DeadScriptElt* next;
        uint8_t* buffer;
    };

    // The collector's before-sweep hook: the dead names and shared objects
    // go, and the display objects the sweep frees.
    void beforeSweep();
    void freeDeadScripts();
    void deleteDeferredActions();
    void constructGuardedSteps();
    void createActionLists();
    void releaseRegisteredTimelines();
    void deleteQueuedMessages();
    void drainMessages(int32_t budgetMs);
    void reportHold(int32_t count, int32_t reportValue);
    // The platform events the player answers itself.
    void startBackgroundRefresh();
    void stopBackgroundRefresh();
    void resumeNonSelective();
    void broadcastPlatformEvent(int32_t type);
    void restartFrameTimer(int32_t intervalMs);
    // The request queue's steps (net/CorePlayerUrlQueue.cpp).
    bool targetReachable(const URLRequest& request);
    void runUrlRequest(URLRequest* request, bool discard);
    void callAsFunction(URLRequest& request);
    SecurityContext* accessContextFor(const URLRequest& request);
    int32_t accessTypeFor(const URLRequest& request);
    UrlResolution requestUrlFor(const URLRequest& request);
    bool suspiciousPost(const URLRequest& request);
    void reportRefusal(URLRequest& request);
    void authorizeQueuedLoad(URLRequest* request, SecurityContext* context, const UrlResolution& url);
    // Opening a request (net/CorePlayerOpenUrl.cpp).
    ScriptAtom requestTargetValue(const URLRequest& request, int32_t flags);
    bool openInBrowser(URLRequest& request, const std::string& window);
    void traceRefusedNavigation(int32_t messageId, const char* first, const char* second, const char* url);
    void preloadMovie(const std::string& entry);
    void runTick(bool pacing);
    bool beginFrameTick();
    // Whether the tick's work runs: the application is active or may run in
    // the background, or the view's surface is not the one that stops then.
    bool tickWorksNow();
    bool networkIdle(bool pacing);
    void advanceFrame();
    // Step 8 of a frame: roll-over states follow content that moved under a resting pointer.
    void refreshPointers();
    void adaptQuality();
    // The root movie's file name for the log: after the last "/", else "Unknown".
    std::string movieFileName() const;
    // Frames per second of the root movie; 0 without an interval.
    double movieFrameRate() const;
    void updateProfile();
    void readRenderModeFromDescriptor();
    void setCapabilityBit(uint32_t bit, bool on) { m_capabilityFlags = on ? m_capabilityFlags | bit : m_capabilityFlags & ~bit; }


    PlatformGlobals* m_globals;
    TVgc::GC* m_gc;
    CorePlayer* m_rootPlayer;
    PlayerVmCore* m_vmCore = nullptr;
    ComponentFactory* m_componentFactory = nullptr;
    DragManager* m_dragManager = nullptr;
    MouseCursorManager* m_mouseCursorManager = nullptr;
    GameInput* m_gameInput = nullptr;
    std::unique_ptr<FileManager> m_fileManager;
    std::unique_ptr<FileManager> m_fileManager2;
    std::unique_ptr<PolicyFileManager> m_policyFiles;
    RootMovieInfo* m_rootMovie = nullptr;
    DisplayList* m_mainDisplayList = nullptr;
    PlayerMovieContext m_movieContext;
    MovieContextScope m_rootMovieScope;
    CollectorHooks* m_collectorHooks = nullptr;
    TVgc::TMutex m_messageLock;

    RenderQuality m_renderQuality;
    PlayerSoundState m_sound;
    double m_startTime = 0;
    PlayerVersions m_versions;
    UncompiledCodeHandler m_uncompiledCodeHandler = nullptr;
    uint32_t m_capabilityFlags = 0;
    uint32_t m_collectionCount = 0;
    bool m_updateAfterEventRequested = false;
    bool m_updateCheckDone = false;
    bool m_timerFlag = false;
    ScriptTimeoutLimit m_scriptTimeoutLimit;

    // Lifecycle and asynchronous service.
    PlayerLifeState m_life;
    bool m_backgroundWork = false;
    bool m_cursorHidden = false;
    MessageQueue m_messages;
    MovieHost* m_movieHost = nullptr;
    PlayerMovie* m_movies = nullptr;
    PlayerMovie* m_moviesToDelete = nullptr;
    ArrayList m_eventListeners;
    PlayerRegistries m_registries;
    BitmapCache m_bitmapCache;
    PlayerGpuState m_gpu;
    NewScriptThreadList m_timelines;
    ScriptThreadList m_loadTimelines;
    ScriptThreadList m_streamSoundTimelines;
    ScriptThreadList m_unloadingTimelines;
    DisplayListManager m_displayLists;
    PlayerDisplayState m_display;
    PlayerSecurityState m_security;
    struct ActionLists {
        ActionList* init = nullptr;
        ActionList* load = nullptr;
        ActionList* frame = nullptr;
        ActionList* early = nullptr;
    } m_actionLists;
    ActionContextChain m_actionContexts;
    int32_t m_instanceCount = 0;
    int32_t m_rootCount = 0;
    ExecutionScope* m_executionScope = nullptr;
    ArrayList m_streamConnections;
    DeadScriptElt* m_deadScripts = nullptr;
    SecurityContextTable m_securityContexts{m_gc, this};
    LocalSecurityNotice m_localSecurityNotice{*this};
    PlayerSeams m_seams;
    UserActionState m_userActions;
    URLRequestChain m_urlRequests;
    URLStreamQueue m_urlStreams;
    WindowNameTable m_windowNames;
    PlayerLoadState m_loading;
    std::unique_ptr<UrlResolution> m_mainUrl;
    SharedObjectList* m_sharedObjects = nullptr;
    std::unique_ptr<PlayerSettingsStore> m_settingsStore;
    std::unique_ptr<PlayerLibraryCache> m_libraryCache;
    // The head of the level-bound sound movies, linked through their level links.
    ScriptPlayer* m_soundMovies = nullptr;
    NetworkHandlerList m_networkHandlers;
    // After the list, which it leaves when it goes.
    std::unique_ptr<NetContext> m_netContext;

    // Platform events, holds and display settings.
    PlayerDisplaySettings m_displaySettings;
    FrameTimerState m_frameTimer;
    PlayerHolds m_holds;
    FrameClock m_frameClock;
    SoundPacing m_soundPacing;
    RenderPacer m_renderPacer;
    IntervalMgr m_intervals{*this};
    PlayerBroadcasts m_broadcasts{*this};
    PointerInput m_pointerInput{*this};
    QueuedActions m_queuedActions{*this};
    bool m_fastTimerLimit = false;
    bool m_hasMainDisplayList = false;
    SessionMetrics m_metrics;
    PlayerInputState m_input;
    StageRect m_stageRect;

    // Collector pointers kept in this scanned object.
    PlayerNames m_names{*this};
};

} // namespace coreplayer
