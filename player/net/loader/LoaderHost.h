#pragma once

// What a network loader asks of its player, before the player's movie
// records and debugger reach this library: the platform's stream, the
// movie records chosen by a request's kind, and the player's handling of
// the stream's events. The older engine is the player's
// (CorePlayer::legacyTargets).

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class LoadTarget;
class NetworkLoader;
class SecurityContext;
class URLStream;
class URLStreamClient;
class UrlResolution;

class LoaderHost {
public:
    virtual ~LoaderHost() = default;

    virtual CorePlayer& player() = 0;
    // The platform's stream for the client.
    virtual URLStream* newUrlStream(URLStreamClient* client) = 0;
    // The player's main URL; null before one is set.
    virtual const UrlResolution* mainUrl();

    // The stream's events, on the player's thread; the player's own
    // handling unless a host has its own. streamNewMovie answers whether
    // the target takes the data.
    virtual bool streamNewMovie(NetworkLoader& loader);
    virtual void onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length);
    virtual void onStreamLength(NetworkLoader& loader, int32_t total);
    virtual void onStreamComplete(NetworkLoader& loader);
    virtual void onStreamFailed(NetworkLoader& loader);

    // The movie records, by the request's kind.
    virtual LoadTarget* newDebugInfoLoader(ScriptAtom target) = 0;
    virtual LoadTarget* levelZeroMovie() = 0;
    virtual LoadTarget* newStreamLoader(ScriptAtom target) = 0;
    virtual LoadTarget* newDataLoader(int32_t mode) = 0;
    virtual LoadTarget* newVariablesMovie(ScriptAtom target) = 0;
    virtual LoadTarget* newPolicyFileLoader() = 0;
    // forSoundObject: target is a Sound object, whose level the movie takes,
    // keeping the sound and requestObject; otherwise target is a level.
    virtual LoadTarget* newSoundMovie(ScriptAtom target, bool forSoundObject, ScriptAtom requestObject,
                                      void* domainEnv) = 0;
    // The clip at the target path replaced by a new movie; null when no clip is there.
    virtual LoadTarget* newMovieForClip(ScriptAtom path, SecurityContext* context) = 0;
    virtual LoadTarget* levelMovie(int32_t level, void* domainEnv) = 0;
    // The older engine's number of a value, as a level.
    virtual int32_t levelNumber(ScriptAtom value) = 0;

    // Local files may not be read by the context (the settings' choice).
    virtual bool localFileReadDisabled(SecurityContext* context) = 0;
    // The player keeps remote content from local files.
    virtual bool enforcesLocalSecurity() = 0;
    // A refused load, traced to an attached debugger by its message id.
    virtual void traceRefusal(int32_t messageId, const char* firstUrl, const char* secondUrl) = 0;
};

} // namespace coreplayer
