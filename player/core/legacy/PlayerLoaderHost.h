#pragma once

// The player's side of its network loads: the platform's stream, the movie
// records the player makes by a request's kind (each a MovieLoadTarget over
// a loaded movie), the movie's handling of the stream's events, and the
// player's local-file rules and debugger traces. What a load needs of the
// older engine's values goes to the player's LegacyLoadTargets; without an
// engine, a target value means a level only as an integer.

#include <string>

#include "player/net/UrlResolution.h"
#include "player/net/loader/LoaderHost.h"

namespace coreplayer {

class ScriptPlayer;

class PlayerLoaderHost : public LoaderHost {
public:
    // Borrowed; the player outlives the host.
    explicit PlayerLoaderHost(CorePlayer& player) : m_player(player) {}

    CorePlayer& player() override { return m_player; }
    URLStream* newUrlStream(URLStreamClient* client) override;
    // The player's main URL, else the level-0 movie's; null before either.
    const UrlResolution* mainUrl() override;

    LoadTarget* newDebugInfoLoader(ScriptAtom target) override;
    LoadTarget* levelZeroMovie() override;
    LoadTarget* newStreamLoader(ScriptAtom target) override;
    LoadTarget* newDataLoader(int32_t mode) override;
    LoadTarget* newVariablesMovie(ScriptAtom target) override;
    LoadTarget* newPolicyFileLoader() override;
    LoadTarget* newSoundMovie(ScriptAtom target, bool forSoundObject, ScriptAtom requestObject, void* domainEnv) override;
    LoadTarget* newMovieForClip(ScriptAtom path, SecurityContext* context) override;
    LoadTarget* levelMovie(int32_t level, void* domainEnv) override;
    int32_t levelNumber(ScriptAtom value) override;

    bool localFileReadDisabled(SecurityContext* context) override;
    bool enforcesLocalSecurity() override;
    void traceRefusal(int32_t messageId, const char* firstUrl, const char* secondUrl) override;

private:
    LoadTarget* wrap(ScriptPlayer* movie);
    LoadTarget* wrapSink(ScriptPlayer* sink);

    CorePlayer& m_player;
    // The movie's URL text the resolution was made from.
    std::string m_mainUrlText;
    UrlResolution m_mainUrl;
};

} // namespace coreplayer
