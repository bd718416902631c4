#pragma once

// One player's use of one microphone device: the NetStreams that publish
// it, the movies that play it back themselves, its own sound transform,
// and the flags the player's tick turns into script events. The device
// hands it every message while it has demand.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "player/media/SoundXform.h"
#include "player/media/microphone/CoreMicrophone.h"
#include "player/media/microphone/MediaSinkList.h"
#include "player/swf/LocalPlaybackSource.h"

namespace coreplayer {

class MediaMessage;
class ScriptPlayer;

// A stream that publishes a microphone.
class MicrophonePublishSink {
public:
    virtual ~MicrophonePublishSink() = default;
    virtual bool isPublishing() const = 0;
    virtual uint32_t streamId() const = 0;
    // Takes the message.
    virtual void sendAudio(MediaMessage* message) = 0;
};

// What the script side of an instance does with its events; absent while
// no script object was handed out.
class MicrophoneScriptSide {
public:
    virtual ~MicrophoneScriptSide() = default;
    // Whether a script object was handed out; asked on the capture thread.
    virtual bool hasScriptObject() const = 0;
    virtual bool hasSampleDataListener() const = 0;
    virtual void activity(bool active) = 0;
    virtual void unavailable() = 0;
    // Samples as floats of -1 to 1; position counts from when sample
    // delivery began.
    virtual void sampleData(const float* samples, int32_t count, int32_t position) = 0;
};

class MicrophoneInstance : public MicrophoneConsumer, public LocalPlaybackSource {
public:
    // Plays a message of this microphone for the movie, taking it; without
    // one the movie's own live audio playout plays it.
    using LocalPlayback = std::function<void(ScriptPlayer* movie, MediaMessage* message)>;

    // The domain is the security domain of the caller that asked for it;
    // callers of other domains get instances of their own.
    MicrophoneInstance(CoreMicrophone& device, bool fromDefault, const void* domain, LocalPlayback playback);
    ~MicrophoneInstance() override;
    MicrophoneInstance(const MicrophoneInstance&) = delete;
    MicrophoneInstance& operator=(const MicrophoneInstance&) = delete;

    CoreMicrophone& device() const { return m_device; }
    bool fromDefault() const { return m_fromDefault; }
    const void* domain() const { return m_domain; }
    bool retired() const { return m_retired.load(); }
    void retire() { m_retired = true; }
    // The instance keeps the side until it goes.
    void setScriptSide(std::unique_ptr<MicrophoneScriptSide> side) { m_scriptSide = std::move(side); }
    MicrophoneScriptSide* scriptSide() const { return m_scriptSide.get(); }
    void setSoundTransform(const SoundXform& transform);
    SoundXform soundTransform() const;

    void addPublishSink(MicrophonePublishSink* stream, void** backSlot);
    void removePublishSink(MicrophonePublishSink* stream);
    // A movie taken off stops playing this microphone.
    void addPlaybackTarget(ScriptPlayer* movie, void** backSlot) override;
    void removePlaybackTarget(ScriptPlayer* movie) override;
    // The movie plays this microphone back itself, in place of the one it
    // played before, or stops playing it.
    void setLoopBack(ScriptPlayer* movie, bool on);
    // The movies' sound transforms taken again (main thread).
    void refreshPlaybackTargets();
    void clearSinks();
    void clearPublishSinks();

    // Asked to re-evaluate the device's demand; preRemoval while a
    // consumer that is about to leave still counts.
    void setDemandChanged(std::function<void(bool preRemoval)> demandChanged) { m_demandChanged = std::move(demandChanged); }
    bool takeActivityChanged() { return m_activityChanged.exchange(false); }

    // ---- MicrophoneConsumer (capture thread) ----
    // min(publishers, 2) + min(local players, 2).
    int32_t demand() const override;
    int32_t sampleDataDemand() const override;
    void markActivityChanged() override { m_activityChanged = true; }
    void deliverMessage(MediaMessage* message, int32_t timestamp) override;

private:
    CoreMicrophone& m_device;
    bool m_fromDefault;
    const void* m_domain;
    LocalPlayback m_playback;
    std::function<void(bool)> m_demandChanged;
    std::atomic<bool> m_retired{false};
    std::atomic<bool> m_activityChanged{false};
    std::unique_ptr<MicrophoneScriptSide> m_scriptSide;

    mutable std::recursive_mutex m_lock;
    SoundXform m_transform;
    MediaSinkList m_publishSinks;
    MediaMovieList m_playbackSinks;
};

} // namespace coreplayer
