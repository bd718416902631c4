#pragma once

// A loaded movie as the record a network load fills: the URLs of the load,
// held data and progress counters of the movie behind it. One per load, a
// collector object; its LoadTarget part lies at the object's start plus one
// word, where the collector's conservative step still finds the object, so
// the loader's pointer keeps it, and it the movie, alive.

#include <cstdint>

#include "player/net/UrlResolution.h"
#include "player/net/loader/LoadTarget.h"
#include "player/swf/SoundTarget.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class CorePlayer;
class ScriptPlayer;

class MovieLoadTarget : public TVgc::GCFinalizedObject, public LoadTarget, public SoundTarget {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    // Null without a movie. A sink that ends with its load is forgotten
    // before its end, which deletes it.
    static MovieLoadTarget* create(CorePlayer& player, ScriptPlayer* movie, bool endsWithLoad);
    MovieLoadTarget(CorePlayer& player, ScriptPlayer* movie, bool endsWithLoad)
        : m_player(player), m_movie(movie), m_endsWithLoad(endsWithLoad)
    {
    }

    // Null once the load ended a sink that goes with it.
    ScriptPlayer* movie() const { return m_movie; }
    const UrlResolution& requestedUrl() const { return m_requested; }
    const UrlResolution& finalUrl() const { return m_final; }
    const UrlResolution& resolvedFinalUrl() const { return m_resolvedFinal; }
    bool reportsReplacedUrl() const { return m_reportsReplacedUrl; }
    uint64_t streamId() const { return m_streamId; }
    bool redirected() const { return m_redirected; }

    void setUrls(const UrlResolution& requested, const UrlResolution& final) override;
    void setResolvedFinalUrl(const UrlResolution& url) override { m_resolvedFinal = url; }
    void markReportsReplacedUrl() override { m_reportsReplacedUrl = true; }
    const UrlResolution& currentUrl() const override { return m_current; }
    void setCurrentUrl(const UrlResolution& url) override { m_current = url; }
    void setStreamId(uint64_t id) override { m_streamId = id; }
    void setResponseHeaders(const HttpHeaders& headers) override;
    void bindRootToMovieOf(SecurityContext& context) override;

    int32_t pendingCount() const override { return 0; }
    void finishWhenDrained() override {}
    bool failed() const override;

    bool deliverProhibitedToScriptLoader(const char* text) override;
    ScriptAtom legacyObject() const override;
    ScriptAtom clipObject() const override { return ScriptAtom::undefined(); }
    ScriptThread* loadedTimeline() const override;

    int32_t payloadKind() const override;
    int32_t ownBytesLoaded() const override;
    int32_t ownBytesTotal() const override;
    int32_t bytesReceived() const override;
    int32_t expectedLength() const override;
    int32_t declaredLength() const override;

    void holdForPurpose(int32_t purpose) override;
    void resumeHeld() override;
    bool adoptSecurityDomain(SecurityContext& context) override;
    void markRedirected(bool urlChanged) override { m_redirected = true; m_urlChanged = urlChanged; }

    void startLoading() override;
    void receiveData(const uint8_t* bytes, int32_t length) override;
    void setLoadLength(int32_t total, uint32_t loadFlags) override;
    void completeLoad(bool success, int32_t swfVersion) override;
    // A Sound's level reports its file's tags through its load to the object.
    void reportId3(Id3Report mode, const uint8_t* data, int32_t length) override;

private:
    // The movie takes its sandbox from the player's table once its header
    // tells the version of its content.
    void takeSecurityContext();
    void answerTargetObject(ScriptPlayer& movie, bool success, int32_t swfVersion);
    void answerSoundObject(ScriptPlayer& movie, bool success);

    CorePlayer& m_player;
    ScriptPlayer* m_movie;
    bool m_endsWithLoad;
    UrlResolution m_requested;
    UrlResolution m_final;
    UrlResolution m_resolvedFinal;
    UrlResolution m_current;
    uint64_t m_streamId = 0;
    bool m_reportsReplacedUrl = false;
    bool m_redirected = false;
    bool m_urlChanged = false;
};

} // namespace coreplayer
