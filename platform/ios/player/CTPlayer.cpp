/*
 * Ties the core player to the device: GL contexts, the stage view, input, timers, asynchronous
 * work and the debugger's connection. The constructor builds the parts; attachStageView makes the
 * main view, and loadMovie loads a movie, sizes the stage and starts the network timer. Display
 * link ticks then drive play once the movie has started, while posted input enters through
 * PlayerEntryGuard and ends in the main view. Asynchronous work is asked for through
 * requestAsyncService and, where the loop is woken, done in onWake. Teardown stops the timers and
 * lets go of the window views before the base class is torn down.
 */
#include "platform/ios/player/CTPlayer.h"

#include <string>

#include "api/display/DisplayPointerRoutes.h"
#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/Application.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/DebuggerListener.h"
#include "platform/ios/LogFiles.h"
#include "platform/ios/player/AsyncMessagePump.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/core/legacy/EngineLoadTargets.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTPlayerGraphics.h"
#include "platform/ios/player/UncompiledScriptAlert.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/FieldTextEditing.h"
#include "player/view/DisplayFocusMoves.h"
#include "player/view/View.h"
#include "player/view/Window.h"

namespace vyr {

namespace {

constexpr double kWakeBudgetDivisor = 0.33;

// Either of the two modes is enough. Without a bundle the answer is no.
bool bundleAllowsBackground()
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return false;
    for (const std::string& mode : bundle->settingsList("UIBackgroundModes")) {
        if (mode == "audio" || mode == "location")
            return true;
    }
    return false;
}

} // namespace

CTPlayer::CTPlayer(CTGlobals* globals, TVgc::GC* gc)
    : CorePlayer(globals, gc, nullptr)
    , m_loop(host::RunLoop::main())
    , m_asyncService(this, m_loop)
{
    // The loop keeps a bare pointer to this player, so the destructor has to take the handler away
    // again.
    m_loop.setWakeHandler(&CTPlayer::onWake, this);
    setComponentFactory(new CTComponentFactory());
    initBaseUrl();
    renderQuality().quality = CTPlayerConfiguration::displayQuality();
    m_timerGlue = std::make_unique<CTPlayerTimerGlue>(*this, m_loop);
    createGLContext();
    setInputMode(kGestureInput);
    setUncompiledCodeHandler(&showUncompiledScriptAlert);
    m_loaderHost = std::make_unique<CTLoaderHost>(*this);
    // The loading state gets bare pointers to this and to the legacy targets below; the player
    // owns both objects and clears the pointers in its destructor.
    loading().loaderHost = m_loaderHost.get();
    m_legacyTargets = std::make_unique<coreplayer::EngineLoadTargets>(*this);
    loading().legacyTargets = m_legacyTargets.get();
    installPolicyFiles();
}

CTPlayer::~CTPlayer()
{
    // The owner may have torn the player down already; the flag keeps that from happening twice.
    if (!life().tearingDown)
        teardown();
    // The members owning these two objects are destroyed before the base class's destructor runs,
    // so the base must not be left pointing at them.
    loading().loaderHost = nullptr;
    loading().legacyTargets = nullptr;
    m_asyncService.setPlayer(nullptr);
    // A wake-up after this point would otherwise call onWake with a destroyed player.
    m_loop.setWakeHandler(nullptr, nullptr);
}

// Picks the context by the configured engine: ES 2 for the GPU engine, ES 3 with ES 2 as the
// second choice for the direct one, none for the rest. What it settles on, GPU or software, shows
// in whether m_glContext is set, which the background contexts check later.
void CTPlayer::createGLContext()
{
    using Api = host::EaglContext::Api;
    CTPlayerGraphics& graphics = CTPlayerGraphics::current();
    int32_t kind = kGlApiEs1;
    switch (graphics.renderingEngineType()) {
    case CTPlayerConfiguration::kEngineGpu:
        m_glContext = graphics.makeContext(*this, Api::kGles2, nullptr);
        kind = kGlApiEs2;
        break;
    case CTPlayerConfiguration::kEngineDirect:
        m_glContext = graphics.makeContext(*this, Api::kGles3, nullptr);
        if (!m_glContext)
            m_glContext = graphics.makeContext(*this, Api::kGles2, nullptr);
        kind = kGlApiEs3;
        break;
    default:
        break;
    }
    host::GraphicsError error;
    // GPU rendering is switched on only once a context exists and has become current; failing
    // either, control falls through to software drawing.
    if (m_glContext && host::EaglContext::setCurrent(m_glContext.get(), &error)) {
        m_glApiKind = kind;
        setRenderMode(kRenderGpu);
        return;
    }
    // The player draws in software, whose frames the stage view paints
    // straight into the window: it needs no GL context, nor GL loaded.
    m_glContext.reset();
    m_glApiKind = kGlApiEs1;
}

// Follows the same choice of engine as createGLContext, but passes the player's context along as
// the one to share with, so that textures uploaded in one can be used in the other. Null means
// that no context could be made or that the engine draws in software.
std::shared_ptr<host::EaglContext> CTPlayer::makeSharedContext() const
{
    using Api = host::EaglContext::Api;
    CTPlayerGraphics& graphics = CTPlayerGraphics::current();
    switch (graphics.renderingEngineType()) {
    case CTPlayerConfiguration::kEngineGpu:
        return graphics.makeContext(*this, Api::kGles2, m_glContext.get());
    case CTPlayerConfiguration::kEngineDirect:
        if (auto context = graphics.makeContext(*this, Api::kGles3, m_glContext.get()))
            return context;
        return graphics.makeContext(*this, Api::kGles2, m_glContext.get());
    default:
        return nullptr;
    }
}

// Returns 1 only when the context was made, is current on the calling thread and has a complete
// framebuffer bound. A current context belongs to one thread, so this must be called on the thread
// that will draw.
int32_t CTPlayer::createSharedGlContext()
{
    std::shared_ptr<host::EaglContext> context = makeSharedContext();
    if (!context)
        return 0;
    m_sharedGlContext = std::move(context);
    host::GraphicsError error;
    if (!host::EaglContext::setCurrent(m_sharedGlContext.get(), &error)) {
        logLine(("player: shared OpenGL ES context not made current (" + std::string(error.call) + ")\n").c_str());
        return 0;
    }
    return bindSharedFramebuffer(m_sharedGlContext->gl()) ? 1 : 0;
}

namespace {
// The context each upload worker made for itself, until it releases it.
thread_local std::shared_ptr<host::EaglContext> t_backgroundContext;
} // namespace

bool CTPlayer::makeBackgroundGpuContextCurrent()
{
    // A player drawing in software has no context to share uploads with.
    if (!m_glContext)
        return false;
    t_backgroundContext = makeSharedContext();
    host::GraphicsError error;
    if (t_backgroundContext && host::EaglContext::setCurrent(t_backgroundContext.get(), &error))
        return true;
    if (t_backgroundContext)
        logLine(("player: background OpenGL ES context not made current (" + std::string(error.call) + ")\n")
                    .c_str());
    // Leaves the thread's slot empty after a failure, so that a later release on this thread does
    // nothing.
    t_backgroundContext.reset();
    return false;
}

void CTPlayer::releaseBackgroundGpuContext()
{
    if (!t_backgroundContext)
        return;
    // What the worker uploaded is complete before the player's context
    // samples it.
    t_backgroundContext->gl().glFinish();
    // The context is unbound before its reference is dropped, so that it does not stay current on
    // a thread that is done with it.
    host::GraphicsError error;
    if (!host::EaglContext::setCurrent(nullptr, &error))
        logLine(("player: background OpenGL ES context not released (" + std::string(error.call) + ")\n").c_str());
    t_backgroundContext.reset();
}

// A context without a window has no default framebuffer: the thread that
// asked for it draws into this one.
bool CTPlayer::bindSharedFramebuffer(const host::GlApi& gl)
{
    constexpr GLsizei kSide = 200;
    GLuint framebuffer = 0;
    GLuint buffers[2] = {};
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenRenderbuffers(2, buffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    // The colour buffer's storage, 200 by 200, is allocated before its size is read back below.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kSide, kSide);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    GLint width = 0;
    GLint height = 0;
    // The depth buffer takes the size the colour buffer really got, because ES 2 treats a
    // framebuffer whose attachments differ in size as incomplete.
    gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24_OES, width, height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    // On success the framebuffer stays bound, and the thread's later drawing goes into it.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    logLine(("player: shared OpenGL ES framebuffer incomplete (status " + std::to_string(status) + ")\n").c_str());
    return false;
}

// Only unbinds the context from the calling thread; the player keeps the object and can make it
// current again.
void CTPlayer::releaseGlContext()
{
    host::GraphicsError error;
    if (!host::EaglContext::setCurrent(nullptr, &error))
        logLine(("player: OpenGL ES context not released (" + std::string(error.call) + ")\n").c_str());
}

namespace {
// The window over the list, which the collector may keep after the view
// goes, lets go of it first.
void forgetView(coreplayer::DisplayList* list, coreplayer::View* view)
{
    // The list's window may be showing another view by now, or there may be none; only a window
    // still holding this very view is told.
    coreplayer::Window* window = list->window();
    if (window && window->view() == view)
        window->forgetView();
}
} // namespace

// The order matters: timers stop first so that no tick meets a half-dismantled player, windows
// forget their views before the map destroys those views, and the base class goes last, inside the
// entry guard. The null check on the timers allows for their having been released before.
void CTPlayer::teardown()
{
    if (m_timerGlue)
        m_timerGlue->killTimers();
    life().tearingDown = true;
    m_movieParameters.reset();
    m_timerGlue.reset();
    for (auto& [list, view] : m_windowViews)
        forgetView(list, view.get());
    m_windowViews.clear();
    auto base = [this] { CorePlayer::teardown(); };
    coreplayer::PlayerEntryGuard::run(*this, base);
}

// The stage view is borrowed, so detachStageView must be called before it goes away. A main
// display list that does not exist yet is no obstacle: mainDisplayListChanged hands it to the view
// later.
void CTPlayer::attachStageView(PlayerStageView* stageView)
{
    m_stageView = stageView;
    m_view = std::make_unique<coreplayer::View>(this, mainDisplayList());
    routeViewInput();
}

void CTPlayer::mainDisplayListChanged()
{
    // Before a stage view is attached there is nothing to update; attachStageView reads the
    // current list itself.
    if (!m_view)
        return;
    m_view->setDisplayList(mainDisplayList());
    routeViewInput();
}

// Both callers make sure that m_view exists. The view holds bare pointers to the three helpers, so
// it is cleared first: assigning the new ones destroys the old, which it would otherwise still
// point at. Without a list the helpers stay null and the view routes no input through them.
void CTPlayer::routeViewInput()
{
    m_view->setPointerRoutes(nullptr);
    m_view->setTextEditController(nullptr);
    m_view->setFocusMoves(nullptr);
    coreplayer::DisplayList* list = mainDisplayList();
    m_pointerRoutes = list ? std::make_unique<coreplayer::api::DisplayPointerRoutes>(*list) : nullptr;
    m_textEditing = list ? std::make_unique<coreplayer::FieldTextEditing>(*list) : nullptr;
    m_focusMoves = list ? std::make_unique<coreplayer::DisplayFocusMoves>(*list) : nullptr;
    m_view->setPointerRoutes(m_pointerRoutes.get());
    m_view->setTextEditController(m_textEditing.get());
    m_view->setFocusMoves(m_focusMoves.get());
}

// The main list answers with the main view, which is null until a stage view is attached. For
// another list a view is made on first request and kept until forgetWindowView or teardown, so the
// caller must not delete it.
coreplayer::View* CTPlayer::windowView(coreplayer::DisplayList* list)
{
    if (!list)
        return nullptr;
    if (list == mainDisplayList())
        return m_view.get();
    // Looking up an unknown list inserts an empty slot, and the reference lets the new view be
    // stored straight into it.
    std::unique_ptr<coreplayer::View>& view = m_windowViews[list];
    if (!view)
        view = std::make_unique<coreplayer::View>(this, list);
    return view.get();
}

void CTPlayer::forgetWindowView(coreplayer::DisplayList* list)
{
    auto found = m_windowViews.find(list);
    if (found == m_windowViews.end())
        return;
    // The window lets go first, since erasing the entry destroys the view. A list without a view
    // was already passed over above.
    forgetView(list, found->second.get());
    m_windowViews.erase(found);
}

void CTPlayer::detachStageView()
{
    // The main view itself stays, so input can still be posted; with the stage view gone,
    // viewPixelSize gives 0 and loadMovie no longer sets a content size.
    m_stageView = nullptr;
    if (m_view)
        m_view->setViewClient(nullptr);
}

uint64_t CTPlayer::viewPixelSize() const
{
    if (!m_stageView)
        return 0;
    const PlayerStageView::Size bounds = m_stageView->boundsSize();
    const double scale = CTUtilities::scale();
    // Fractions are cut off. Going through a signed 64-bit integer keeps a negative size defined,
    // which a direct conversion from double to unsigned would not be.
    const auto width = static_cast<uint32_t>(static_cast<int64_t>(bounds.width * scale));
    const auto height = static_cast<uint32_t>(static_cast<int64_t>(bounds.height * scale));
    // A view of 320 by 480 at scale 2 gives 960 in the upper 32 bits and 640 in the lower.
    return uint64_t(height) << 32 | width;
}

bool CTPlayer::loadMovie(const char* url)
{
    bool loaded = false;
    auto body = [&] {
        // Clears the full screen source rectangle before the load, so that one set for an earlier
        // movie does not carry over, even if the load then fails.
        displaySettings().fullScreenSourceRect.setEmpty();
        if (!m_movieLoader || !m_movieLoader->loadMovie(url))
            return;
        sizeStageViewToMovie();
        if (m_timerGlue)
            m_timerGlue->startNetworkTimer();
        loaded = true;
    };
    // The flag is read after the body has run, as && evaluates its left side first. A false result
    // from the guard makes the load count as failed whatever the flag says.
    return coreplayer::PlayerEntryGuard::run(*this, body) && loaded;
}

void CTPlayer::sizeStageViewToMovie()
{
    coreplayer::DisplayList* list = mainDisplayList();
    coreplayer::ScriptPlayer* movie = list ? list->rootMovie() : nullptr;
    if (!movie || !m_stageView)
        return;
    // A movie's frame is measured in twips, twenty to a pixel: xmin 0 and xmax 11000 give a width
    // of 550. Any remaining fraction is dropped.
    const coreplayer::SRECT& frame = movie->frameRect();
    const auto width = static_cast<int32_t>(static_cast<double>(frame.xmax - frame.xmin) / 20.0);
    const auto height = static_cast<int32_t>(static_cast<double>(frame.ymax - frame.ymin) / 20.0);
    m_stageView->setContentSize(width, height);
}

void CTPlayer::unloadMovie()
{
    // Both timers stop before the movie is closed, so that neither fires on a movie on its way
    // out. They are stopped, not released, so another movie can be loaded.
    if (m_timerGlue) {
        m_timerGlue->stopNetworkTimer();
        m_timerGlue->stopPlayTimer();
    }
    if (m_movieLoader)
        m_movieLoader->closeMovie();
}

void CTPlayer::onDisplayLinkTick()
{
    ++m_displayLinkTicks;
    // The hook runs at every tick, with or without a started movie. The started flag is read after
    // it, so a change the hook makes already counts for this tick.
    if (m_beforeTick)
        m_beforeTick(m_beforeTickContext);
    if (displaySettings().movieStarted && m_timerGlue)
        m_timerGlue->doPlay();
}

void CTPlayer::sendDidLoadOnce()
{
    // Without a stage view nothing is marked as sent, so a later call can still deliver the
    // notice.
    if (m_didLoadSent || !m_stageView)
        return;
    // Set before the call, so that a didLoad leading back here does not send it again.
    m_didLoadSent = true;
    m_stageView->didLoad();
}

// Like the other post methods it enters the player through the guard and drops the event when
// there is no view. Coordinates lose their fraction: 10.9 becomes 10.
void CTPlayer::postDoubleClick(double x, double y)
{
    auto body = [&] {
        if (m_view)
            m_view->handleDoubleClick(static_cast<int32_t>(x), static_cast<int32_t>(y), 2);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

void CTPlayer::postMouseEvent(int32_t kind, double x, double y)
{
    auto body = [&] {
        // The emulation setting is read inside the guard, at the moment the event is handled.
        if (inputState().mouseEmulation && m_view)
            postMouseEventEntered(kind, static_cast<int32_t>(x), static_cast<int32_t>(y));
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

// Expects to be inside the entry guard with m_view present, as postMouseEvent ensures. Other kinds
// are ignored.
void CTPlayer::postMouseEventEntered(int32_t kind, int32_t x, int32_t y)
{
    switch (kind) {
    case kMousePress:
        // A finger arrives without hovering, so the pointer is first moved to the spot and then
        // pressed there.
        m_view->handleMouseMove(x, y, true, false);
        m_view->handleMouseDown(x, y, 1);
        break;
    case kMouseRelease:
        m_view->handleMouseUp(x, y, 1);
        break;
    case kMouseDrag:
        m_view->handleMouseMove(x, y, false, false);
        break;
    default:
        break;
    }
}

void CTPlayer::postTouchEvent(coreplayer::TouchEventData& data)
{
    // Touch points and gestures exclude each other by the input mode. The constructor chooses
    // gestures, so touches are dropped until the mode is changed.
    if (inputMode() != kTouchPointInput)
        return;
    auto body = [&] {
        if (m_view)
            m_view->handleTouch(data);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

void CTPlayer::postGestureEvent(coreplayer::GestureEventData& data)
{
    if (inputMode() != kGestureInput)
        return;
    constexpr int32_t kPhaseBegin = 2;
    constexpr int32_t kPhaseAll = 8;
    // A phase of 2 or 8 opens a gesture and leaves this false; any other, such as 4, sets it to
    // true. The caller's own data is changed.
    data.sameTarget = data.phase != kPhaseBegin && data.phase != kPhaseAll;
    auto body = [&] {
        if (m_view)
            m_view->handleGesture(data);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

void CTPlayer::postKeyDown(ZephylKey& key)
{
    auto body = [&] {
        if (m_view)
            m_view->handleKeyDown(key);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

void CTPlayer::postKeyUp(ZephylKey& key)
{
    auto body = [&] {
        if (m_view)
            m_view->handleKeyUp(key);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

void CTPlayer::postKeyPress(ZephylKey& key)
{
    auto body = [&] {
        if (m_view)
            m_view->handleKeyPress(key, false);
    };
    coreplayer::PlayerEntryGuard::run(*this, body);
}

// Dividing by 0.33 allows about three frame intervals: an interval of 40 gives 121 after the
// fraction is dropped. Before the movie starts, a fixed budget applies.
int32_t CTPlayer::wakeBudgetMs() const
{
    if (!displaySettings().movieStarted)
        return kOtherPlayerBudgetMs;
    return static_cast<int32_t>(frameTimer().movieFrameInterval / kWakeBudgetDivisor);
}

void CTPlayer::requestAsyncService()
{
    // A playing movie's work waits for the application's pump; before that
    // it runs on the main thread's next turn with the whole budget.
    if (!displaySettings().movieStarted)
        m_asyncService.service();
    else if (AsyncMessagePump* pump = AsyncMessagePump::installed())
        pump->notifyASyncMessages();
    else
        m_loop.wake();
}

// The loop takes a plain function, so the player comes back through the pointer given in the
// constructor. The service's own work is done at each wake-up; the movie's is added only when it
// plays and no pump is installed.
void CTPlayer::onWake(void* self)
{
    auto* player = static_cast<CTPlayer*>(self);
    player->m_asyncService.doService();
    // The pump's own pass serves the movie: this wake-up may be the one its
    // pass was posted with.
    if (player->displaySettings().movieStarted && !AsyncMessagePump::installed())
        player->serviceAsyncWhenIdle(player->wakeBudgetMs());
}

void CTPlayer::reportIdleTimer(int32_t state)
{
    // The device dims and locks by the application's setting alone.
    if (host::Application* application = host::Application::shared())
        application->setIdleTimerDisabled(state != 0);
}

void CTPlayer::logLine(const char* text)
{
    host::AlertSink::current().logLine(text);
}

void CTPlayer::appendCategoryLog(int32_t category, const char* text)
{
    // The text is passed as an argument, not as the format, so percent signs in it are written as
    // they are.
    vyr::writeCategoryLog(category, "%s", text);
}

void CTPlayer::showAlert(const char* title, const char* message)
{
    host::AlertSink::current().showAlert(title, message, {" Cancel ? ", " OK ? "});
}

const char* CTPlayer::initialWindowSetting(const char* name)
{
    const host::Bundle* bundle = host::Bundle::current();
    const auto text = bundle ? bundle->descriptorSetting("initialWindow", name) : std::nullopt;
    if (!text)
        return nullptr;
    // The text is kept in the player so that the returned pointer outlives this call. Asking for
    // the same name again overwrites it, so a caller that needs it longer should copy it.
    std::string& kept = m_descriptorTexts[name];
    kept = *text;
    return kept.c_str();
}

void CTPlayer::setViewSize(int32_t width, int32_t height)
{
    // Compared before the stored size is replaced: 320 by 480 followed by 480 by 320 is a turn.
    // Squares are left out because their swapped size equals the old one, and a repeated call
    // would pass for a turn.
    const bool turned = width != height && width == m_viewSize.height && height == m_viewSize.width;
    m_viewSize = ViewSize{width, height};
    coreplayer::DisplayList* list = turned ? mainDisplayList() : nullptr;
    if (list && list->view() && !list->turnViewContent())
        host::AlertSink::current().logLine("player: the stage's view could not turn with the root view\n");
}

void CTPlayer::registerForNotifications()
{
    host::AlertSink::current().registerForNotifications();
}

bool CTPlayer::canRunInBackground()
{
    // The bundle does not change while the process runs.
    static const bool allowedByBundle = bundleAllowsBackground();
    // The player's own setting is asked at each call, unlike the bundle's answer, so a change by
    // script takes effect.
    return allowedByBundle || executeInBackground();
}

void CTPlayer::showDebuggerAlert(const char* title, const char* message)
{
    host::AlertSink::current().showAlert(title, message, {"Continue"});
}

// Blocks the calling thread while it waits, for up to the listener's time limit. A negative result
// means no connection, and the user has been told by then; otherwise it is the accepted
// connection.
int CTPlayer::acceptDebuggerConnection(const char* host, int32_t port)
{
    coreplayer::DebuggerSettings settings;
    readDebuggerSettings(settings);
    DebuggerListener listener(host ? host : "", port, {!settings.localHostOnly, settings.machine});
    if (!listener.listen()) {
        const std::string message = "The Vyr application was unable to listen on the port "
                                    + std::to_string(listener.port()) + ". Please use another port.";
        showDebuggerAlert("Kelvane Vyr: Listening for Port.", message.c_str());
        return -1;
    }
    // Called once before the wait, and handed to the listener to report the seconds left.
    auto tellWait = [this](int32_t secondsLeft) {
        const std::string message = "The Vyr application is waiting for the debugger to make a connection. "
                                    "This may take upto " + std::to_string(secondsLeft) + " seconds.";
        logLine(message.c_str());
    };
    tellWait(DebuggerListener::kWaitSeconds);
    const int accepted = listener.acceptOrTimeOut(DebuggerListener::kWaitSeconds, tellWait);
    if (accepted < 0)
        showDebuggerAlert("Kelvane Vyr", "Unable to connect to the debugger.");
    return accepted;
}

bool CTPlayer::readIncomingDebugSettings(coreplayer::DebuggerSettings& settings)
{
    // The other overload does the work on whichever descriptor it is given; this one supplies the
    // active one.
    return readIncomingDebugSettings(CTAppDescriptor::activeDescriptor(), settings);
}

// Anyone who reaches the port may read and change everything the player
// holds: only a descriptor in debug mode opens it.
bool CTPlayer::readIncomingDebugSettings(CTAppDescriptor& descriptor, coreplayer::DebuggerSettings& settings)
{
    settings.port = descriptor.incomingDebugPort();
    // A port of -1 stands for none, so debug mode alone does not start listening. The result is
    // true in either case: the decision lies in this field, not in the return value.
    settings.listenForConnection = descriptor.debugMode() && settings.port != -1;
    return true;
}

} // namespace vyr
