#pragma once

// One playing sound of the process's mixer: what it plays, how far it got and
// how it is shaped. The mixer holds a reference while it is in its list.

#include <climits>
#include <cstdint>
#include <memory>

#include "player/media/SoundXform.h"
#include "player/media/sound/SoundFrameConverter.h"

namespace coreplayer {

class SoundDecoder;
class SoundMix;
class SoundMixClient;
class SoundChannelListener;
class ScriptThread;
class AccessContext;
struct SoundData;

struct SoundEnvelopePoint {
    uint32_t position = 0;
    uint16_t leftLevel = 0;
    uint16_t rightLevel = 0;
};

// What a script-started channel holds of its script objects, keeping them
// alive while it plays.
class ScriptChannelHold {
public:
    virtual ~ScriptChannelHold() = default;
};

struct CSoundChannel {
    static constexpr int32_t kKeptEnvelopePoints = 8;
    static constexpr int32_t kMaxBuffers = 8;

    CSoundChannel();
    ~CSoundChannel();
    CSoundChannel(const CSoundChannel&) = delete;
    CSoundChannel& operator=(const CSoundChannel&) = delete;

    void addRef() { ++refCount; }
    void release();
    void stop();
    void setTransform(const SoundXform& xform);
    void bufferPlayed(int32_t index, int32_t time);
    // The timeline frame the heard sound has reached, for streaming sound.
    int32_t streamFramePosition(int32_t now) const;

    uint8_t syncFlags = 0;
    int32_t inPoint = 0;
    int32_t outPoint = INT32_MAX;
    int32_t loops = 1;
    uint8_t envelopePointCount = 0;
    SoundEnvelopePoint envelope[kKeptEnvelopePoints];

    SoundMixClient* player = nullptr;
    SoundMix* mixer = nullptr;
    CSoundChannel* next = nullptr;
    int32_t refCount = 0;
    bool stopRequested = false;
    SoundData* sound = nullptr;
    // Started by script: its end is reported as "soundComplete".
    bool scriptStarted = false;
    // Dropped, with the listener it is, when the channel leaves the mixer
    // without an end to report.
    std::unique_ptr<ScriptChannelHold> scriptHold;
    // A timeline sound whose character asked to hear of its end.
    bool notifyCompletion = false;
    // Told of the end and asked for script samples; not owned.
    SoundChannelListener* listener = nullptr;
    // The movie that started the channel: a timeline's, or the one whose
    // script made the sound. Only compared, never read.
    const void* movie = nullptr;
    // The timeline that started a timeline sound: the sound transforms of
    // its display object and of that object's parents apply. The player
    // reads them on its own thread (SoundMix::refreshTimelineTransform), so
    // the audio thread never walks the display list.
    ScriptThread* timeline = nullptr;
    SoundXform timelineTransform;
    // The sandbox of the code that made the sound, which SoundMixer's
    // access rules ask about, and the sandbox of the sound's content,
    // recorded for the spectrum's owners. The player keeps its contexts
    // longer than its channels play.
    const AccessContext* sourceContext = nullptr;
    const AccessContext* ownerContext = nullptr;
    int32_t versionClass = 0;
    int32_t bufferFrames[kMaxBuffers] = {};
    int32_t playedFrames = 0;
    int32_t lastBufferFrames = 0;
    int32_t lastBufferTime = 0;
    // A stream channel's source: supplies the next block into the record and
    // blockAvailable, answering whether it had one.
    bool (*fetchBlock)(CSoundChannel* channel) = nullptr;
    void* streamOwner = nullptr;
    int32_t blockAvailable = 0;
    // A negative value is a gap of silence to play before the next block.
    int32_t gapFrames = 0;
    bool gapPending = false;
    bool fadeIn = true;
    bool blockSilent = false;
    bool starved = false;
    bool waitingForData = false;
    int32_t envelopePosition = 0;
    int32_t position = 0;
    int32_t endPosition = 0;
    SoundFrameMemory previous;
    std::unique_ptr<SoundDecoder> decoder;
    std::unique_ptr<SoundXform> transform;
    bool startDeferred = false;
    bool peaksRequested = false;
    int32_t leftPeak = 0;
    int32_t rightPeak = 0;
    bool completed = false;
};

} // namespace coreplayer
