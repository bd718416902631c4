#pragma once

// The shell's player, a main player of the core: the core's way to the
// platform and the platform's way into the player. Its platform operations
// run on the main run loop: the wake-up for queued messages is that loop's
// one pending wake-up. The stage view's display link ticks it. It owns the
// stage's OpenGL ES contexts and turns the stage view's input into calls on
// the player's View inside the entry guard.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/eagl/EaglContext.h"
#include "host/runloop/RunLoop.h"
#include "platform/ios/player/CTPlayerTimerGlue.h"
#include "platform/ios/player/DeviceFontCache.h"
#include "platform/ios/player/PlayerStageView.h"
#include "platform/ios/player/ServiceASyncOnMainThread.h"
#include "platform/ios/stage/StageInputSink.h"
#include "platform/ios/stage/StageKeySink.h"
#include "player/core/player/CorePlayer.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {
class FocusMoves;
class EngineLoadTargets;
class PlayerLoaderHost;
class PointerRoutes;
class TextEditController;
class View;
struct GestureEventData;
struct TouchEventData;
}

namespace host {
class RunLoop;
}

namespace vyr {

class CTAppDescriptor;
class CTGlobals;

class CTPlayer : public coreplayer::CorePlayer, public StageInputSink, public StageKeySink {
public:
    static constexpr int32_t kOtherPlayerBudgetMs = ServiceASyncOnMainThread::kBudgetMs;

    // Which OpenGL ES context the player made: 1 (version 1.1, or none), 3
    // (version 2), 4 (version 3, or version 2 where a version-3 context
    // was asked for and refused).
    static constexpr int32_t kGlApiEs1 = 1;
    static constexpr int32_t kGlApiEs2 = 3;
    static constexpr int32_t kGlApiEs3 = 4;

    // The touch input modes.
    static constexpr int32_t kTouchPointInput = 1;
    static constexpr int32_t kGestureInput = 2;
    // The kinds of the stage view's mouse events.
    static constexpr int32_t kMousePress = kMouseDown;
    static constexpr int32_t kMouseRelease = kMouseUp;
    static constexpr int32_t kMouseDrag = kMouseMove;

    // The core's load of a URL into level 0, until the player loads its
    // content itself; the main movie it makes is the main display list's
    // root movie.
    class MovieLoader {
    public:
        virtual bool loadMovie(const char* url) = 0;
        virtual void closeMovie() = 0;

    protected:
        ~MovieLoader() = default;
    };

    // The player starts with gestures as its touch input, the contexts of
    // the rendering engine type, the device's uncompiled-script alert and
    // its own loader host, so that its loads reach the network.
    CTPlayer(CTGlobals* globals, TVgc::GC* gc);
    ~CTPlayer() override;

    // The shutdown: its timers killed for good, then the core's teardown,
    // inside the guard.
    void teardown() override;
    void setRuntime(coreplayer::VyrRuntime* runtime) override { m_runtime = runtime; }
    coreplayer::VyrRuntime* runtime() const { return m_runtime; }

    // The stage view asks for its player: it is remembered (not owned) and
    // the player's View made for the main display list.
    void attachStageView(PlayerStageView* stageView);
    // The stage view goes: the player forgets it, and its View goes back to
    // the client that needs no window.
    void detachStageView();
    PlayerStageView* stageView() const { return m_stageView; }
    // Null until a stage view is attached.
    coreplayer::View* view() const { return m_view.get(); }
    // The stage view's bounds in device pixels, width in the low 32 bits and
    // height in the high ones; 0 without a stage view.
    uint64_t viewPixelSize() const override;

    // The loader outlives its use; null stops loading.
    void setMovieLoader(MovieLoader* loader) { m_movieLoader = loader; }
    // The main movie for the URL, the stage view's content size from its
    // frame, and the network timer (a running one replaced). False when the
    // entry guard refused, or no loader loaded it.
    bool loadMovie(const char* url);
    // The core's queueing of the main movie's URL for the launch.
    using CorePlayer::loadMovie;
    // Both timers stop and the main movie closes.
    void unloadMovie();

    // Every firing of the stage view's display link or timer: one tick
    // through the timer glue once the movie plays, else nothing.
    void onDisplayLinkTick();
    // Told at each display-link firing before the tick (the stage view's
    // scripted input); null tells nobody.
    void setBeforeTick(host::RunLoop::Callback callback, void* context)
    {
        m_beforeTick = callback;
        m_beforeTickContext = context;
    }
    // The main display list changed: the player's view shows the new one.
    void mainDisplayListChanged();
    // Once per player, from the first tick that has a stage view.
    void sendDidLoadOnce();
    CTPlayerTimerGlue* timerGlue() const { return m_timerGlue.get(); }

    // The stage view's input, in stage pixels truncated to whole ones. The
    // mouse goes in only while mouse emulation is on: kind 0 a press (a
    // forced move there first), 1 a release, 2 a drag. Touches go in only in
    // touch-point mode and gestures in gesture mode; otherwise they are
    // dropped before the guard. A gesture's later events keep the target of
    // its first (phases other than begin and all).
    void postDoubleClick(double x, double y) override;
    void postMouseEvent(int32_t kind, double x, double y) override;
    void postTouchEvent(coreplayer::TouchEventData& data) override;
    void postGestureEvent(coreplayer::GestureEventData& data) override;
    // The stage view's keys reach the view inside the guard; the view keeps
    // each as the player's key state.
    void postKeyDown(ZephylKey& key) override;
    void postKeyUp(ZephylKey& key) override;
    void postKeyPress(ZephylKey& key) override;

    int32_t glApiKind() const { return m_glApiKind; }
    host::EaglContext* glContext() const { return m_glContext.get(); }
    const std::shared_ptr<host::EaglContext>& glContextHandle() const { return m_glContext; }
    host::EaglContext* sharedGlContext() const { return m_sharedGlContext.get(); }
    bool waitingForDebugger() const { return m_waitingForDebugger; }
    void setWaitingForDebugger(bool waiting) { m_waitingForDebugger = waiting; }
    uint64_t launchTime() const { return m_launchTime; }
    void setLaunchTime(uint64_t time) { m_launchTime = time; }
    TVgc::TMutex& fontLock() { return m_fontLock; }
    // The main movie's variables as name=value pairs; none until the stage
    // view sets them.
    const std::optional<std::string>& movieParameters() const { return m_movieParameters; }
    void setMovieParameters(std::optional<std::string> parameters) { m_movieParameters = std::move(parameters); }

    void requestAsyncService() override;
    // The stage view's display link paces the player from the view's making
    // whatever the core asks: starting answers true, stopping does nothing.
    bool startFrameTimer(int32_t, int32_t) override { return true; }
    using CorePlayer::startFrameTimer;
    void stopFrameTimer() override {}
    void reportIdleTimer(int32_t state) override;
    void logLine(const char* text) override;
    // Into the category's file in the documents folder's Logs folder.
    void appendCategoryLog(int32_t category, const char* text) override;
    bool quitRequested() const { return m_quitRequested; }
    void showAlert(const char* title, const char* message) override;
    // Touch points and gestures, which the globals learn too.
    int32_t supportedInputModes() override;
    // 11 on a pad, 5 on a phone.
    int32_t maxTouchPoints() override;
    // Escape.
    bool keyLeavesFullScreen(const coreplayer::ZephylKey& key) override;
    // Touch screens show no pointer.
    bool supportsCursor() override { return false; }
    const char* initialWindowSetting(const char* name) override;
    bool canRunInBackground() override;
    // The application controller sets it on becoming active and clears it
    // when the application will resign; set from the start.
    bool backgroundTicks() override { return m_applicationActive; }
    void setApplicationActive(bool active) { m_applicationActive = active; }
    // The application's activation as the platform asks for it: the flag
    // is kept, then the player is activated or deactivated.
    void requestActive(bool active);
    bool activeRequest() const { return m_activeRequest; }
    CorePlayer* platformPlayer() override { return this; }
    // The root view's size in points. A size that exchanges the last one's
    // sides is a quarter turn of the root view: the main display list's
    // view, and its window, turn with it. Any other size is the layout's
    // and leaves the window the size the program gave it.
    void setViewSize(int32_t width, int32_t height) override;
    void registerForNotifications() override;
    // The directory dialog and the wait for the open dialog's answer are not
    // shown here; both answer 1 and leave their out arguments alone.
    int32_t directoryDialog(const char*, const char*, const char**) override { return 1; }
    int32_t waitForOpenAnswer() override { return 1; }
    // Listens on the loopback address only; the wait and its failures are
    // told through the shell's alerts and log.
    int acceptDebuggerConnection(const char* host, int32_t port) override;
    // The descriptor's debug port, listened on only in its debug mode.
    bool readIncomingDebugSettings(coreplayer::DebuggerSettings& settings) override;
    static bool readIncomingDebugSettings(CTAppDescriptor& descriptor, coreplayer::DebuggerSettings& settings);

    struct ViewSize {
        int32_t width = 0;
        int32_t height = 0;
    };
    ViewSize viewSize() const { return m_viewSize; }

    // The budget of a wake-up's service pass: the frame interval divided by
    // 0.33 once the movie started (unlike the tick, which multiplies).
    int32_t wakeBudgetMs() const;
    // Firings of the stage view's clock, ticks or not.
    uint64_t displayLinkTicks() const { return m_displayLinkTicks; }

    // ---- Platform operations (CTPlayerPlatform.cpp) ------------------------------

    // "VXCommand:" (case ignored, after blanks) and a word: "quit" marks the
    // host's quit request and answers false, the player's own quit path doing
    // the rest; "allowscale" and "showmenu" set the main display list's scale
    // mode and context menu; "exec" is never carried out. Any other word
    // counts as handled, a command without the prefix does not.
    bool handleVXCommand(const char* command, const char* arguments) override;
    // A mode shares a bit with the supported ones, or is 0.
    bool setInputMode(int32_t mode) override;
    // The request's variables follow a "?" unless the URL already ends with
    // them; the text (see BrowserUrl) goes to the system's URL opener.
    bool openUrlInBrowser(const char* url, const char* data, const char* target) override;
    // The phone's text of a message id is the id's name.
    const char* localizedText(int32_t id) override;
    bool supportsApplicationExit() override { return false; }
    bool supportsWindows() override { return false; }
    // The stage view's for the main display list; a later window's list
    // gets a view of its own, made the first time it is asked for, which
    // shows the list on no surface: the device has one window.
    coreplayer::View* windowView(coreplayer::DisplayList* list) override;
    void forgetWindowView(coreplayer::DisplayList* list) override;
    bool supportsAutoExit() override { return false; }
    bool supportsDefaultApplication() override { return false; }
    bool supportsStartAtLogin() override { return false; }
    bool supportsFileCreator() override { return true; }
    bool supportsBrowseDialogs() override { return false; }
    // Only for content the application allows to be of SWF 15 or later.
    bool supportsEncryptedLocalStore() override;
    bool allowsFullScreenMouseLock() override { return true; }
    // The device shows a keyboard on its screen and has none of its own.
    int32_t physicalKeyboardType() override { return 0; }
    bool hasVirtualKeyboard() override { return true; }
    // The idle timer runs unless the idle mode keeps the device awake.
    void applyIdleMode() override;
    // "."; the requester's root URL stays the base of relative URLs.
    void initBaseUrl() override;
    // Zoom, pan, rotate, two-finger tap and swipe, made once while gestures
    // are supported.
    void fillSupportedGestures() override;
    // "alert", "sound" and "badge"; a registration asks the user for their
    // types (4, 2 and 1), and a style outside them registers nothing.
    std::vector<std::string> supportedNotificationStyles() override;
    void subscribeRemoteNotifications(const std::vector<std::string>* styles) override;
    void unsubscribeRemoteNotifications() override;
    // The application's delegate dispatches it.
    void dispatchInitialInvokeEvent() override;
    // Clearing it ends the application's running background task.
    void setExecuteInBackground(bool on) override;
    // The periodic lines too, not only the session's last.
    void writeMetrics(int32_t reason) override;
    // A second context in the main context's share group for the calling
    // thread, with a framebuffer of its own bound: ES 2 for the GPU engine,
    // ES 3 (else ES 2) for the direct one, none for software. 1 when the
    // context is current and its framebuffer complete, else 0.
    int32_t createSharedGlContext() override;
    void releaseGlContext() override;
    // An upload worker's context: a new one of the same API choice in the
    // main context's share group, current on the calling thread until it
    // is released (its uploads finished first).
    bool makeBackgroundGpuContextCurrent() override;
    void releaseBackgroundGpuContext() override;
    // The GL device of the 3D API over a plane of the view's GL display
    // context, for the render modes "auto", "opengl" and "opengles2"; none
    // for a view drawn in software, and try again while there is no view.
    coreplayer::Context3DDevice* createContext3DDevice(coreplayer::View* view, int32_t renderMode, int32_t profile,
                                                       bool& tryAgain, int32_t layerIndex) override;
    // The most recent SWF version the application allows; 0 before the
    // runtime started the player.
    int32_t swfVersionLimit() const;
    int32_t deviceClass() override;
    // Without a stage view, false.
    bool describeStageSurface(coreplayer::GLDrawableConfig& config) override;
    void stageContentRect(StageRect& out) override;
    void appendUsageReportQuery(coreplayer::ZephylString& query) override;
    bool pingbackEnabled() override;

    // The device-font cache of the text engine's device fonts: the four
    // fonts used last, each with a data pointer of the caller's.
    DeviceFontCache& fontCache() { return m_fontCache; }

private:
    static void onWake(void* self);
    void createGLContext();
    bool bindSharedFramebuffer(const host::GlApi& gl);
    // A context in the main one's share group of the engine's API; null for
    // the software engine or when none can be made.
    std::shared_ptr<host::EaglContext> makeSharedContext() const;
    // The stage view's content size from the main movie's frame.
    void sizeStageViewToMovie();
    void postMouseEventEntered(int32_t kind, int32_t x, int32_t y);
    // The view's pointer routes and text editing follow its display list.
    void routeViewInput();
    // The debugger connection's own alerts, which only let the user go on.
    static void showDebuggerAlert(const char* title, const char* message);

    host::RunLoop& m_loop;
    ServiceASyncOnMainThread m_asyncService;
    bool m_waitingForDebugger = false;
    std::unique_ptr<CTPlayerTimerGlue> m_timerGlue;
    PlayerStageView* m_stageView = nullptr;
    // What the view's pointer and keys reach in its display list's
    // hierarchy and text fields; they outlive the view.
    std::unique_ptr<coreplayer::PointerRoutes> m_pointerRoutes;
    std::unique_ptr<coreplayer::TextEditController> m_textEditing;
    std::unique_ptr<coreplayer::FocusMoves> m_focusMoves;
    std::unique_ptr<coreplayer::View> m_view;
    // The views of later windows' display lists.
    std::map<coreplayer::DisplayList*, std::unique_ptr<coreplayer::View>> m_windowViews;
    TVgc::TMutex m_fontLock;
    std::optional<std::string> m_movieParameters;
    bool m_didLoadSent = false;
    int32_t m_glApiKind = kGlApiEs1;
    std::shared_ptr<host::EaglContext> m_glContext;
    std::shared_ptr<host::EaglContext> m_sharedGlContext;
    bool m_activeRequest = false;
    uint64_t m_launchTime = 0;
    coreplayer::VyrRuntime* m_runtime = nullptr;
    MovieLoader* m_movieLoader = nullptr;
    // What the core's loads ask of the player: the platform's streams and
    // the player's movie records.
    std::unique_ptr<coreplayer::PlayerLoaderHost> m_loaderHost;
    // The older engine as the queue and the loads reach it.
    std::unique_ptr<coreplayer::EngineLoadTargets> m_legacyTargets;
    uint64_t m_displayLinkTicks = 0;
    host::RunLoop::Callback m_beforeTick = nullptr;
    void* m_beforeTickContext = nullptr;
    bool m_quitRequested = false;
    bool m_applicationActive = true;
    ViewSize m_viewSize;
    DeviceFontCache m_fontCache;
    std::map<std::string, std::string> m_descriptorTexts;
};

} // namespace vyr
