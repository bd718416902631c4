#pragma once

// The hub object of one player: one for the application's main movie and one
// for each script worker. Its subsystems reach their neighbours through it.
// It is a root of its collector covering the whole object, so every
// collector pointer it holds is found by the conservative scan; the
// platform player derives from it and is allocated from FixedMalloc.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/core/external/ExternalInterfaceGlobalData.h"
#include "player/core/net/LocalSecurityNotice.h"
#include "player/core/net/NetworkHandlerList.h"
#include "player/core/net/URLRequestChain.h"
#include "player/core/net/URLStreamQueue.h"
#include "player/core/net/UrlAccessCodes.h"
#include "player/core/player/FrameClock.h"
#include "player/core/player/FrameTimerState.h"
#include "player/core/player/SoundPacing.h"
#include "player/core/player/GpuListeners.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/MovieContextScope.h"
#include "player/core/player/PlayerActionLists.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "player/core/player/PlayerHolds.h"
#include "player/core/player/PlayerInputState.h"
#include "player/core/player/PlayerDisplaySettings.h"
#include "player/core/player/PlayerDisplayState.h"
#include "player/core/player/DisplayProperty.h"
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
#include "player/core/sensors/PermissionService.h"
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
#include "player/render/raster/shader/ShaderService.h"
#include "player/swf/NewScriptThreadList.h"
#include "player/swf/ScriptThreadList.h"
#include "player/storage/FileManager.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/OOMListener.h"
#include "vm/gc/TMutex.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class AccessibleObject;
class CameraInstanceManager;
class MicrophoneInstanceManager;
class CorePlayerDebuggerLink;
class DebuggerGate;
class BackgroundJob;
class BackgroundWorkManager;
class ExternalContainer;
class NetContext;
class NetworkLoader;
class UrlStreamSecurity;
class URLRequest;
class DeferredAction;
class DisplayNode;
class PathTimeline;
class IntervalTimer;
class ComponentFactory;
class Context3DDevice;
class DisplayList;
class View;
class DragManager;
class GameInput;
class NetworkChangeListener;
class NetworkDetector;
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
class ScriptObject;
class SecurityContext;
class MouseCursorManager;
class SecurityDomainRecord;
class UrlResolution;
class StreamConnection;
class StreamVisitor;
class StringRep16;
class LegacyPlayerState;
class LegacyVariables;
class VyrRuntime;
class ZephylString;
class SharedObjectList;
class StreamDownloadSource;
class PolicyFileManager;
class PlayerTelemetry;
class SocketTransport;
class Telemetry;
class FileReferenceManager;
class LocalConnectionManager;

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
        // Variables decoded for the player carried a click-tag parameter;
        // text is the whole variables text.
        virtual void onClickTag(CorePlayer& player, const char* text) {}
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
    void teardownAfterAbort();
    virtual void teardown();
    virtual void destroy();
    void unloadAllMovies();
    PlayerLifeState& life() { return m_life; }
    const PlayerLifeState& life() const { return m_life; }

    // The movie chain, root first; the host makes fresh roots.
    void setMovieHost(MovieHost* host) { m_movieHost = host; }
    void setMovies(PlayerMovie* root) { m_movies = root; }
    PlayerMovie* movies() const { return m_movies; }
    void addMovieToDelete(PlayerMovie* movie);
    PlayerMovie* moviesToDelete() const { return m_moviesToDelete; }
    bool cursorHidden() const { return m_cursorHidden; }
    void setCursorHidden(bool hidden) { m_cursorHidden = hidden; }
    bool backgroundWork() const { return m_backgroundWork; }
    void setBackgroundWork(bool on) { m_backgroundWork = on; }
    PlayerRegistries& registries() { return m_registries; }

    // ---- The GPU: its renderer, failure and listeners (CorePlayerGpu.cpp) ------

    PlayerGpuState& gpu() { return m_gpu; }
    const PlayerGpuState& gpu() const { return m_gpu; }
    void reportGpuFailure();
    void notifyGpuGoingAway() { m_gpu.listeners.notifyGoingAway(); }
    void notifyGpuRestored() { m_gpu.listeners.notifyRestored(); }

    // ---- Asynchronous service (CorePlayerAsync.cpp) --------------------------

    // Any thread.
    void postNetworkMessage(NetworkASyncMessageImpl* message);
    void serviceAsync(int32_t budgetMs);
    void serviceAsyncWhenIdle(int32_t budgetMs);
    void drainNetworkMessages();
    const MessageQueue& messages() const { return *m_messages; }
    // The platform wakes its main thread for another service pass.
    virtual void requestAsyncService();

    // ---- Platform events and display settings (CorePlayerEvents.cpp) ---------

    void memoryStatusChange(uint32_t from, uint32_t to) override { memoryStatusChanged(from, to); }
    virtual void memoryStatusChanged(uint32_t oldStatus, uint32_t newStatus);
    void releaseForOutOfMemory();
    void refreshAfterMemoryWarning();
    void runPendingDisplayRefresh();
    // Types 3 to 13 of PlatformEvents.h.
    void onPlatformEvent(int32_t type, const int32_t* data);
    void addEventListener(EventListener* listener) { m_eventListeners.add(listener); }
    void removeEventListener(EventListener* listener);

    // The holds of network transfers and of playing sounds on the idle timer.
    void keepAwake(bool add);
    void soundActive(bool add);
    // A video that starts or stops playing; the count never goes below 0.
    void setMediaActive(bool on);
    int32_t activeMediaCount() const;
    // In the background or offscreen: a stopped video then still admits key frames.
    bool isHiddenOrBackground() const { return m_holds.inBackground || m_holds.offscreen; }
    // Whether the GPU may be used now: not while the application runs in
    // the background.
    virtual bool isGpuWorkAllowed() const { return !m_holds.inBackground; }
    PlayerHolds& holds() { return m_holds; }
    const PlayerHolds& holds() const { return m_holds; }

    int32_t renderMode();
    void setRenderMode(int32_t mode);
    bool depthAndStencil(bool requested);
    PlayerDisplaySettings& displaySettings() { return m_displaySettings; }
    const PlayerDisplaySettings& displaySettings() const { return m_displaySettings; }
    // The frame timer, pause and throttle of the frame loop.
    void setFrameRate(double rate);
    bool startFrameTimer(int32_t intervalMs);
    bool startMovieTimer();
    void resume();
    void throttle();
    void unthrottle();
    FrameTimerState& frameTimer() { return m_frameTimer; }
    const FrameTimerState& frameTimer() const { return m_frameTimer; }

    // ---- Platform interface (CorePlayerPlatform.cpp) -------------------------
    // The operations the platform player overrides; each base body is what
    // a player without a platform does.

    // Time, the stack and memory.
    virtual int32_t getTimer();
    virtual uintptr_t lowestStackAddress();
    virtual void outOfMemoryHook() {}

    // Bitmaps, and what decoding one asks of the player.
    virtual bool bitmapSizeAllowed(int32_t width, int32_t height);
    virtual int32_t maxBitmapSide();
    virtual int32_t maxBitmapSide2() { return maxBitmapSide(); }
    BitmapCache& bitmapCache() override { return m_bitmapCache; }
    // What the player's shader blends, filters and jobs build programs with.
    ShaderService& shaderService() { return m_shaderService; }
    int32_t governingSwfVersion() override { return currentSwfVersion(); }
    int32_t swfVersionCeiling() override { return m_versions.swfVersionLimit; }
    bool isBitmapSizeAllowed(int32_t width, int32_t height) override { return bitmapSizeAllowed(width, height); }
    void abortExecution() override { setAborting(true); }
    TVgc::TelemetryTarget* telemetry() override;

    // The stage, its view and their GL surfaces.
    virtual void setStageRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
    const StageRect& stageRect() const { return m_stageRect; }
    virtual uint64_t viewPixelSize() const;
    virtual void setViewSize(int32_t width, int32_t height) {}
    // A frame with nothing to draw but a changed video plane is shown by the
    // display context's own path, outside full screen; never on the device.
    virtual bool presentsWithoutDisplayList() const { return false; }
    virtual void stageContentRect(StageRect& out);
    virtual bool describeStageSurface(GLDrawableConfig& config);
    virtual int32_t mainSurfaceKind();
    virtual int32_t createSharedGlContext();
    // A new 3D device for the view's Dudud3A layer, owned by the caller; null
    // when none can be made, with tryAgain set while the view is not ready.
    virtual Context3DDevice* createContext3DDevice(View* view, int32_t renderMode, int32_t profile, bool& tryAgain,
                                                   int32_t layerIndex);
    virtual void releaseGlContext() {}
    // A texture upload worker's own GL context in the share group of the
    // player's: prepared on the player thread before the worker starts,
    // then made current and released on the worker. False where the player
    // has no GL.
    virtual void prepareBackgroundGpuContext() {}
    virtual bool makeBackgroundGpuContextCurrent() { return false; }
    virtual void releaseBackgroundGpuContext() {}
    virtual bool filterDepthAndStencil(bool value) { return value; }
    virtual bool checksDepthAndStencil();
    virtual const char* initialWindowSetting(const char* name);
    virtual CorePlayer* platformPlayer();
    virtual void setRuntime(VyrRuntime* runtime);
    // Shows that a movie carries script code not compiled ahead of time.
    using UncompiledCodeHandler = void (*)();
    UncompiledCodeHandler uncompiledCodeHandler() const { return m_uncompiledCodeHandler; }
    void setUncompiledCodeHandler(UncompiledCodeHandler handler) { m_uncompiledCodeHandler = handler; }

    // Input modes, touch, keys and the keyboards.
    virtual int32_t supportedInputModes();
    virtual int32_t inputMode() { return m_input.inputMode; }
    virtual bool setInputMode(int32_t mode);
    bool setInputModeGeneric(int32_t mode);
    PlayerInputState& inputState() { return m_input; }
    const PlayerInputState& inputState() const { return m_input; }
    virtual int32_t maxTouchPoints() { return 0; }
    virtual void fillSupportedGestures();
    // Remote notifications: the styles the platform offers ("alert",
    // "sound", "badge"), none where it offers none; a registration for the
    // given styles, all of them for none or null; its withdrawal.
    virtual std::vector<std::string> supportedNotificationStyles() { return {}; }
    virtual void subscribeRemoteNotifications(const std::vector<std::string>* styles) {}
    virtual void unsubscribeRemoteNotifications() {}
    const std::vector<std::string>* supportedGestureList();
    virtual bool keyLeavesFullScreen(const ZephylKey& key) { return false; }
    virtual bool keyIsDown(int32_t keyCode) const;
    virtual bool keyToggled(int32_t keyCode) const;
    virtual int32_t physicalKeyboardType();
    virtual bool hasVirtualKeyboard() { return false; }
    virtual void showRectAboveKeyboard(const SRECT& bounds, const SRECT& area);
    virtual bool focusAfterReleaseDispatch();

    // The cursor and the mouse lock.
    virtual int32_t mouseCursorKind() { return m_input.mouseCursorKind; }
    virtual int32_t setCursorVisible(bool visible);
    virtual void setCursor(int32_t kind);
    virtual void onMouseLockChanged(bool locked) {}
    virtual bool allowsFullScreenMouseLock();
    // The user's privacy settings.
    virtual bool privacyForbidsMouseLock() { return false; }
    virtual bool cursorHidingForbidden() { return false; }

    // The log, alerts and the system's browser.
    virtual void logLine(const char* text) {}
    virtual void traceHook(const char* text);
    virtual void showAlert(const char* title, const char* message) {}
    virtual bool openUrlInBrowser(const char* url, const char* data, const char* target);

    // The background, the frame timer and the idle timer.
    virtual bool canRunInBackground() { return true; }
    virtual bool backgroundTicks();
    virtual bool executeInBackground() { return m_displaySettings.executeInBackground; }
    virtual void setExecuteInBackground(bool on) { m_displaySettings.executeInBackground = on; }
    // The platform's frame timer; true when it runs.
    virtual bool startFrameTimer(int32_t intervalMs, int32_t second) { return false; }
    virtual void stopFrameTimer() {}
    virtual void reportIdleTimer(int32_t state);
    virtual void applyIdleMode() {}

    // Notifications, the file dialogs and the remote debugger.
    virtual void registerForNotifications() {}
    virtual bool dialogsOnThread();
    virtual int32_t openDialog(int32_t kind, bool multiple, const char* initialPath, const char* title) { return 0; }
    virtual int32_t directoryDialog(const char* title, const char* initialDirectory, const char** pathOut) { return 0; }
    virtual int32_t waitForOpenAnswer() { return 0; }
    virtual void openAnswer(int32_t kind, ArrayList& pathsOut, bool multiple) {}
    virtual int32_t saveDialog(const char* defaultName, const char* initialPath, const char* title) { return 0; }
    virtual int32_t waitForSaveAnswer() { return 0; }
    // The path the save dialog chose; null when none.
    virtual const char* saveTarget() { return nullptr; }
    virtual int acceptDebuggerConnection(const char* host, int32_t port);
    virtual bool readIncomingDebugSettings(DebuggerSettings& settings);

    // What the device and its application offer.
    virtual bool supportsApplicationExit() { return true; }
    virtual bool supportsWindows() { return true; }
    virtual bool supportsAutoExit() { return true; }
    virtual bool supportsDefaultApplication() { return true; }
    virtual bool supportsStartAtLogin() { return true; }
    // The player's view of the display list a native window made for it; null
    // where the platform keeps none for the list.
    virtual View* windowView(DisplayList* list) { return nullptr; }
    // The list leaves the player: a view made for it goes.
    virtual void forgetWindowView(DisplayList* list) {}
    virtual bool supportsFileCreator() { return false; }
    virtual bool supportsEncryptedLocalStore() { return true; }
    virtual bool supportsBrowseDialogs() { return true; }
    virtual bool supportsSocketAddresses() { return true; }
    virtual bool supportsNonLinearFontScaling();
    // 5 a phone, 11 a tablet; 0 unknown.
    virtual int32_t deviceClass() { return 0; }
    virtual void appendUsageReportQuery(ZephylString& query);
    virtual bool pingbackEnabled() { return false; }
    virtual void dispatchInitialInvokeEvent();
    virtual void initBaseUrl();

    // ---- Activation, movie session and metrics (CorePlayerActivation.cpp) ------

    void setActive(bool active);
    void setHasMainDisplayList(bool on) { m_hasMainDisplayList = on; }
    void startMovie();
    void endMovieSession();
    const SessionMetrics& sessionMetrics() const { return m_metrics; }
    void stopMovieTimer();
    void pause();
    void writeSessionMetrics();
    // Why a metrics line is due: the session ended, or ten seconds passed.
    static constexpr int32_t kMetricsSessionEnd = 1;
    static constexpr int32_t kMetricsPeriodic = 2;
    virtual void writeMetrics(int32_t reason);
    bool profiling() const;
    void writeCategoryLog(int32_t category, const char* text);
    virtual void appendCategoryLog(int32_t category, const char* text);

    // ---- Frame tick (CorePlayerFrameTick.cpp) ----------------------------------

    bool doPlay(bool pacing);
    void deliverStreamData();
    void scheduleRender();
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
    void forgetCollectedDisplayObjects();
    // Timers faster than a display period run at that period.
    bool fastTimerLimit() const { return m_fastTimerLimit; }
    void setFastTimerLimit(bool on) { m_fastTimerLimit = on; }
    bool checkQuitRequested();
    virtual bool handleVXCommand(const char* command, const char* arguments);
    static bool isTrueArgument(const char* text);
    void queueDeferredAction(DeferredAction* action);
    void cancelDeferredTimer(const IntervalTimer* timer);
    void runDeferredActions(bool sessionAttached);
    void resetPlayer(bool releaseSecurityState);
    void unloadLevel(int32_t level);
    // The older engine's path of the timeline (CorePlayerTargetPath.cpp).
    bool buildTargetPath(std::string& out, PathTimeline* timeline, char separator, int32_t flags);

    // ---- URL request queue (net/CorePlayerUrlQueue.cpp, net/CorePlayerUrlRun.cpp)

    bool queueUrlRequest(URLRequest* request);
    void doUrlRequests(bool discard);
    void performUrlRequest(URLRequest& request, bool dataLoad, SecurityContext* context);
    const URLRequestChain& urlRequests() const { return m_urlRequests; }
    // Stream starts put off to the next frame advance.
    URLStreamQueue& urlStreams() { return m_urlStreams; }
    bool localFileReadDisabledFor(const SecurityContext* context) const;
    PlayerMovie* movieNamedByTarget(const char* target);
    PlayerLoadState& loading() { return m_loading; }
    const PlayerLoadState& loading() const { return m_loading; }

    // ---- URL-encoded variables and frame actions (net/CorePlayerUrlVariables.cpp)
    struct VariableDecoding {
        int32_t swfVersion = 0;
        // Escaped bytes are the system code page's; a "useCodepage=true"
        // found in the text sets it too.
        bool useCodePage = false;
        // The text is searched for "useCodepage" only when it holds a '%'.
        bool scanOnlyWhenEscaped = false;
        bool gatherBytes = false;
        // A raw '#' ends the variables.
        bool stopAtHash = false;
    };
    // Sets the text's variables on target (while it lives) and, when given,
    // as properties of receiver. Nothing happens without a target or text.
    void decodeVariables(ScriptObject* target, const char* text, const VariableDecoding& how,
                         razuvez::VmObject* receiver);
    void notifyClickTag(const char* text);
    // The level a "_zephylN" or "_levelN" name gives (what follows the number
    // is ignored), else -1; the case rule is the current movie's.
    int32_t levelNumberOfText(const char16_t* text) const;
    // Queues the DoAction bodies of frame n of the movie on the frame list
    // without going there; false when the movie has no such frame.
    bool queueFrameActions(ScriptPlayer* movie, int32_t frame);

    // ---- Support operations (CorePlayerSupport.cpp) ----------------------------

    bool objectAccessAllowed(const AccessibleObject& object, int32_t mode) const;
    void setExecutionScope(ExecutionScope* scope) { m_executionScope = scope; }
    ExecutionScope* executionScope() const { return m_executionScope; }
    void addStreamConnection(StreamConnection* connection) { m_streamConnections.add(connection); }
    void removeStreamConnection(StreamConnection* connection);
    void visitStreams(StreamVisitor& visitor);
    const uint8_t* addDeadScript(uint8_t* buffer);
    const uint8_t* deadScript(int32_t newestFirst) const;
    PlayerSecurityState& security() { return m_security; }
    const PlayerSecurityState& security() const { return m_security; }
    bool setAllowNetworking(int32_t mode);
    const char* allowNetworkingName() const;
    SecurityContext* rootSecurityContext() const;
    SecurityContextTable& securityContexts() { return m_securityContexts; }
    SecurityContext* defaultSecurityContext();
    virtual bool refusesProductManager() const;

    // ---- URL access rules (net/CorePlayerUrlAccess.cpp) ------------------------

    // The codes of the access rules (UrlAccessCodes.h).
    using enum urlAccess::UrlAccessCode;
    using enum urlAccess::UrlAccessType;
    using enum urlAccess::SandboxMessage;
    int32_t checkUrlAccess(const char* url, const SecurityContext* context, int32_t accessType, bool trustedRequired);
    // Privileged content, or any content while a user's input is handled.
    bool isContextTrusted(const SecurityContext* context) const;
    // Application content or the player's own settings.
    static bool isPrivilegedContext(const SecurityContext* context);
    void reportDebuggerTrace(const char* rootUrl, const char* url, int32_t furtherMessageId);
    // The stream check (net/CorePlayerStreamAuthorization.cpp).
    void authorizeStreamRequest(PolicyCheckRequest* request);
    bool requestUserPermission(PolicyCheckRequest* request);
    int32_t checkUrlAccessSync(const SecurityContext* context, const char* url);
    virtual const char* localizedText(int32_t id);
    virtual bool askUserPermission(SecurityDomainRecord* record, PolicyCheckRequest* request);
    UserActionState& userActions() { return m_userActions; }
    const UserActionState& userActions() const { return m_userActions; }
    // Stopping or aborting: checks complete nothing.
    bool stopping() const { return m_life.tearingDown || m_life.aborting; }
    // The cross-domain policy files the platform player installs as seams (CorePlayer.cpp).
    void installPolicyFiles();
    PolicyFileManager* policyFiles() const { return m_policyFiles.get(); }
    // The player's file references and their one dialog, made on first use
    // (player/net/file/FileReferenceManager.h).
    FileReferenceManager* fileReferenceManager();
    FileReferenceManager* existingFileReferenceManager() const { return m_fileReferences.get(); }
    // The local connections over the per-user or the shared segment
    // (player/net/local/LocalConnectionManager.h), made on first use when
    // create is set; null while the player stops.
    LocalConnectionManager* localConnectionManager(bool perUser, bool create);
    PlayerSeams& seams() { return m_seams; }
    const PlayerSeams& seams() const { return m_seams; }
    // After a call that may have run script (CorePlayerScriptTimer.cpp);
    // resume says what ran: 1 a call into the older engine.
    static constexpr int32_t kSafePointAfterOlderEngineCall = 1;
    int32_t debuggerSafePoint(int32_t resume);
    void requestDebuggerStop() { m_seams.debuggerStopRequested = true; }
    // In gate mode the gate lets go of the player when release is set.
    void clearDebuggerStop(bool release);
    // The stopped state on screen, then held until the debugger lets go:
    // DebuggerGate::kContinue or kQuit; 0 without an active gate.
    int32_t enterDebuggerBreak();

    // What the security contexts ask of their player (net/CorePlayerSecurityHost.cpp).
    static bool urlsDiffer(const char* first, const char* second);
    LocalSecurityEnforcement& localSecurityEnforcement() override;
    int32_t localFileLegacyAction() override;
    bool isTrustedLocalUrl(const char* url) override;
    PolicyAnswer authorizePolicyNow(const SecurityContext* accessor, const char* targetUrl) override;
    void offerLocalSecurityDialog(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t contentVersion,
        int32_t otherVersion) override;
    const LocalSecurityNotice& localSecurityNotice() const { return m_localSecurityNotice; }
    virtual int32_t showLocalSecurityNotice(const char* contentText, const char* otherText, bool otherIsLocal);
    bool reportsViolations() override;
    void traceViolation(const char* message, const char* firstUrl, const char* secondUrl) override;
    void loadPolicyFile(const char* url, SecurityContext* acting) override;
    // CorePlayerUrls.cpp.
    virtual void resolveUrl(const char* url, const SecurityContext* context, UrlResolution& out);
    [[noreturn]] void throwWorkerRestriction();

    // ---- Navigation (net/CorePlayerNavigation.cpp) -----------------------------

    // The allow-script-access settings and what content asks of the host page.
    using enum urlAccess::ScriptAccess;
    using enum urlAccess::ScriptingMode;
    static constexpr int32_t kHostPageKnown = 0;
    static constexpr int32_t kHostPageUnknown = 1;
    bool setAllowScriptAccess(int32_t mode);
    const char* allowScriptAccessName() const;
    bool hostAllowsScripting(const SecurityContext* context, int32_t mode);
    virtual const char* hostPageUrl();
    virtual const char* topPageUrl();
    int32_t hostPageSecurityContext(SecurityContext*& context, int32_t which);
    bool navigationAllowed(const char* url, const SecurityContext* context, bool userInitiated);
    std::string uniqueWindowName(const char* windowName);
    void resolveUrlPlain(const char* url, UrlResolution& out);
    // The player's own navigation (net/CorePlayerOpenUrl.cpp).
    bool navigateToUrl(const char* url, const char* target, const uint8_t* postData, int32_t postDataLength,
                       const char* headers);

    // ---- Opening requests and loads (net/CorePlayerOpenUrl.cpp, net/CorePlayerMovieLoads.cpp)

    NetworkLoader* openUrlRequest(URLRequest& request, int32_t flags, std::unique_ptr<UrlStreamSecurity>& security,
                                  uint64_t callerValue = 0);
    virtual NetworkLoader* loadMovieToTarget(const char* url, ScriptAtom target, URLRequest& request, int32_t flags,
                                             std::unique_ptr<UrlStreamSecurity>& security, uint64_t callerValue);
    NetworkLoader* loadFile(const UrlResolution& url, ScriptAtom target, URLRequest& request, int32_t flags,
                            std::unique_ptr<UrlStreamSecurity>& security, bool holdTarget, uint64_t callerValue);
    int32_t openUrlInNewLevel(const char* url, SecurityContext* context);
    PlayerMovie* findMovieByUrl(const char* url, const SecurityContext* context);
    ScriptPlayer* movieAtLevel(int32_t level) const;
    // The user agent of the player's loads.
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (iOS; U; en) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVYR/27.0";
    // The main movie into level 0 (net/CorePlayerMainMovie.cpp).
    NetworkLoader* loadMovie(const char* url, bool levelFlag, std::unique_ptr<UrlStreamSecurity>& security);
    // Null before the first main movie.
    const UrlResolution* mainUrl() const { return m_mainUrl.get(); }
    // The runtime maker's own hosts end so.
    static constexpr const char* kMakerDomainSuffix = ".kelvane.com";
    // The main movie is web content from one of the maker's hosts.
    bool isMainMovieFromMakerDomain() const;
    // A load's stream events, on the player's thread (net/CorePlayerStreamEvents.cpp).
    void onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length);
    virtual void streamWrite(NetworkLoader& loader, const uint8_t* bytes, int32_t length);
    virtual bool streamNewMovie(NetworkLoader& loader);
    void onStreamLength(NetworkLoader& loader, int32_t length);
    void onStreamComplete(NetworkLoader& loader);
    virtual void streamFinish(NetworkLoader& loader);
    void onStreamFailed(NetworkLoader& loader);
    // The administrator's "PreloadSwf" movies (net/CorePlayerPreload.cpp).
    void preloadMovies();

    // ---- The script time limit and the debugger (CorePlayerScriptTimer.cpp) ----

    int32_t effectiveScriptTimeoutMs();
    void setScriptTimeoutMs(int32_t milliseconds);
    void setScriptTimeoutUnclamped(int32_t milliseconds);
    // CorePlayerDebuggerSettings.cpp.
    void readDebuggerSettings(DebuggerSettings& out) const;
    void writeDebuggerSettings(const DebuggerSettings& settings);
    void setDebuggerHalted(bool halted);
    void beginModal();
    void endModal();

    // ---- Cameras (CorePlayerCameras.cpp) ----------------------------------------
    // The cameras the player's scripts obtained, over the devices of the
    // component factory's camera manager (none without one), made on first use.
    CameraInstanceManager& cameras();
    // Each camera once per tick: frames into the videos that show them.
    bool pumpCameras();
    void clearCameras();

    // ---- Microphones (CorePlayerMicrophones.cpp) --------------------------------
    // The microphones the player's scripts obtained, over the component
    // factory's devices (none without one), made on first use.
    MicrophoneInstanceManager& microphones();
    // Activity, unavailability and raw samples as events, once per tick.
    void tickMicrophones();
    void clearMicrophones();

    // ---- Sound (CorePlayerSound.cpp) -----------------------------------------
    // What the process's mixer asks of the player that started a channel.

    bool soundPaused() const override { return m_sound.paused; }
    bool soundMuted() const override { return m_sound.muted; }
    SoundXform globalSoundTransform() const override;
    int32_t soundClock() const override;
    void soundOutputActive(bool active) override { soundActive(active); }
    void channelCompleted(CSoundChannel* channel) override;
    void setGlobalSoundTransform(const SoundXform& xform);
    void sendSoundCompletions();
    void stopSounds();
    PlayerSoundState& sound() { return m_sound; }
    const PlayerSoundState& sound() const { return m_sound; }

    // ---- Members and their small operations (CorePlayer.cpp) -------------------

    RenderQuality& renderQuality() { return m_renderQuality; }
    const RenderQuality& renderQuality() const { return m_renderQuality; }
    double startTime() const { return m_startTime; }
    PlayerVersions& versions() { return m_versions; }
    const PlayerVersions& versions() const { return m_versions; }
    // Queues the main movie's URL (UTF-8) for the loader, which takes it
    // once. A new main movie has no full-screen source rectangle.
    void loadMovie(std::string url)
    {
        m_displaySettings.fullScreenSourceRect.setEmpty();
        m_loading.queuedMovieUrl = std::move(url);
    }
    // The query text older content may send about the player and its
    // device, made again from fresh values each time the older engine's
    // global is built; empty before that.
    const std::string& buildServerString();
    const std::string& serverString() const { return m_serverString; }
    // The runtime update check ran, or is not this player's (a worker's).
    bool updateCheckDone() const { return m_updateCheckDone; }
    void markUpdateCheckDone() { m_updateCheckDone = true; }
    bool timerFlag() const { return m_timerFlag; }
    void logMovieLine(const char* format);
    // Script asked, during an input or timer event, for the display to be
    // shown after it; the event's dispatch ends the request.
    bool updateAfterEventRequested() const { return m_updateAfterEventRequested; }
    void requestUpdateAfterEvent() { m_updateAfterEventRequested = true; }
    void clearUpdateAfterEvent() { m_updateAfterEventRequested = false; }
    void setAborting(bool on);

    PlatformGlobals* globals() const { return m_globals; }
    TVgc::GC* gc() const { return m_gc; }
    CorePlayer* rootPlayer() const { return m_rootPlayer; }
    bool isWorkerPlayer() const { return m_rootPlayer != this; }
    // Its owner (the runtime for the main player) sets and destroys it.
    PlayerVmCore* vmCore() const { return m_vmCore; }
    // A change of core closes the debugger session of the one before.
    void setVmCore(PlayerVmCore* core);
    // Debugger mode (CorePlayerDebuggerSession.cpp): the session over the
    // script core's debugger, opened before the first movie, which a movie
    // that grants debugging makes connect or listen; null without one.
    CorePlayerDebuggerLink* openDebuggerSession();
    CorePlayerDebuggerLink* debuggerSession() const { return m_debuggerLink.get(); }
    // The first factory also starts the player's telemetry when the
    // settings name a peer: its connection is one of the factory's sockets.
    void setComponentFactory(ComponentFactory* factory);
    // The player's telemetry session and its side of it; none while the
    // settings name no peer.
    Telemetry* telemetrySession() const { return m_telemetrySession.get(); }
    // A named truth of the player's state (".foreground", ".visible") to its
    // session, while one is connected.
    void reportTelemetryState(const char* name, bool value);
    PlayerTelemetry* playerTelemetry() const { return m_playerTelemetry.get(); }
    ComponentFactory* componentFactory() const { return m_componentFactory; }
    DragManager* dragManager();
    MouseCursorManager* mouseCursorManager();
    GameInput* gameInput();
    // The permission service of the player's platform, made with its
    // factory; the process's manager where the platform gives none.
    PermissionService& permissions();
    // The host that ExternalInterface talks to; borrowed, none on this
    // platform. The player's table of callbacks, made on first use.
    ExternalContainer* externalContainer() const { return m_externalContainer; }
    void setExternalContainer(ExternalContainer* container) { m_externalContainer = container; }
    ExternalInterfaceGlobalData& externalInterfaceData();
    // Makes the platform's reachability watch through the factory and
    // starts it, on the first call only.
    void startNetworkMonitor();
    NetworkDetector* networkDetector() const { return m_networkDetector; }
    // The watch's notice: inside the entry guard, the core's native
    // application hears of the change, then every observer.
    void onNetworkChanged();
    // Others that hear the network's changes (the streaming connections'
    // watch); any thread may add or remove one, never from its own notice.
    void addNetworkChangeObserver(NetworkChangeListener* observer);
    void removeNetworkChangeObserver(NetworkChangeListener* observer);
    // Made by the globals with the player; null on a platform without files.
    FileManager* fileManager() const { return m_fileManager.get(); }
    // The shared-object store's for local content.
    FileManager* fileManager2() const { return m_fileManager2.get(); }
    // Hands the job to the player's shared background work manager, made
    // and started on first use and again after it shut itself down.
    void submitBackgroundJob(BackgroundJob* job);
    // Null while the player has none.
    BackgroundWorkManager* sharedWorkManager() const { return m_sharedWorkManager; }
    // A manager that shuts down lets go of the player's reference to it.
    void forgetSharedWorkManager(BackgroundWorkManager* manager);

    bool capabilityBit0() const { return m_capabilityFlags & 1; }
    bool capabilityBit1() const { return m_capabilityFlags & 2; }
    bool capabilityBit2() const { return m_capabilityFlags & 4; }
    void setCapabilityBit0(bool on) { setCapabilityBit(1, on); }
    void setCapabilityBit1(bool on) { setCapabilityBit(2, on); }
    void setCapabilityBit2(bool on) { setCapabilityBit(4, on); }
    bool hasCapabilityFlags() const { return m_capabilityFlags != 0; }

    // Focus tracking (bit 0) is the platform's to switch on; while it is
    // on, a script that moves the focus successfully sets bit 1, so the
    // platform can tell that focus change from the user's.
    enum FocusFlag : uint8_t { kFocusTracking = 1, kFocusChangedByScript = 2 };
    uint8_t focusFlags() const { return m_focusFlags; }
    void setFocusFlags(uint8_t flags) { m_focusFlags = flags; }
    void noteScriptFocusChange()
    {
        if (m_focusFlags & kFocusTracking)
            m_focusFlags |= kFocusChangedByScript;
    }

    TVgc::TMutex& messageLock() { return m_messageLock; }
    uint32_t collectionCount() const { return m_collectionCount; }

    // Draws of display objects into bitmap data in progress, and the
    // offscreen renders of subtrees they run: each counted up on entering
    // and down on leaving, never below 0.
    void enterBitmapDraw(bool leave) { countEntry(m_bitmapDraws, leave); }
    int32_t bitmapDrawCount() const { return m_bitmapDraws; }
    void enterOffscreenRender(bool leave) { countEntry(m_offscreenRenders, leave); }
    int32_t offscreenRenderCount() const { return m_offscreenRenders; }

    void setRootMovie(RootMovieInfo* movie) { m_rootMovie = movie; }
    RootMovieInfo* rootMovie() const { return m_rootMovie; }
    int32_t swfVersion() const;
    int32_t currentSwfVersion() const;
    // The display list of the player's window (player/display).
    DisplayList* mainDisplayList() const { return m_mainDisplayList; }
    void setMainDisplayList(DisplayList* list) { m_mainDisplayList = list; }
    // CorePlayerSupport.cpp.
    ScriptPlayer* rootScriptMovie() const;
    // CorePlayerButtons.cpp.
    void setButtonState(SObject* button, int32_t state, bool force);
    PlayerMovieContext& movieContext() { return m_movieContext; }
    const PlayerMovieContext& movieContext() const { return m_movieContext; }
    void forgetMovieContext(const ScriptPlayer* movie);

    // ---- Coordinate maps (CorePlayerCoordinates.cpp) ------------------------------

    // Bit 0 of the maps' flags: the view's device pixels (in twips) instead
    // of the stage's twips.
    static constexpr uint32_t kToDevice = 1;
    void localToGlobal(const SObject* node, SPOINT& point, uint32_t flags) const;
    void localToGlobalFloat(const SObject* node, FloatPoint& point, uint32_t flags) const;
    void globalToLocal(const SObject* node, SPOINT& point, bool includeStage) const;
    void getObjectBounds(const SObject* node, SRECT& out, uint32_t flags) const;

    // ---- Display properties (CorePlayerProperties.cpp) -------------------------

    // The older engine's property numbers (DisplayProperty.h).
    using enum displayProperty::DisplayProperty;
    double getNumericProperty(SObject* node, int32_t index);
    void setPropertyByIndex(SObject* node, int32_t index, double value);
    bool setQualityByName(const char* name);

    // ---- Loaded movies and the movie session (legacy/CorePlayerLoadedMovies.cpp)

    void nameInstance(SObject* node);
    // The player's local shared objects; borrowed, set by their owner.
    void setSharedObjects(SharedObjectList* list) { m_sharedObjects = list; }
    SharedObjectList* sharedObjects() const { return m_sharedObjects; }
    // Made by its first user; owned.
    void setSettingsStore(std::unique_ptr<PlayerSettingsStore> store) { m_settingsStore = std::move(store); }
    PlayerSettingsStore* settingsStore() const { return m_settingsStore.get(); }
    // The signed-library cache, made by its first user; owned.
    void setLibraryCache(std::unique_ptr<PlayerLibraryCache> cache) { m_libraryCache = std::move(cache); }
    PlayerLibraryCache* libraryCache() const { return m_libraryCache.get(); }
    void flushSharedObjectsProtected();
    bool terminateIsolate();

    // ---- Movie records of loads (legacy/CorePlayerMovieFactories.cpp) ------------
    // Each is a collector object bound to the player, or null without the
    // level-0 movie whose tag host it shares.

    ScriptPlayer* newVariablesMovie(ScriptAtom target);
    ScriptPlayer* newSoundMovie(int32_t level);
    ScriptPlayer* soundMovies() const { return m_soundMovies; }
    // The sound movie of the level; null when none lives.
    ScriptPlayer* soundMovieAtLevel(int32_t level) const;
    // Takes the movie off the list of sound movies; its sounds are the
    // caller's to stop first.
    void releaseSoundMovie(ScriptPlayer* movie);
    ScriptPlayer* newDebugInfoLoader(ScriptPlayer* describedMovie);
    ScriptPlayer* newStreamLoader(StreamDownloadSource* source);
    // Mode 0 keeps binary data, 1 text.
    ScriptPlayer* newDataLoader(uint8_t mode);
    ScriptPlayer* newPolicyFileLoader();
    ScriptPlayer* levelMovie(DisplayList* list, int32_t level, bool keepExisting, bool force);
    ScriptPlayer* newMovieForClip(ScriptThread* clip);

    // ---- Older-engine hooks (legacy/CorePlayerLegacyHooks.cpp) ------------------
    // The current context's classes by clip symbol; made on the first
    // registration, null without a current context.
    ScriptObject* registeredClasses(bool create = false);
    // Replaces the class of the symbol (null removes it) and tags the class
    // with the symbol's name; false without a current context.
    bool registerClass(const char* symbol, ScriptObject* classObject);
    ScriptObject* registeredClass(const char* symbol);
    // The "arguments" array of a call whose count arguments lie on the
    // value stack, the first on top: "callee" (undefined without one),
    // "caller" (null without one), then the arguments in order.
    ScriptAtom makeArguments(ScriptObject* callee, ScriptObject* caller, int32_t count);
    // Calls "broadcastMessage" on the object with the message and the
    // arguments; an object argument the running code may not reach goes as
    // null unless the caller is trusted. True when the call answered true.
    bool broadcastMessage(ScriptObject* object, const char* message, const ScriptAtom* arguments, int32_t count,
                          bool trusted);
    // The method broadcast to the listeners of the class (a dotted name
    // walks from the global) in every domain's global, each in its own
    // domain; restricted, only the domains whose registered display list
    // is this one take part (with a null list, those with none registered).
    // True when any broadcast answered true.
    bool broadcastToClass(const char* className, const char* method, const ScriptAtom* arguments, int32_t count,
                          bool restricted, DisplayList* list);
    // Shows or hides the cursor for the older engine; answers whether it
    // was visible before.
    bool setMouseVisible(bool show);

    // ---- Older-engine target paths (legacy/CorePlayerTargetPaths.cpp) -----------
    // Flags of resolveTargetPath: a colon is an ordinary character; no
    // variable is looked up.
    static constexpr uint32_t kPathColonIsOrdinary = 1;
    static constexpr uint32_t kPathNoVariables = 2;
    // Request flag of normalizeLoadTarget: the target is a clip, not a level.
    static constexpr uint32_t kLoadTargetIsClip = 0x40;
    // The object or clip object the path names from the base; null for none
    // or one the running code may not reach.
    ScriptObject* resolveTargetPath(ScriptObject* base, const char* path, uint32_t flags);
    // The live timeline the path names from the start (null: the root
    // limit), walked with resolveTargetPath's flags; null for none.
    ScriptThread* findTarget(SObject* start, const char* path, uint32_t flags = 0);
    // The node's target path in slash ('/') or dot ('.') syntax, built anew.
    std::string targetPathOf(SObject* node, char separator);
    // The root of the level-0 movie, below which walks up stop; null without one.
    SObject* rootLimit() const;
    // Where the variable's name starts in a variable path (0: no clip part).
    size_t splitPathVariable(const char* path);
    // "_level0/c/a/b:x" for the variable path "a.b.x" seen from the clip c.
    std::string canonicalVariablePath(ScriptThread* clip, const char* path);
    // "_level0/c:x" for the variable x of the clip c; the name is not split.
    std::string canonicalVariablePathText(ScriptThread* clip, const char* name);
    // The absolute slash path of a load target, or "_level0"; none when a
    // relative target names no display object. Levels clear the clip flag.
    std::optional<std::string> normalizeLoadTarget(const std::string& target, SObject* base, uint32_t& requestFlags);

    // ---- Older-engine path variables (legacy/CorePlayerPathVariables.cpp) -------
    // Sixteen scope objects and the null that ends them.
    static constexpr int32_t kScopeChainSize = 17;
    // The objects a clip's code looks variables up in, in order, ending
    // with null; their count.
    int32_t scopeChain(ScriptThread* clip, ScriptObject* (&out)[kScopeChainSize]);
    // A variable path ("a/b:x", "a.b.x" or a plain name) read along the
    // clip's scope chain; outside the legacy rules a slash path alone names
    // a clip, which is the value. thisOut receives the object the variable
    // was read on. lookupFlags are LegacyCalls::getVariable's.
    bool getPathVariable(ScriptThread* clip, ScriptAtom name, ScriptAtom& out, ScriptObject** thisOut = nullptr,
                         uint32_t lookupFlags = 0);
    // The found value's text; none when the path names no variable.
    std::optional<std::string> getPathVariableText(ScriptThread* clip, const char* path);
    // Set on the first scope object that holds the variable or inherits a
    // setter for it, else made on the first one the path reaches; false
    // when none took it.
    bool setPathVariable(ScriptThread* clip, ScriptAtom name, ScriptAtom value);
    // The value becomes a string of the clip's movie's version.
    bool setPathVariableText(ScriptThread* clip, const char* path, const char* text);

    // ---- Older-engine clip properties (legacy/CorePlayerClipProperties.cpp) -------
    // A clip's property by index (0 "_x" to 21 "_ymouse") as its code reads
    // it: numbers, the visibility as a boolean, and the texts of the target
    // path, name, drop target, URL and quality. False past the last index
    // and for a clip without a movie or display object.
    bool getPropertyByIndex(ScriptThread& clip, int32_t index, ScriptAtom& out);
    // The older engine's write of a clip's property by index: the quality by
    // its text, nothing for the read-only texts, a number for the others,
    // where objects and NaN change nothing. A clip of a trusted domain is
    // changed by its own sandbox alone. False for the name and
    // focus-rectangle properties, which this write does not cover.
    bool setClipProperty(ScriptThread& clip, int32_t index, ScriptAtom value);
    // What the network-idle step polls once a tick; any thread may register.
    NetworkHandlerList& networkHandlers() { return m_networkHandlers; }
    // Made on first use (net/CorePlayerNetContext.cpp).
    NetContext& netContext();

    // ---- Timelines, display lists and queued actions (CorePlayerTimelines.cpp) --

    // Every timeline, for the frame loop's walks (the main movie's first);
    // those that play streaming sound, those the URL loads register, and
    // those whose Unload handlers must run before their nodes go.
    NewScriptThreadList& timelines() { return m_timelines; }
    ScriptThreadList& loadTimelines() { return m_loadTimelines; }
    ScriptThreadList& streamSoundTimelines() { return m_streamSoundTimelines; }
    ScriptThreadList& unloadingTimelines() { return m_unloadingTimelines; }
    void registerTimeline(ScriptThread* thread);
    void forgetTimeline(ScriptThread* thread);
    // Every display list of the player, the newest first (CorePlayerDisplayLists.cpp).
    DisplayListManager& displayLists() { return m_displayLists; }
    PlayerDisplayState& display() { return m_display; }
    const PlayerDisplayState& display() const { return m_display; }
    void removeDisplayList(DisplayList* list);
    void setDisplayListValue(uint32_t color);
    void setDisplayListRefresh(bool on);
    void movieUnloaded(PlayerMovie* movie);
    PlayerActionLists& actionLists() { return m_actionLists; }
    const PlayerActionLists& actionLists() const { return m_actionLists; }
    // The number of script movies' roots.
    int32_t nextRootNumber() { return ++m_rootCount; }

    // ---- Name tables (PlayerNames.h) -------------------------------------------

    PlayerNames& names() { return m_names; }
    const PlayerNames& names() const { return m_names; }
    StringRep16* emptyString() const { return m_names.emptyString(); }
    ScriptAtom internAtom(const char* text) { return m_names.internAtom(text); }
    ScriptAtom indexName(int32_t n) { return m_names.indexName(n); }
    // The older engine's state of this player, made on first use (legacy/LegacyPlayerState.cpp).
    LegacyPlayerState& legacy();
    // What text fields bound to variables read and write through: a load
    // targets' stand-in's when one is lent, else the engine's own (null
    // when not asked to make the engine and it was never made).
    LegacyVariables* legacyVariables(bool create = true);
    // The frame's step: fields whose variable changed show its value.
    void applyTextFieldChanges();

protected:
    // The player's way on without the GPU.
    virtual void gpuFailureFallback() {}

private:
    // Hooks of the player around its collector's sweeps (CorePlayerCollectorHooks.h).
    class CollectorHooks;
    // A removed script's buffer kept until the teardown (CorePlayerSupport.cpp).
    struct DeadScriptElt;

    // Construction, the collector's hook and teardown.
    void constructGuardedSteps();
    // The settings' peer, the session over a connection to it and the
    // player's side of it; gone in the reverse order, the player's side
    // first; and the tick's turn of both.
    void startTelemetry();
    void stopTelemetry();
    void tickTelemetry();
    void createActionLists();
    void beforeSweep();
    void freeDeadScripts();
    void deleteDeferredActions();
    void letGoAfterDebugger(DebuggerGate& gate, int32_t reply);
    void releaseRegisteredTimelines();
    void deleteQueuedMessages();
    void drainMessages(int32_t budgetMs);
    // The platform events the player answers itself, and the frame timer.
    void broadcastPlatformEvent(int32_t type);
    void restartFrameTimer(int32_t intervalMs);
    double movieFrameRate() const;
    void setCapabilityBit(uint32_t bit, bool on) { m_capabilityFlags = on ? m_capabilityFlags | bit : m_capabilityFlags & ~bit; }
    static void countEntry(int32_t& count, bool leave) { count = leave ? std::max(count - 1, 0) : count + 1; }
    // The tick's steps and the sound it is paced by.
    void runTick(bool pacing);
    bool beginFrameTick();
    bool networkIdle(bool pacing);
    void advanceFrame();
    // The frame's last step: the loaders of clips whose loads completed
    // hear "onLoadInit", the clip's first frame having run.
    void sendLoadInits();
    void updateProfile();
    bool tickSound(int32_t now);
    ScriptThread* findSyncTimeline();
    void runStreamPassedTags();
    int32_t soundPacedFrames(ScriptThread& timeline);
    std::vector<CSoundChannel*> takeCompletedChannels();
    void suspendSound();
    void resumeSound();
    // The request queue's run (net/CorePlayerUrlRun.cpp).
    void runUrlRequest(URLRequest* request, bool discard);
    void authorizeQueuedLoad(URLRequest* request, SecurityContext* context, const UrlResolution& url);

    PlatformGlobals* m_globals;
    TVgc::GC* m_gc;
    CorePlayer* m_rootPlayer;
    PlayerVmCore* m_vmCore = nullptr;
    std::unique_ptr<CorePlayerDebuggerLink> m_debuggerLink;
    ComponentFactory* m_componentFactory = nullptr;
    DragManager* m_dragManager = nullptr;
    MouseCursorManager* m_mouseCursorManager = nullptr;
    GameInput* m_gameInput = nullptr;
    std::unique_ptr<PermissionService> m_permissions;
    std::unique_ptr<CameraInstanceManager> m_cameras;
    std::unique_ptr<MicrophoneInstanceManager> m_microphones;
    ExternalContainer* m_externalContainer = nullptr;
    std::unique_ptr<ExternalInterfaceGlobalData> m_externalInterface;
    NetworkDetector* m_networkDetector = nullptr;
    bool m_networkMonitorStarted = false;
    std::mutex m_networkObserversLock;
    std::vector<NetworkChangeListener*> m_networkObservers;
    std::unique_ptr<FileManager> m_fileManager;
    std::unique_ptr<FileManager> m_fileManager2;
    // A task of the player's: the task list deletes it.
    BackgroundWorkManager* m_sharedWorkManager = nullptr;
    std::unique_ptr<PolicyFileManager> m_policyFiles;
    // Made in this order and gone in the reverse one.
    std::unique_ptr<SocketTransport> m_telemetryTransport;
    std::unique_ptr<Telemetry> m_telemetrySession;
    std::unique_ptr<PlayerTelemetry> m_playerTelemetry;
    std::unique_ptr<FileReferenceManager> m_fileReferences;
    std::unique_ptr<LocalConnectionManager> m_localConnections[2];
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
    uint8_t m_focusFlags = 0;
    uint32_t m_collectionCount = 0;
    int32_t m_bitmapDraws = 0;
    int32_t m_offscreenRenders = 0;
    bool m_updateAfterEventRequested = false;
    bool m_updateCheckDone = false;
    bool m_timerFlag = false;
    std::string m_serverString;
    ScriptTimeoutLimit m_scriptTimeoutLimit;

    // Lifecycle and asynchronous service.
    PlayerLifeState m_life;
    bool m_backgroundWork = false;
    bool m_cursorHidden = false;
    // Outside the player's own bytes: the collector reads those, a root,
    // without the message lock, while other threads post under it.
    const std::unique_ptr<MessageQueue> m_messages = std::make_unique<MessageQueue>();
    MovieHost* m_movieHost = nullptr;
    PlayerMovie* m_movies = nullptr;
    PlayerMovie* m_moviesToDelete = nullptr;
    ArrayList m_eventListeners;
    PlayerRegistries m_registries;
    BitmapCache m_bitmapCache;
    ShaderService m_shaderService;
    PlayerGpuState m_gpu;
    NewScriptThreadList m_timelines;
    ScriptThreadList m_loadTimelines;
    ScriptThreadList m_streamSoundTimelines;
    ScriptThreadList m_unloadingTimelines;
    DisplayListManager m_displayLists;
    PlayerDisplayState m_display;
    PlayerSecurityState m_security;
    PlayerActionLists m_actionLists;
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

    std::unique_ptr<LegacyPlayerState> m_legacy;
    // Collector pointers kept in this scanned object.
    PlayerNames m_names{*this};
};

} // namespace coreplayer
