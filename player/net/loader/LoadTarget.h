#pragma once

// What a load asks of the movie record it fills, before the loaded movies
// reach this library: the player's movie records implement it. A record is
// a collector object; the loader that created it keeps it reachable.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class HttpHeaders;
class ScriptThread;
class SecurityContext;
class UrlResolution;

class LoadTarget {
public:
    // Payload kinds whose own counters tell the progress of a load.
    enum PayloadKind : int32_t {
        kJpeg = 2,
        kPng = 16,
        kGif = 32,
        kJpegXr = 64,
        kAtf = 256,
    };
    static bool countsOwnBytes(int32_t kind)
    {
        return kind == kJpeg || kind == kPng || kind == kGif || kind == kJpegXr || kind == kAtf;
    }

    virtual ~LoadTarget() = default;

    // The URL asked for and the URL of the response.
    virtual void setUrls(const UrlResolution& requested, const UrlResolution& final) = 0;
    // The response's URL as the player resolves it for the requester, where
    // it is not the player's own; empty otherwise. Sinks that must name the
    // real source (policy files) read it even when script sees another URL.
    virtual void setResolvedFinalUrl(const UrlResolution& url) = 0;
    // Script is told a URL the opener chose rather than the one loaded.
    virtual void markReportsReplacedUrl() = 0;
    // The URL the record stands for now; a followed redirect moves it.
    virtual const UrlResolution& currentUrl() const = 0;
    virtual void setCurrentUrl(const UrlResolution& url) = 0;
    virtual void setStreamId(uint64_t id) = 0;
    virtual void setResponseHeaders(const HttpHeaders& headers) = 0;
    // The movie's root object belongs to the movie of the context.
    virtual void bindRootToMovieOf(SecurityContext& context) = 0;

    // Data the record took but has not worked through yet; while any is
    // left, the end of the stream waits for the record to finish by itself.
    virtual int32_t pendingCount() const = 0;
    virtual void finishWhenDrained() = 0;
    virtual bool failed() const = 0;

    // A refusal goes to the script-side loader of the record; false when it has none.
    virtual bool deliverProhibitedToScriptLoader(const char* text) = 0;
    // The older engine's object the data goes to (XML, LoadVars); undefined when none.
    virtual ScriptAtom legacyObject() const = 0;
    // The clip a clip loader's events name.
    virtual ScriptAtom clipObject() const = 0;
    // The timeline the loaded movie plays on; null when none.
    virtual ScriptThread* loadedTimeline() const = 0;

    virtual int32_t payloadKind() const = 0;
    // The image's own counters, for the payload kinds above.
    virtual int32_t ownBytesLoaded() const = 0;
    virtual int32_t ownBytesTotal() const = 0;
    virtual int32_t bytesReceived() const = 0;
    // -1 while unknown.
    virtual int32_t expectedLength() const = 0;
    virtual int32_t declaredLength() const = 0;

    // Held data waits for the policy check of a redirect; resume lets it go on.
    virtual void holdForPurpose(int32_t purpose) = 0;
    virtual void resumeHeld() = 0;
    // The record joins the context's security domain; false when it has one already.
    virtual bool adoptSecurityDomain(SecurityContext& context) = 0;
    virtual void markRedirected(bool urlChanged) = 0;

    // What the player's stream events hand the record: the stream opened,
    // a block of data, the announced length (-1 unknown) with the
    // request's kind flags as the record's load flags, and the end of the
    // load, complete or failed, for the SWF version.
    virtual void startLoading() = 0;
    virtual void receiveData(const uint8_t* bytes, int32_t length) = 0;
    virtual void setLoadLength(int32_t total, uint32_t loadFlags) = 0;
    virtual void completeLoad(bool success, int32_t swfVersion) = 0;
};

} // namespace coreplayer
