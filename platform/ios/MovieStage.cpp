#include "platform/ios/MovieStage.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "api/display/ScriptStageRoutes.h"
#include "host/runloop/RunLoop.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/CTStageViewSide.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/FramePng.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/StageMovie.h"
#include "platform/ios/StageViewClient.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "platform/ios/textedit/PlayerTextEditHost.h"
#include "platform/ios/textedit/TextEditController.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/core/vm/PlayerErrorTexts.h"
#include "player/display/DisplayList.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/loader/URLStream.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/swf/TagDispatchHost.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "vm/gc/SpinLock.h"

namespace vyr {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr uint32_t kScript3Attribute = 0x08;
// The player's errors of a failed load: the stream never opened, it opened
// and failed, or what came is not a movie.
constexpr int32_t kUrlNotFound = 2035;
constexpr int32_t kLoadNeverCompleted = 2036;
constexpr int32_t kUnknownFileType = 2124;
// How long a wait for the load sleeps when a turn of the loop brought nothing.
constexpr auto kLoadPollInterval = std::chrono::milliseconds(1);

// The surfaces' lock until the platform globals keep one for all players.
TVgc::SpinLock g_surfaceLock;

// A path is taken from the working folder; a text with a scheme is a URL.
std::string contentUrlOf(const std::string& content)
{
    if (coreplayer::urlSchemeLength(content.c_str()) > 0)
        return content;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(content, error);
    return error ? content : absolute.string();
}

// As script would read the error of a load it heard of: "Error #", the id,
// the player's text and the URL the player loaded (the content as given
// when it made none of it, as for an application URL that leaves its
// folder), without its user information.
std::string playerMessage(int32_t id, const coreplayer::CorePlayer& player, const std::string& content)
{
    const char* text = coreplayer::playerErrorText(id);
    const coreplayer::UrlResolution* loaded = player.mainUrl();
    const char* url = loaded && loaded->url().text() && *loaded->url().text() ? loaded->url().text() : content.c_str();
    return "Error #" + std::to_string(id) + ": " + (text ? text : "") + " URL: " + coreplayer::urlWithoutUserInfo(url);
}

} // namespace

MovieStage::MovieStage(CTPlayer& player, host::HeadlessView& window, coreplayer::TagDispatchHost& tagHost,
                       CTStageViewSide* applicationView)
    : m_player(player), m_window(window), m_tagHost(tagHost), m_applicationView(applicationView),
      m_heldRoot(player.gc(), &m_held, sizeof m_held)
{
}

MovieStage::~MovieStage()
{
    auto body = [this] {
        // The editor lets its control go before the view and list it edits.
        if (m_view)
            m_view->setTextEditor(nullptr);
        m_textEditor.reset();
        if (coreplayer::PlayerAsyncTask* load = m_player.globals()->asyncTasks().find(m_streamId))
            load->cancel();
        // The window shows the view that goes now.
        if (m_held.list)
            m_held.list->setWindow(nullptr);
        m_playerView.reset();
        if (m_held.list) {
            m_held.list->attachView(nullptr);
            m_player.displayLists().remove(m_held.list);
            if (m_player.mainDisplayList() == m_held.list) {
                m_player.setMainDisplayList(nullptr);
                m_player.mainDisplayListChanged();
            }
        }
        if (m_held.movie && m_player.movies() == &m_held.movie->scriptSide())
            m_player.setMovies(nullptr);
        if (m_held.movie && m_player.rootMovie() == m_held.movie)
            m_player.setRootMovie(nullptr);
        if (m_held.movie)
            m_held.movie->release();
        m_held = Held();
    };
    coreplayer::PlayerEntryGuard::run(m_player, body);
}

bool MovieStage::load(const std::string& content, std::string& error)
{
    const std::string url = contentUrlOf(content);
    return startLoad(url, error) && awaitLoad(error) && stageMovie(url, error) && showFirstFrame(error);
}

// The movie waits at level 0 of the player's movies, where the main movie's
// load finds its record; its tags reach the stage's tag host as they arrive.
bool MovieStage::startLoad(const std::string& url, std::string& error)
{
    bool started = false;
    auto body = [&] {
        auto* movie = new (m_player.gc(), StageMovie::kAllocFlags) StageMovie(&m_player);
        m_held.movie = movie;
        movie->setTagHost(&m_tagHost);
        m_tagHost.setRootMovie(movie);
        movie->setLevel(0);
        movie->scriptSide().level = 0;
        m_player.setMovies(&movie->scriptSide());
        // Placements read as the tags arrive ask the player for the root
        // movie's version.
        m_player.setRootMovie(movie);
        auto security = std::make_unique<coreplayer::UrlStreamSecurity>(&m_player, nullptr,
                                                                         coreplayer::UrlStreamSecurity::kMovieLoad);
        const coreplayer::NetworkLoader* loader = m_player.loadMovie(url.c_str(), false, security);
        if (!loader) {
            error = playerMessage(kUrlNotFound, m_player, url);
            return;
        }
        m_streamId = loader->stream()->id();
        started = true;
    };
    if (!coreplayer::PlayerEntryGuard::run(m_player, body) && error.empty())
        error = url + ": the player gave up loading the movie";
    return started;
}

// A load that ends unheard (its stream could not start) has ended too.
bool MovieStage::loadEnded()
{
    return m_held.movie->load() != StageMovie::Load::kLoading || !m_player.globals()->asyncTasks().find(m_streamId);
}

// Local files up to 64 KiB arrive during the start; everything else is
// handed to the player by the messages the main run loop delivers.
bool MovieStage::awaitLoad(std::string& error)
{
    host::RunLoop& loop = host::RunLoop::main();
    while (!loadEnded()) {
        if (ShellLoop::stopSignalled()) {
            error = "stopped while the movie loaded";
            return false;
        }
        if (!loop.runOnce(0)) {
            error = "the main run loop failed while the movie loaded";
            return false;
        }
        if (!loadEnded())
            std::this_thread::sleep_for(kLoadPollInterval);
    }
    return true;
}

bool MovieStage::stageMovie(const std::string& url, std::string& error)
{
    bool staged = false;
    auto body = [&] {
        StageMovie* movie = m_held.movie;
        if (movie->load() != StageMovie::Load::kComplete) {
            error = playerMessage(movie->opened() ? kLoadNeverCompleted : kUrlNotFound, m_player, url);
            return;
        }
        if (!movie->headerParsed() || m_player.life().aborting) {
            error = playerMessage(kUnknownFileType, m_player, url);
            return;
        }
        // The stream ended before the movie did: its later frames would
        // never come.
        if (movie->bytesLoaded() < movie->declaredLength()) {
            error = playerMessage(kLoadNeverCompleted, m_player, url) + " (the movie holds "
                    + std::to_string(movie->bytesLoaded()) + " of the " + std::to_string(movie->declaredLength())
                    + " bytes its header declares)";
            return;
        }
        // What the loader takes of the movie's first tag: the root movie runs
        // script 3 when its attributes say so.
        movie->setFileAttributes(movie->leadingFileAttributes());
        movie->setRunsScript3((movie->fileAttributes() & kScript3Attribute) != 0);
        // The load's scan of the header decided the debugged engine before
        // the attributes were taken; the root movie's engine decides it.
        m_tagHost.setDebuggerMode(coreplayer::TagDispatchHost::kUndecided);
        if (!movie->securityContext()) {
            error = url + ": the player gives the movie no security sandbox";
            return;
        }
        const coreplayer::SRECT& frame = movie->frameRect();
        if (!m_window.resize((frame.xmax - frame.xmin) / kTwipsPerPixel, (frame.ymax - frame.ymin) / kTwipsPerPixel)) {
            error = url + ": the movie's frame does not fit a window";
            return;
        }
        // Software frames go straight into the window's memory; the GL
        // display contexts of the gpu and direct modes draw on its layer.
        m_view = std::make_unique<CTStageView>(m_window, g_surfaceLock);
        m_view->setPaintsFrames(m_paintsFrames);
        coreplayer::DisplayList* list = coreplayer::DisplayList::create(&m_player);
        m_held.list = list;
        m_player.setMainDisplayList(list);
        m_player.mainDisplayListChanged();
        m_player.displayLists().add(list);
        list->setRootMovie(movie);
        m_playerView = std::make_unique<coreplayer::View>(&m_player, list);
        m_playerView->setViewClient(
            std::make_unique<StageViewClient>(m_playerView.get(), m_player, *m_view, m_applicationView));
        m_playerView->setRenderedByPlayer(true);
        m_playerView->setStageEventRoutes(&coreplayer::api::ScriptStageRoutes::instance());
        m_view->setKeyboard(&m_keyboard);
        if (host::UIView* stageView = m_applicationView ? m_applicationView->nativeView() : nullptr) {
            const bool panning = CTAppDescriptor::activeDescriptor().softKeyboardBehavior() != "none";
            m_textEditHost = std::make_unique<PlayerTextEditHost>(m_player, *list, &m_playerView->client());
            m_textEditor = std::make_unique<TextEditController>(*m_textEditHost, *stageView, &m_keyboard, panning);
            m_view->setTextEditor(m_textEditor.get());
        }
        // The list keeps its window, which keeps nothing but the view.
        auto* window = new (m_player.gc()) coreplayer::Window(&m_player, m_playerView.get(), nullptr);
        window->setVisible(true);
        // The context is made before the first frame, so that the frame
        // renders as every later one does.
        if (!m_playerView->ensureDisplayContext(false)) {
            error = url + ": the stage view gives no surface to draw into";
            return;
        }
        movie->setDisplayList(list);
        movie->seekToFrame(0, false);
        m_player.frameTimer().setMovieFrameInterval(movie->frameInterval());
        m_player.frameTimer().movieRunning = true;
        m_player.startMovie();
        // The first frame's scripts run before it is shown: the document
        // class is made and its first frame script runs on frame 1.
        m_player.queuedActions().executeQueuedActions();
        m_clockFrames = m_player.frameClock().advanceCount();
        staged = !m_player.life().aborting;
        if (!staged)
            error = url + ": the player stopped the movie";
    };
    if (!coreplayer::PlayerEntryGuard::run(m_player, body) && error.empty())
        error = url + ": the player gave up loading the movie";
    return staged;
}

bool MovieStage::writeFramesTo(const std::string& folder, const std::set<int64_t>& ticks, std::string& error)
{
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        error = folder + ": " + made.message();
        return false;
    }
    m_folder = folder;
    m_folderTicks = ticks;
    return true;
}

// The player's ticks rendered the frames: what they left in the window is
// each frame's picture.
bool MovieStage::catchUp(std::string& error)
{
    const int32_t advanced = m_player.frameClock().advanceCount();
    bool shown = true;
    if (m_player.life().aborting) {
        error = "the player stopped the movie";
        return false;
    }
    if (!repaintAfterFailedPresent(error))
        return false;
    for (; m_clockFrames < advanced && shown; ++m_clockFrames)
        shown = writeFrame(error);
    return shown && paintOnlyFramesAsked(error);
}

// Asked for the frames of some ticks, the stage paints those alone, each
// whole (setPaintsFrames), so that each is what a run painting every frame
// shows at its tick.
bool MovieStage::paintOnlyFramesAsked(std::string& error)
{
    if (m_folderTicks.empty())
        return true;
    const int64_t nextTick = int64_t(m_player.displayLinkTicks() - m_firstTick) + 2;
    return setPaintsFrames(m_folderTicks.count(nextTick) != 0, error);
}

// Before the clock runs, the player renders the frame the movie starts on.
bool MovieStage::showFirstFrame(std::string& error)
{
    m_firstTick = m_player.displayLinkTicks();
    auto body = [this] { m_player.renderDisplayLists(); };
    if (!coreplayer::PlayerEntryGuard::run(m_player, body)) {
        error = "the player stopped painting";
        return false;
    }
    return repaintAfterFailedPresent(error) && writeFrame(error) && paintOnlyFramesAsked(error);
}

bool MovieStage::setPaintsFrames(bool on, std::string& error)
{
    const bool resumed = on && !m_paintsFrames;
    m_paintsFrames = on;
    if (m_view)
        m_view->setPaintsFrames(on);
    return !resumed || !m_held.list || repaintWholeStage(error);
}

// A frame the view could not present is painted whole at the next render.
bool MovieStage::repaintAfterFailedPresent(std::string& error)
{
    return !m_view->takeFullRedraw() || repaintWholeStage(error);
}

bool MovieStage::repaintWholeStage(std::string& error)
{
    auto body = [this] { m_held.list->invalidateStage(); };
    if (!coreplayer::PlayerEntryGuard::run(m_player, body)) {
        error = "the player stopped painting";
        return false;
    }
    return true;
}

bool MovieStage::writeFrame(std::string& error)
{
    ++m_framesShown;
    m_frameTick = int64_t(m_player.displayLinkTicks() - m_firstTick) + 1;
    if (m_folder.empty() || (!m_folderTicks.empty() && !m_folderTicks.count(m_frameTick)))
        return true;
    // Frames the clock advanced within one tick show one picture, the last.
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04" PRId64 ".png", m_frameTick);
    return writeFramePng(m_window, (std::filesystem::path(m_folder) / name).string(), error);
}

} // namespace vyr
