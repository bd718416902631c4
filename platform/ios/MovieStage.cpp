#include "platform/ios/MovieStage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/FramePng.h"
#include "platform/ios/StageViewClient.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/display/DisplayList.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/view/View.h"
#include "vm/gc/SpinLock.h"

namespace vyr {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr uint32_t kScript3Attribute = 0x08;

// The surfaces' lock until the platform globals keep one for all players.
TVgc::SpinLock g_surfaceLock;

bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    if (std::fclose(file) != 0 && !failed) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (failed) {
        error = path + ": " + std::strerror(readErrno);
        return false;
    }
    return true;
}

} // namespace

MovieStage::MovieStage(CTPlayer& player, host::HeadlessView& window, coreplayer::TagDispatchHost& tagHost)
    : m_player(player), m_window(window), m_tagHost(tagHost), m_heldRoot(player.gc(), &m_held, sizeof m_held)
{
}

MovieStage::~MovieStage()
{
    auto body = [this] {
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
        if (m_held.movie)
            m_held.movie->release();
        m_held = Held();
    };
    coreplayer::PlayerEntryGuard::run(m_player, body);
}

// The movie's sandbox is the table's for its file URL, as a loaded movie's is.
bool MovieStage::takeSecurityContext(coreplayer::ScriptPlayer& movie, const std::string& path)
{
    coreplayer::UrlResolution url;
    url.setFromPath(std::filesystem::absolute(path).c_str(), true, true);
    movie.setUrl(url.url().text());
    movie.setSecurityContext(m_player.securityContexts().contextForMovie(
        url, movie.swfVersion(), movie.runsScript3(), coreplayer::SecurityContextTable::kLocalWithFile, false));
    return movie.securityContext() != nullptr;
}

bool MovieStage::load(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error))
        return false;
    bool loaded = false;
    auto body = [&] {
        auto* movie = new (m_player.gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(&m_player);
        m_held.movie = movie;
        movie->setTagHost(&m_tagHost);
        m_tagHost.setRootMovie(movie);
        movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        if (!movie->headerParsed() || m_player.aborting()) {
            error = path + ": not a movie the player reads";
            return;
        }
        // What the loader takes of the movie's first tag: the root movie runs
        // script 3 when its attributes say so.
        movie->setFileAttributes(movie->leadingFileAttributes());
        movie->setRunsScript3((movie->fileAttributes() & kScript3Attribute) != 0);
        if (!takeSecurityContext(*movie, path)) {
            error = path + ": the player gives the movie no security sandbox";
            return;
        }
        const coreplayer::SRECT& frame = movie->frameRect();
        if (!m_window.resize((frame.xmax - frame.xmin) / kTwipsPerPixel, (frame.ymax - frame.ymin) / kTwipsPerPixel)) {
            error = path + ": the movie's frame does not fit a window";
            return;
        }
        m_view = std::make_unique<CTStageView>(m_window, g_surfaceLock, CTStageView::shellContext());
        coreplayer::DisplayList* list = coreplayer::DisplayList::create(&m_player);
        m_held.list = list;
        m_player.setMainDisplayList(list);
        m_player.mainDisplayListChanged();
        m_player.displayLists().add(list);
        list->setRootMovie(movie);
        m_playerView = std::make_unique<coreplayer::View>(&m_player, list);
        m_playerView->setViewClient(std::make_unique<StageViewClient>(m_playerView.get(), *m_view));
        m_playerView->setRenderedByPlayer(true);
        // The context is made before the first frame, so that the frame
        // renders as every later one does.
        if (!m_playerView->ensureDisplayContext(false)) {
            error = path + ": the stage view gives no surface to draw into";
            return;
        }
        movie->setDisplayList(list);
        movie->setLevel(0);
        m_player.setMovies(&movie->scriptSide());
        movie->seekToFrame(0, false);
        m_player.setMovieFrameInterval(movie->frameInterval());
        m_player.setMovieRunning(true);
        m_player.startMovie();
        m_clockFrames = m_player.frameClock().advanceCount();
        loaded = !m_player.aborting();
        if (!loaded)
            error = path + ": the player stopped the movie";
    };
    if (!coreplayer::PlayerEntryGuard::run(m_player, body) && error.empty())
        error = path + ": the player gave up loading the movie";
    return loaded && showFirstFrame(error);
}

bool MovieStage::writeFramesTo(const std::string& folder, std::string& error)
{
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        error = folder + ": " + made.message();
        return false;
    }
    m_folder = folder;
    return true;
}

// The player's ticks rendered the frames: what they left in the window is
// each frame's picture.
bool MovieStage::catchUp(std::string& error)
{
    const int32_t advanced = m_player.frameClock().advanceCount();
    bool shown = true;
    if (m_player.aborting()) {
        error = "the player stopped the movie";
        return false;
    }
    if (!repaintAfterFailedPresent(error))
        return false;
    for (; m_clockFrames < advanced && shown; ++m_clockFrames)
        shown = writeFrame(error);
    return shown;
}

// Before the clock runs, the player renders the frame the movie starts on.
bool MovieStage::showFirstFrame(std::string& error)
{
    auto body = [this] { m_player.renderDisplayLists(); };
    if (!coreplayer::PlayerEntryGuard::run(m_player, body)) {
        error = "the player stopped painting";
        return false;
    }
    return repaintAfterFailedPresent(error) && writeFrame(error);
}

// A frame the view could not present is painted whole at the next render.
bool MovieStage::repaintAfterFailedPresent(std::string& error)
{
    if (!m_view->takeFullRedraw())
        return true;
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
    if (m_folder.empty())
        return true;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", m_framesShown);
    return writeFramePng(m_window, (std::filesystem::path(m_folder) / name).string(), error);
}

} // namespace vyr
