#include "player/core/legacy/PlayerLoaderHost.h"


#include "player/core/legacy/MovieLoadTarget.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/display/DisplayList.h"
#include "player/net/loader/NetworkLoader.h"
#include "player/net/loader/PlatformUrlStream.h"
#include "player/net/security/LocalSecurityEnforcement.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// The FileAttributes flag of content that runs script 3.
constexpr uint32_t kScript3Attribute = 0x08;

ScriptPlayer* levelZeroOf(const CorePlayer& player)
{
    const DisplayList* list = player.mainDisplayList();
    return list ? list->rootMovie() : nullptr;
}

} // namespace

URLStream* PlayerLoaderHost::newUrlStream(URLStreamClient* client) { return new PlatformUrlStream(&m_player, client); }

const UrlResolution* PlayerLoaderHost::mainUrl()
{
    const ScriptPlayer* root = levelZeroOf(m_player);
    if (!root || !root->url())
        return nullptr;
    if (m_mainUrlText != root->url()) {
        m_mainUrlText = root->url();
        m_mainUrl.set(root->url(), nullptr);
    }
    return &m_mainUrl;
}

// ---- The stream's events ------------------------------------------------------------

MovieLoadTarget* PlayerLoaderHost::targetOf(NetworkLoader& loader)
{
    auto* target = static_cast<MovieLoadTarget*>(loader.target());
    return target && target->movie() ? target : nullptr;
}

bool PlayerLoaderHost::streamNewMovie(NetworkLoader& loader)
{
    loader.createTarget();
    MovieLoadTarget* target = targetOf(loader);
    if (!target)
        return false;
    target->movie()->streamOpened();
    return true;
}

void PlayerLoaderHost::onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length)
{
    MovieLoadTarget* target = targetOf(loader);
    if (!target)
        return;
    ScriptPlayer& movie = *target->movie();
    movie.receiveBytes(bytes, length, true);
    takeSecurityContext(movie, *target);
}

// The record is made as soon as the length is known, so that it takes it.
void PlayerLoaderHost::onStreamLength(NetworkLoader& loader, int32_t total)
{
    loader.createTarget();
    MovieLoadTarget* target = targetOf(loader);
    if (!target)
        return;
    target->movie()->setBytesTotal(total);
    target->movie()->setRequestFlags(loader.stream()->kindFlags());
}

void PlayerLoaderHost::onStreamComplete(NetworkLoader& loader)
{
    MovieLoadTarget* target = targetOf(loader);
    if (!target)
        return;
    if (target->movie()->bytesTotal() < 0)
        onStreamLength(loader, target->movie()->totalReceived());
    target->movie()->endOfStream();
    finish(loader, *target, true);
}

void PlayerLoaderHost::onStreamFailed(NetworkLoader& loader)
{
    MovieLoadTarget* target = targetOf(loader);
    if (target && !m_player.stopping())
        finish(loader, *target, false);
}

// The sinks of a kind end with their load; a movie goes on playing.
void PlayerLoaderHost::finish(NetworkLoader& loader, MovieLoadTarget& target, bool success)
{
    ScriptPlayer* movie = target.movie();
    const bool sink = (loader.stream()->kindFlags()
                       & (NetworkLoader::kDebugInfo | NetworkLoader::kStreamLoader | NetworkLoader::kPolicyFile))
        != 0;
    if (sink)
        target.forgetMovie();
    movie->loadComplete(success, m_player.currentSwfVersion());
}

void PlayerLoaderHost::takeSecurityContext(ScriptPlayer& movie, const MovieLoadTarget& target)
{
    if (movie.securityContext() || !movie.headerParsed())
        return;
    const bool script3 = (movie.leadingFileAttributes() & kScript3Attribute) != 0;
    movie.setSecurityContext(m_player.securityContexts().contextForMovie(target.finalUrl(), movie.swfVersion(), script3,
                                                                        SecurityContextTable::kLocalWithFile, false));
}

// ---- The movie records ----------------------------------------------------------------

LoadTarget* PlayerLoaderHost::wrap(ScriptPlayer* movie) { return MovieLoadTarget::create(m_player, movie); }

LoadTarget* PlayerLoaderHost::newDebugInfoLoader(ScriptAtom target)
{
    return wrap(m_player.newDebugInfoLoader(m_legacy.movieOfTarget(target)));
}

LoadTarget* PlayerLoaderHost::levelZeroMovie() { return wrap(levelZeroOf(m_player)); }

LoadTarget* PlayerLoaderHost::newStreamLoader(ScriptAtom target)
{
    return wrap(m_player.newStreamLoader(m_legacy.streamSourceOf(target)));
}

LoadTarget* PlayerLoaderHost::newDataLoader(int32_t mode) { return wrap(m_player.newDataLoader(uint8_t(mode))); }

LoadTarget* PlayerLoaderHost::newVariablesMovie(ScriptAtom target) { return wrap(m_player.newVariablesMovie(target)); }

LoadTarget* PlayerLoaderHost::newPolicyFileLoader() { return wrap(m_player.newPolicyFileLoader()); }

LoadTarget* PlayerLoaderHost::newSoundMovie(ScriptAtom target, bool forSoundObject, ScriptAtom, void*)
{
    const int32_t level = forSoundObject ? m_legacy.levelOfSoundObject(target) : m_legacy.levelNumber(target);
    return wrap(m_player.newSoundMovie(level));
}

LoadTarget* PlayerLoaderHost::newMovieForClip(ScriptAtom path, SecurityContext* context)
{
    return wrap(m_player.newMovieForClip(m_legacy.clipAtPath(path, context)));
}

LoadTarget* PlayerLoaderHost::levelMovie(int32_t level, void*)
{
    return wrap(m_player.levelMovie(m_player.mainDisplayList(), level, false, false));
}

int32_t PlayerLoaderHost::levelNumber(ScriptAtom value) { return m_legacy.levelNumber(value); }

// ---- Rules and traces -------------------------------------------------------------------

bool PlayerLoaderHost::localFileReadDisabled(SecurityContext* context) { return m_player.localFileReadDisabledFor(context); }

bool PlayerLoaderHost::enforcesLocalSecurity() { return m_player.localSecurityEnforcement().isEnforced(); }

void PlayerLoaderHost::traceRefusal(int32_t messageId, const char* firstUrl, const char* secondUrl)
{
    DebuggerConsole* console = m_player.debuggerConsole();
    if (!console)
        return;
    const std::string first = urlWithoutUserInfo(firstUrl);
    const std::string second = urlWithoutUserInfo(secondUrl);
    console->consoleMessage(messageId, m_player.localizedText(messageId), firstUrl ? first.c_str() : nullptr,
                            secondUrl ? second.c_str() : nullptr);
}

} // namespace coreplayer
