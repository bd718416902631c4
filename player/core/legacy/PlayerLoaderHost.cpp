/*
 * Answers a load's questions from the player's current state. A request for a load record first
 * turns its script value into a movie, clip or level, lets the player make or find the
 * ScriptPlayer, and hands that to wrap or wrapSink, which differ only in the last flag given to
 * MovieLoadTarget::create. The legacy targets are read again in each call that uses them and may
 * be null, so those calls carry a fallback. The one state kept here is the resolved URL of the
 * level-0 movie.
 */
#include "player/core/legacy/PlayerLoaderHost.h"

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/legacy/MovieLoadTarget.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/display/DisplayList.h"
#include "player/net/loader/PlatformUrlStream.h"
#include "player/net/security/LocalSecurityEnforcement.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

constexpr int32_t kNoLevel = -1;

// Null while there is no main display list; mainUrl tests for that, while levelZeroMovie passes
// the result straight to wrap.
ScriptPlayer* levelZeroOf(const CorePlayer& player)
{
    const DisplayList* list = player.mainDisplayList();
    return list ? list->rootMovie() : nullptr;
}

} // namespace

URLStream* PlayerLoaderHost::newUrlStream(URLStreamClient* client) { return new PlatformUrlStream(&m_player, client); }

const UrlResolution* PlayerLoaderHost::mainUrl()
{
    // The player's own URL wins on each call, so the cached level-0 resolution stops being
    // returned once the player has one.
    if (const UrlResolution* url = m_player.mainUrl())
        return url;
    const ScriptPlayer* root = levelZeroOf(m_player);
    if (!root || !root->url())
        return nullptr;
    // Resolves again only when the text differs from the cached copy. The result points at a
    // member, so a later call that finds another text rewrites what an earlier caller still holds.
    if (m_mainUrlText != root->url()) {
        m_mainUrlText = root->url();
        m_mainUrl.set(root->url(), nullptr);
    }
    return &m_mainUrl;
}

// ---- The movie records ----------------------------------------------------------------

LoadTarget* PlayerLoaderHost::wrap(ScriptPlayer* movie) { return MovieLoadTarget::create(m_player, movie, false); }

// The debugger's, stream and policy-file sinks delete themselves when their load ends.
LoadTarget* PlayerLoaderHost::wrapSink(ScriptPlayer* sink) { return MovieLoadTarget::create(m_player, sink, true); }

LoadTarget* PlayerLoaderHost::newDebugInfoLoader(ScriptAtom target)
{
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    // The engine's lookup goes first. Integer 2 reaches movieAtLevel(2) only if that lookup gave
    // nothing, and a target that fits neither case passes null on.
    ScriptPlayer* described = legacy ? legacy->movieOfTarget(target) : nullptr;
    // A movie asks for its file by its level.
    if (!described && target.kind() == ScriptAtom::kInteger)
        described = m_player.movieAtLevel(target.asInt());
    return wrapSink(m_player.newDebugInfoLoader(described));
}

LoadTarget* PlayerLoaderHost::levelZeroMovie() { return wrap(levelZeroOf(m_player)); }

LoadTarget* PlayerLoaderHost::newStreamLoader(ScriptAtom target)
{
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    return wrapSink(m_player.newStreamLoader(legacy ? legacy->streamSourceOf(target) : nullptr));
}

LoadTarget* PlayerLoaderHost::newDataLoader(int32_t mode) { return wrap(m_player.newDataLoader(uint8_t(mode))); }

LoadTarget* PlayerLoaderHost::newVariablesMovie(ScriptAtom target) { return wrap(m_player.newVariablesMovie(target)); }

LoadTarget* PlayerLoaderHost::newPolicyFileLoader() { return wrapSink(m_player.newPolicyFileLoader()); }

LoadTarget* PlayerLoaderHost::newSoundMovie(ScriptAtom target, bool forSoundObject, ScriptAtom, void*)
{
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    // A sound object takes its level from the engine, or -1 without one; other targets go through
    // levelNumber.
    const int32_t level = forSoundObject ? (legacy ? legacy->levelOfSoundObject(target) : kNoLevel) : levelNumber(target);
    ScriptPlayer* movie = m_player.newSoundMovie(level);
    MovieLoadTarget* loading = MovieLoadTarget::create(m_player, movie, false);
    // The movie and its record are tied together only once the record exists, so the movie is
    // never given a null sound target here.
    if (loading && forSoundObject) {
        movie->setSoundObject(target);
        movie->setSoundTarget(loading);
    }
    return loading;
}

LoadTarget* PlayerLoaderHost::newMovieForClip(ScriptAtom path, SecurityContext* context)
{
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    return wrap(m_player.newMovieForClip(legacy ? legacy->clipAtPath(path, context) : nullptr));
}

LoadTarget* PlayerLoaderHost::levelMovie(int32_t level, void*)
{
    return wrap(m_player.levelMovie(m_player.mainDisplayList(), level, false, false));
}

int32_t PlayerLoaderHost::levelNumber(ScriptAtom value)
{
    // With an engine present its answer stands, even for integers. Without one, integer 3 gives 3
    // and a value of another kind gives -1.
    if (LegacyLoadTargets* legacy = m_player.loading().legacyTargets)
        return legacy->levelNumber(value);
    return value.kind() == ScriptAtom::kInteger ? value.asInt() : kNoLevel;
}

// ---- Rules and traces -------------------------------------------------------------------

bool PlayerLoaderHost::localFileReadDisabled(SecurityContext* context) { return m_player.localFileReadDisabledFor(context); }

bool PlayerLoaderHost::enforcesLocalSecurity() { return m_player.localSecurityEnforcement().isEnforced(); }

void PlayerLoaderHost::traceRefusal(int32_t messageId, const char* firstUrl, const char* secondUrl)
{
    DebuggerConsole* console = m_player.seams().debuggerConsole;
    if (!console)
        return;
    // The stripped copies are named locals so that their c_str pointers outlive the console call.
    // A null URL reaches the console as null, not as an empty string.
    const std::string first = urlWithoutUserInfo(firstUrl);
    const std::string second = urlWithoutUserInfo(secondUrl);
    console->consoleMessage(messageId, m_player.localizedText(messageId), firstUrl ? first.c_str() : nullptr,
                            secondUrl ? second.c_str() : nullptr);
}

} // namespace coreplayer
