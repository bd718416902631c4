/*
 * Turns queued media messages into samples and pushes them into a pipeline, audio and video
 * interleaved by time. openPipeline() settles the formats, starts the pipeline and queues the
 * configurations and stored samples it must see first. After that feedPass() finds the time of a
 * pending resync and interleave() pushes until something holds it back. Samples in m_present go
 * ahead of new messages, and a refused message stays at the head of its queue for the next pass.
 * Samples are reference counted, so each holder here adds and releases its own reference.
 */
#include "player/net/stream/StreamFeeder.h"

#include <algorithm>

#include "player/media/StreamSample.h"
#include "player/media/sound/StreamAudioFormat.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/MediaChannels.h"

namespace coreplayer {

namespace {

// Audio and video must stay 0 and 1: interleave() finds the other channel as 1 - chosen and
// indexes m_blocked with both.
constexpr int32_t kAudio = 0;
constexpr int32_t kVideo = 1;
constexpr int32_t kData = 2;
constexpr int32_t kAacFormat = 0xA0;
constexpr int32_t kVp6 = 4;
constexpr int32_t kVp6Alpha = 5;
// The frame kind of a configuration or an end of sequence.
constexpr int32_t kConfigurationFrame = 4;
constexpr uint8_t kDisposableFrame = 3;
constexpr uint8_t kGeneratedKeyFrame = 4;
constexpr uint32_t kEarlyDataMs = 9;

bool isAacSequenceHeader(const MediaMessage& message)
{
    return message.kind() == kMessageKindAudio && message.dataSize() >= 2 &&
           (message.data()[0] & 0xf0) == kAacFormat && message.data()[1] == 0;
}

// The bytes of the tag's own header before the media data the decoders read.
int32_t mediaHeaderLength(const MediaMessage& message)
{
    if (message.dataSize() == 0)
        return 0;
    const int32_t codec = message.codecId();
    int32_t length = 1;
    if (message.kind() == kMessageKindAudio)
        length = (message.data()[0] & 0xf0) == kAacFormat ? 2 : 1;
    else if (codec == kAvcCodecId)
        length = 5;
    else if (codec == kVp6 || codec == kVp6Alpha)
        length = 2;
    // A cut-off message keeps the header within its data: 3 bytes of AVC give 3, not 5.
    return std::min(length, int32_t(message.dataSize()));
}

// The command of a command frame: after the AVC packet header for AVC.
int32_t commandOf(const MediaMessage& message)
{
    const uint32_t at = message.codecId() == kAvcCodecId ? 5 : 1;
    // A message too short to hold a command gives -1, which matches none of the commands tested
    // for.
    return message.dataSize() > at ? message.data()[at] : -1;
}

// A null message is no command, so a caller may pass the next link of a queue unchecked.
bool isCommand(const MediaMessage* message, int32_t a, int32_t b)
{
    if (!message || videoFrameType(*message) != kCommandFrame)
        return false;
    const int32_t command = commandOf(*message);
    return command == a || command == b;
}

PcmFormat descriptorOf(int32_t soundByte)
{
    // The upper four bits name the codec and are masked off; rate, sample size and channels lie in
    // the lower four.
    const PcmLayout layout = parseSoundFormatWord(soundByte & 0x0f);
    PcmFormat format;
    format.sampleRate = uint32_t(layout.rate);
    format.channels = uint8_t(layout.channels);
    format.bytesPerSample = uint8_t(layout.bytesPerSample);
    return format;
}

// Builds a second sample with the same content, so the cached one keeps its own time. The caller
// holds the new reference.
StreamSample* restamped(const StreamSample& sample, uint32_t time)
{
    StreamSample::Fields fields;
    fields.kind = sample.kind();
    fields.timestamp = int32_t(time);
    fields.headerLength = sample.headerLength();
    fields.videoFrameType = sample.videoFrameType();
    fields.changedCodec = sample.changedCodec();
    fields.changedPcm = sample.changedPcm();
    return StreamSample::create(fields, sample.payload(), sample.payloadSize());
}

bool isVideoSample(const StreamSample& sample)
{
    return sample.kind() == kMediaVideo || sample.kind() == kMediaVideoConfiguration;
}

// The count comes from the pipeline and is clamped, so the search cannot run past the array.
bool listed(const std::array<int32_t, FeedCodecLists::kCapacity>& list, int32_t count, int32_t value)
{
    return std::find(list.begin(), list.begin() + std::clamp(count, 0, FeedCodecLists::kCapacity), value) !=
           list.begin() + std::clamp(count, 0, FeedCodecLists::kCapacity);
}

} // namespace

uint32_t pipelineLatencyMs(uint32_t bufferTimeMs)
{
    if (bufferTimeMs == 0)
        return 0;
    // 1000 ms of buffer give 650. Values below 350 and from 2350 on give 2000, while 350 to 449
    // would fall under 100 and are raised to it.
    const uint32_t latency = bufferTimeMs >= 350 && bufferTimeMs < 2350 ? bufferTimeMs - 350 : 2000;
    return std::max<uint32_t>(latency, 100);
}

StreamFeeder::StreamFeeder(FeedOwner& owner, FeedChannels& channels) : m_owner(owner), m_channels(channels) {}

StreamFeeder::~StreamFeeder() { clearSamples(); }

void StreamFeeder::clearSamples()
{
    for (StreamSample* sample : m_present)
        sample->release();
    m_present.clear();
    cache(m_avcConfiguration, nullptr);
    cache(m_aacConfiguration, nullptr);
    m_store.clearAll();
}

void StreamFeeder::cache(StreamSample*& slot, StreamSample* sample)
{
    // The new reference is taken before the old one is dropped, so caching the sample already in
    // the slot does not free it. A null sample empties the slot.
    if (sample)
        sample->addRef();
    if (slot)
        slot->release();
    slot = sample;
}

// ---- Probing ------------------------------------------------------------------------

void StreamFeeder::probeFormats()
{
    // Metadata reaches the script before the pipeline opens.
    while (const MediaMessage* data = m_channels.head(kData)) {
        // Data up to 9 ms is handed over; the first later message ends the loop and stays queued.
        if (data->timestamp() > kEarlyDataMs)
            break;
        m_owner.deliverData(m_channels.take(kData));
    }
    const MediaMessage* video = m_channels.head(kVideo);
    // A codec of 0 counts as no video. A missing or empty head leaves the earlier result as it
    // was.
    if (video && video->dataSize())
        m_probedVideo = video->data()[0] & 0x0f ? video->data()[0] & 0x0f : kNoTrack;

    const MediaMessage* audio = m_channels.head(kAudio);
    const MediaMessage* chosen = nullptr;
    // Empty audio messages tell nothing of the format, so the search goes on to the first one with
    // data, or ends at the last one if all are empty.
    for (const MediaMessage* message = audio; message; message = message->next) {
        chosen = message;
        if (message->dataSize() || !message->next)
            break;
    }
    if (!chosen) {
        m_probedAudio = kNoTrack;
    } else {
        // The difference is signed, so audio that starts before the video comes out negative
        // rather than as a huge gap.
        const int64_t after = video ? int64_t(chosen->timestamp()) - int64_t(video->timestamp()) : 0;
        // Audio that begins shortly after the video gets a marker at the video's time. This holds
        // just for the first queued audio message, not for one found behind empty ones.
        if (video && chosen == audio && after >= 1 && after < int64_t(kAudioAfterVideoLimitMs))
            queueMarker(video->timestamp());
        // Audio with data that is not too late supplies its first byte. Otherwise audio later than
        // the video counts as no track, and empty audio without a later start falls back to the
        // default sound byte.
        if ((!video || after < int64_t(kAudioAfterVideoLimitMs)) && chosen->dataSize())
            m_probedAudio = chosen->data()[0];
        else if (video && after > 0)
            m_probedAudio = kNoTrack;
        else
            m_probedAudio = kDefaultSoundByte;
    }
    // A sound byte of 0xAF splits into format 0xA0 and the descriptor of 0x0F.
    m_audioFormat = m_probedAudio == kNoTrack ? kNoTrack : m_probedAudio & 0xf0;
    m_audioDescriptor = m_probedAudio == kNoTrack ? PcmFormat{} : descriptorOf(m_probedAudio);
    if (m_probedVideo != kNoTrack)
        m_videoCodec = m_probedVideo;
}

bool StreamFeeder::ready()
{
    if (!generated() && !m_owner.playStartSeen())
        return false;
    const uint32_t bufferTime = m_owner.bufferTimeMs();
    const bool direct = m_owner.directQueueMode();
    if (bufferTime == 0 && !direct)
        return false;
    const uint32_t held = m_owner.heldMs();
    if (!held) {
        // With no media held, the clock can still start for a stream of data messages, from the
        // first one's time or from 0. The answer stays false, since there is nothing to open a
        // pipeline for.
        if (bufferTime && !m_owner.buffering() && !m_owner.dataClockStarted()) {
            const MediaMessage* data = m_channels.head(kData);
            m_owner.startDataClock(data ? data->timestamp() : 0);
            m_resyncPending = false;
        }
        return false;
    }
    const uint32_t length = std::max(m_owner.bufferLengthMs(), held);
    const bool bothHeads = m_channels.head(kAudio) && m_channels.head(kVideo);
    // Two tests must both pass. This one asks whether buffering is satisfied, by length, by the
    // end of the data, by both tracks being present or because no buffering is going on.
    const bool enough = m_owner.dataEnded() || length >= kReadyBufferMs || bufferTime == 0 || bothHeads ||
                        !m_owner.buffering();
    // The second test matters in direct queue mode alone: there a short queue has to show both
    // tracks, or have had no push for a while.
    const bool started = length >= kReadyDirectMs || !direct || bothHeads || m_owner.sinceLastPush() > kDirectQuietMs;
    return enough && started;
}

StreamFeeder::OpenResult StreamFeeder::openPipeline(FeedPipeline* made)
{
    // Cleared first, so that a stopped or failed opening leaves no pipeline behind for feedPass()
    // to use.
    m_pipeline = nullptr;
    // An empty store means that nothing was fed before, so the formats are read from the queues.
    // Otherwise the formats already known are kept for the rebuilt pipeline.
    if (m_store.empty()) {
        m_audioDescriptor = PcmFormat{};
        probeFormats();
    }
    if (!hasVideo() && !hasAudio()) {
        m_playStopped = true;
        m_owner.raiseStatus("NetStream.Play.Stop", "status");
        return OpenResult::kStopped;
    }
    const uint32_t bufferTime = m_owner.bufferTimeMs();
    // The order counts: a null pipeline fails before it is asked for its codecs, and it is started
    // only once both formats are accepted.
    if (!made || !codecsAccepted(*made, m_videoCodec, m_audioFormat) ||
        !made->startPipeline(m_videoCodec, m_audioFormat, m_audioDescriptor, pipelineLatencyMs(bufferTime))) {
        // A failure: the stream's status closes it.
        m_owner.raiseStatus("NetStream.Play.Failed", "error");
        m_owner.raiseStatus("NetStream.Play.Stop", "status");
        return OpenResult::kFailed;
    }
    m_pipeline = made;
    requestResync(-1);
    // The configurations are queued ahead of the stored samples further down, because a decoder
    // needs them before the frames.
    if (hasAudio())
        replayAudioConfig(-1);
    if (hasVideo()) {
        replayVideoConfig();
        m_firstFramePending = true;
    }
    if (!m_store.empty()) {
        // A rebuilt pipeline starts from what the old one was fed.
        m_store.trim(m_owner.playheadMs());
        // Stored video sets the restart time when there is any, else stored audio does.
        const SimpleArray<StreamSample*>& from = m_store.video().count() ? m_store.video() : m_store.audio();
        if (from.count()) {
            m_resyncTime = from[0]->timestamp();
            m_pipeline->flushFrom(uint32_t(m_resyncTime));
        }
        replaySampleStore();
    }
    // With a buffer time set, the pipeline is opened paused at the playhead, and m_pipelinePaused
    // records it.
    if (bufferTime) {
        m_pipeline->pauseAt(m_owner.playheadMs());
        m_pipelinePaused = true;
    }
    return OpenResult::kOpened;
}

// ---- The decode thread's pass ----------------------------------------------------------

bool StreamFeeder::ending()
{
    if (m_owner.stopSeenAfterStart())
        return true;
    return generated() && m_owner.endOfStream();
}

void StreamFeeder::feedPass()
{
    // A refusal counts for one pass, so both channels are offered again here.
    m_blocked = {false, false};
    // A pending format change stops feeding altogether, and so does a pause in direct queue mode.
    // A resync can still be worked out in either case.
    bool mayFeed = !m_formatChangePending && !(m_owner.directQueueMode() && m_owner.paused());
    const bool end = ending();
    // A negative resync time means that the time is still to be found from the queues.
    if (m_resyncPending && m_resyncTime < 0 && m_pipeline)
        resynchronise(mayFeed, end);
    // Reset on every pass, because interleave() lowers it when it meets a format change.
    m_limit = m_feedLimit;
    if (mayFeed && m_pipeline)
        interleave();
}

void StreamFeeder::resynchronise(bool& mayFeed, bool end)
{
    const MediaMessage* audio = m_channels.head(kAudio);
    const MediaMessage* video = m_channels.head(kVideo);
    const MediaMessage* data = m_channels.head(kData);
    // Says whether to stop waiting for the preferred track and take the time from another queue:
    // at once in direct queue mode, and with a buffer time when buffering is over or the data has
    // ended.
    bool waitAll = false;
    if (m_owner.directQueueMode())
        waitAll = true;
    else if (m_owner.bufferTimeMs() != 0)
        waitAll = end || !m_owner.buffering();

    // Without audio the video head gives the time. After the end was signalled, the last frame's
    // time stands in for a missing head.
    if (!hasAudio()) {
        const MediaMessage* head = video;
        if (!head && waitAll)
            head = audio ? audio : data;
        int64_t time = -1;
        if (head)
            time = head->timestamp();
        else if (m_endSignalled)
            time = m_lastFrameTime;
        // After a seek the target wins over the frame found: with a target of 5000 and a first
        // frame at 4800, the resync is at 5000. Generated streams take the frame's time.
        if (time >= 0)
            m_resyncTime = generated() || m_seekTarget == kNone ? time : int64_t(m_seekTarget);
    } else {
        int64_t start = -1;
        if (audio)
            start = audio->timestamp();
        else if (m_endSignalled)
            start = m_audioClockBase;
        if (start >= 0) {
            m_resyncTime = start;
            // The pipeline restarts a little before the audio when the seek
            // landed between two pictures, so the first one can be shown.
            if (video && int64_t(video->timestamp()) < start && video->timestamp() >= m_seekTarget) {
                // The lead is cut short at the video head, so the restart never falls before the
                // picture it is meant to show.
                const int64_t restart =
                    std::max(start - int64_t(kSeekRestartLeadMs), int64_t(video->timestamp()));
                queueMarker(uint32_t(restart));
                m_resyncTime = restart;
                m_resyncMarkerQueued = true;
            }
        } else if (!m_endSignalled && waitAll && (video || data)) {
            // No audio has come and waiting is over, so a marker at the head of video or data
            // takes its place as the starting point.
            const MediaMessage* head = video ? video : data;
            queueMarker(head->timestamp());
            m_resyncTime = head->timestamp();
            m_resyncMarkerQueued = true;
        }
    }
    // Without a time nothing may be fed; the time stays negative, so the next pass tries again.
    if (m_resyncTime < 0) {
        mayFeed = false;
    } else if (m_flushPending) {
        // The flag is cleared so that one request flushes once, and the flush comes before the
        // waiting samples are pushed, so that it does not hit them.
        m_flushPending = false;
        m_pipeline->flushFrom(uint32_t(m_resyncTime));
    }
    pushPresentList();
}

void StreamFeeder::interleave()
{
    while (m_pipeline) {
        const MediaMessage* audio = m_channels.head(kAudio);
        const MediaMessage* video = m_channels.head(kVideo);
        int32_t chosen;
        // The earlier head goes first, and video wins a tie: audio and video both at 40 send the
        // video. A blocked or empty channel leaves the turn to the other.
        if (m_blocked[kVideo] || !video)
            chosen = kAudio;
        else if (m_blocked[kAudio] || !audio)
            chosen = kVideo;
        else
            chosen = audio->timestamp() < video->timestamp() ? kAudio : kVideo;
        const int32_t other = 1 - chosen;
        const MediaMessage* message = chosen == kAudio ? audio : video;

        // Video is chosen only when it has a head, so a missing message means that no audio is
        // queued and video is blocked or missing too.
        if (!message) {
            if (!endOrRebuffer(chosen))
                return;
            if (m_blocked[size_t(other)] || !m_channels.head(other))
                return;
            continue;
        }

        // The first meeting with a change blocks this channel and caps the limit at its time, so
        // the other one can drain up to it. For a change in video at 1000, audio up to and
        // including 1000 still goes. Meeting the change again ends the pass.
        if (switchFormatIfNeeded(chosen)) {
            if (m_blocked[size_t(chosen)])
                return;
            m_blocked[size_t(chosen)] = true;
            m_limit = message->timestamp();
            continue;
        }
        const uint32_t time = message->timestamp();
        // The subtraction is unsigned, so a time behind the playhead becomes a huge value and one
        // comparison covers both directions.
        if (chosen == kVideo && m_owner.progressiveSource() && !hasAudio() && !m_resyncPending &&
            m_lastVideoFed != kNone && time - m_owner.playheadMs() > kVideoJumpMs) {
            // A jump far ahead of the playhead, or any jump back.
            m_resyncTime = time;
            m_resyncPending = true;
        }
        (chosen == kAudio ? m_lastAudioFed : m_lastVideoFed) = time;
        // The last-fed time was set just above, so it can name a message that the limit or a
        // refusal still holds in the queue.
        if (m_limit < time)
            return;

        if (pushMessage(chosen))
            continue;
        m_blocked[size_t(chosen)] = true;
        // One refusal does not end the pass while the other channel has something to offer.
        if (!m_blocked[size_t(other)] && m_channels.head(other))
            continue;
        // Past this line the refused message is video, the stream has audio, and none of it is
        // queued or refused.
        if (m_channels.head(kAudio) || !hasAudio() || chosen == kAudio || m_blocked[kAudio])
            return;
        // Video is refused while the audio it waits for does not come: the
        // stream goes on with video alone from the playhead.
        const uint32_t playhead = m_owner.playheadMs();
        // The sum is made in 64 bits so that it cannot wrap near the top of the 32-bit clock. A
        // queued gap marker rules the switch out, since it already accounts for the missing sound.
        if (m_lastAudioFed != kNone && m_lastAudioFed < time && m_renderPath == kSoftwarePath &&
            uint64_t(m_lastAudioFed) < uint64_t(playhead) + kVideoOnlyLeadMs && !m_resyncMarkerQueued) {
            m_resyncTime = playhead;
            m_audioFormat = kNoTrack;
            m_probedAudio = kNoTrack;
            m_resyncPending = true;
        }
        return;
    }
}

bool StreamFeeder::endOrRebuffer(int32_t chosen)
{
    const bool otherHead = m_channels.head(1 - chosen) != nullptr;
    const bool generatedEnd = generated() && m_owner.endOfStream();
    // With the other channel still queued, just a generated stream at its end counts as ended.
    // With both empty, a stop seen after the start or data held by the pump counts too.
    const bool dataEnded =
        (otherHead && generatedEnd) ||
        (!otherHead && (m_owner.stopSeenAfterStart() || m_owner.dataHeldByPump() || generatedEnd));
    if (dataEnded && !m_owner.paused()) {
        // Messages left in either queue, such as refused video, must go in before the end is
        // signalled; false ends the pass for them.
        if (m_channels.head(kAudio) || m_channels.head(kVideo))
            return false;
        // The flag keeps later passes from signalling the same end again.
        if (!m_endSignalled) {
            m_endSignalled = true;
            m_pipeline->signalEnd();
        }
    }
    // Runs for an empty queue with little buffered. Waiting data, the end of the stream or a
    // queued marker explains the silence, so none of them leads to buffering.
    if (m_owner.bufferTimeMs() != 0 && m_owner.bufferLengthMs() <= kRebufferLengthMs && !m_channels.head(kData) &&
        !m_owner.endOfStream() && !m_resyncMarkerQueued)
        m_owner.enterBuffering();
    // A paused stream skips the block above, so its end is signalled here once no video is queued
    // and audio is missing or refused.
    if (m_owner.paused() && !generated() && !m_endSignalled && !m_channels.head(kVideo) &&
        (!m_channels.head(kAudio) || m_blocked[kAudio]) && m_owner.endOfStream()) {
        m_pipeline->signalEnd();
        m_endSignalled = true;
    }
    return true;
}

// ---- Format switches ----------------------------------------------------------------

bool StreamFeeder::codecsAccepted(FeedPipeline& pipeline, int32_t videoCodec, int32_t audioFormat)
{
    // A track that is absent is accepted without a look at the lists, so a stream of audio alone
    // does not fail for its video.
    FeedCodecLists lists;
    pipeline.codecLists(lists);
    const bool video = videoCodec == kNoTrack || listed(lists.video, lists.videoCount, videoCodec);
    const bool audio = audioFormat == kNoTrack || listed(lists.audio, lists.audioCount, audioFormat);
    return video && audio;
}

// Compares the whole message, its own header bytes included. Without a cached header the answer is
// false.
bool StreamFeeder::sameAsCachedAvc(const uint8_t* bytes, uint32_t size) const
{
    return m_avcConfiguration && uint32_t(m_avcConfiguration->payloadSize()) == size &&
           std::equal(bytes, bytes + size, m_avcConfiguration->payload());
}

bool StreamFeeder::switchFormatIfNeeded(int32_t channel)
{
    const MediaMessage* message = m_channels.head(channel);
    // True from here means that the message has to wait. An empty message names no format and so
    // never starts a switch.
    if (!message || !message->dataSize() || !m_pipeline)
        return false;
    return channel == kVideo ? switchVideo(*message) : switchAudio(*message);
}

bool StreamFeeder::pushFormatChange(int32_t kind, uint32_t time, int32_t codec, const PcmFormat& pcm)
{
    StreamSample::Fields fields;
    fields.kind = kind;
    fields.timestamp = int32_t(time);
    fields.changedCodec = codec;
    fields.changedPcm = pcm;
    StreamSample* sample = StreamSample::create(fields, nullptr, 0);
    const bool taken = m_pipeline->pushSample(sample);
    // Drops the creating reference whether or not the sample was taken; after a refusal the caller
    // starts over with a new one.
    sample->release();
    return taken;
}

bool StreamFeeder::switchVideo(const MediaMessage& message)
{
    const int32_t codec = message.codecId();
    // Without a cached header (the first one, or after a rebuild dropped
    // it) a header is no change.
    const bool newAvcHeader = isAvcPacket(message, kAvcSequenceHeader) && videoFrameType(message) != kCommandFrame &&
                              m_avcConfiguration && !sameAsCachedAvc(message.data(), message.dataSize());
    if (codec == m_probedVideo && !newAvcHeader)
        return false;
    // The running pipeline must both know the new codec and agree to change to it in place;
    // otherwise it has to be rebuilt, as below.
    if (hasVideo() && codecsAccepted(*m_pipeline, codec, m_audioFormat) && m_pipeline->acceptsFormatChange(codec, m_audioFormat)) {
        // On a refusal the codec fields stay as they were, so the next pass detects the same
        // change and tries again.
        if (!pushFormatChange(kMediaVideoConfiguration, message.timestamp(), codec, {}))
            return true;
        m_videoCodec = codec;
        m_probedVideo = codec;
        // The header is cached before it is pushed. If that push is refused, the next pass finds
        // it equal to the cached one and sends no second format change.
        if (isAvcPacket(message, kAvcSequenceHeader)) {
            StreamSample::Fields fields;
            fields.kind = kMediaVideo;
            fields.timestamp = int32_t(message.timestamp());
            fields.headerLength = mediaHeaderLength(message);
            fields.videoFrameType = kConfigurationFrame;
            StreamSample* header = StreamSample::create(fields, message.data(), int32_t(message.dataSize()));
            cache(m_avcConfiguration, header);
            header->release();
        }
        return false;
    }
    // Audio older than the change still belongs to the present pipeline and is fed first. After
    // that the pending flag stops feedPass() from feeding.
    const MediaMessage* audio = m_channels.head(kAudio);
    if (audio && audio->timestamp() < message.timestamp())
        return true;
    m_formatChangePending = true;
    if (newAvcHeader)
        cache(m_avcConfiguration, nullptr);
    return true;
}

bool StreamFeeder::switchAudio(const MediaMessage& message)
{
    const int32_t soundByte = message.data()[0];
    // The whole byte is compared, so a change from stereo to mono within one codec also counts as
    // a switch.
    if (soundByte == m_probedAudio)
        return false;
    const int32_t format = soundByte & 0xf0;
    const PcmFormat pcm = descriptorOf(soundByte);
    if (codecsAccepted(*m_pipeline, m_videoCodec, format) && m_pipeline->acceptsFormatChange(m_videoCodec, format)) {
        if (!pushFormatChange(kMediaAudioConfiguration, message.timestamp(), format, pcm))
            return true;
        m_audioFormat = format;
        m_audioDescriptor = pcm;
        // Queued now that the new format is set, because replayAudioConfig() does nothing unless
        // that format is AAC.
        replayAudioConfig(-1);
        if (!m_owner.paused() && !m_owner.soundActive() && m_renderPath == kSoftwarePath)
            requestResync(message.timestamp());
        // Recorded only after the change was taken, so a refused one is found again.
        m_probedAudio = soundByte;
        return false;
    }
    // Audio waits for video of its time still in the current format.
    const MediaMessage* video = m_channels.head(kVideo);
    if (video && video->timestamp() < message.timestamp())
        return true;
    // Video of the same time also goes first if it is a frame in the current codec. A sequence
    // header or a command does not hold the audio back.
    if (video && video->timestamp() == message.timestamp() && video->codecId() == m_videoCodec &&
        !isAvcPacket(*video, kAvcSequenceHeader) && videoFrameType(*video) != kCommandFrame)
        return true;
    m_formatChangePending = true;
    return true;
}

// ---- Pushing ------------------------------------------------------------------------

bool StreamFeeder::pushStored(StreamSample* sample)
{
    // Once taken, the list's reference is released here; after a refusal the caller still holds it
    // and must keep the sample.
    if (!m_pipeline->pushSample(sample))
        return false;
    // A replayed header that differs from the cached one replaces it, so that later headers are
    // compared with what the pipeline last got.
    if (sample->kind() == kMediaVideo && sample->videoFrameType() == kConfigurationFrame &&
        sample->payloadSize() >= 2 && sample->payload()[1] == kAvcSequenceHeader &&
        !sameAsCachedAvc(sample->payload(), uint32_t(sample->payloadSize())))
        cache(m_avcConfiguration, sample);
    sample->release();
    return true;
}

bool StreamFeeder::pushPresentList()
{
    if (m_present.empty() || !m_pipeline)
        return m_present.empty();
    // Audio and markers first, then video, each in order up to a refusal.
    std::vector<StreamSample*> left;
    bool refused = false;
    for (StreamSample* sample : m_present) {
        // After a refusal the rest of the same group waits too, which keeps its order, but the
        // other group still gets its turn. With audio 1, video 1 and audio 2 queued and audio 1
        // refused, video 1 goes in and audio 1 and 2 remain.
        if (isVideoSample(*sample) || refused || !pushStored(sample)) {
            refused = refused || !isVideoSample(*sample);
            left.push_back(sample);
        }
    }
    m_present.clear();
    refused = false;
    for (StreamSample* sample : left) {
        if (!isVideoSample(*sample) || refused || !pushStored(sample)) {
            refused = refused || isVideoSample(*sample);
            m_present.push_back(sample);
        }
    }
    return m_present.empty();
}

void StreamFeeder::queueMarker(uint32_t time)
{
    StreamSample::Fields fields;
    fields.kind = kMediaAudioGap;
    fields.timestamp = int32_t(time);
    queue(StreamSample::create(fields, nullptr, 0));
}

bool StreamFeeder::actOnCommand(const MediaMessage& message)
{
    const int32_t command = commandOf(message);
    if (command == 0 || command == 2) {
        // The start of a client-side seek: the frames after it restart
        // the pipeline unless they end the seek at once.
        const MediaMessage* next = message.next;
        // What follows decides how the command is handled, so it stays at the head until another
        // message arrives.
        if (!next)
            return false;
        if (!isCommand(next, 1, 3) && !m_bufferSeekInProgress) {
            m_firstFramePending = true;
            // The flush starts one past the command's time, which matches the times pushMessage()
            // gives to the frames of the seek.
            m_pipeline->flushFrom(message.timestamp() + 1);
            replayVideoConfig();
            replayAudioConfig(int64_t(message.timestamp()) + 1);
            // With no audio queued, a marker stands at the new start in its place.
            if (!m_channels.head(kAudio) && hasAudio())
                queueMarker(message.timestamp() + 1);
        }
        m_inSeekFrames = true;
    } else if (command == 1 || command == 3) {
        m_inSeekFrames = false;
    }
    m_channels.take(kVideo)->release();
    return true;
}

bool StreamFeeder::pushMessage(int32_t channel)
{
    // Configurations, markers and replayed samples have to be in before any new message, so one of
    // them refused holds this message back as well.
    if (!m_pipeline || !pushPresentList())
        return false;
    const MediaMessage* message = m_channels.head(channel);
    if (!message)
        return false;
    const bool video = channel == kVideo;
    if (video && videoFrameType(*message) == kCommandFrame)
        return actOnCommand(*message);

    StreamSample::Fields fields;
    fields.kind = video ? kMediaVideo : kMediaAudio;
    fields.timestamp = int32_t(message->timestamp());
    fields.headerLength = mediaHeaderLength(*message);
    const bool configuration = video ? isAvcPacket(*message, -1) : isAacSequenceHeader(*message);
    // The flag follows the latest audio message offered: an empty one sets it and the next one
    // with data clears it.
    if (!video) {
        // An empty audio message marks a gap in the sound.
        m_resyncMarkerQueued = message->dataSize() == 0;
        if (!message->dataSize())
            fields.kind = kMediaAudioGap;
    }
    if (configuration) {
        fields.videoFrameType = kConfigurationFrame;
    } else if (video) {
        // A generated key frame, 4, becomes 0; types up to 3 stay as they are.
        const uint8_t type = videoFrameType(*message);
        // Frame types past the command frame are no kind of their own:
        // they decode as inter frames.
        fields.videoFrameType = type == kGeneratedKeyFrame ? 0 : type <= kDisposableFrame ? type : 2;
    }
    // Frames inside a seek are moved around their time: with a command and frames all at 1000,
    // each goes in as 999 except the last before the next command, which goes in as 1001, the time
    // flushed from. The last one queued waits, since its follower decides.
    if (video && m_inSeekFrames) {
        const MediaMessage* next = message->next;
        if (!next)
            return false;
        fields.timestamp += videoFrameType(*next) == kCommandFrame ? 1 : -1;
    }
    StreamSample* sample = StreamSample::create(fields, message->data(), int32_t(message->dataSize()));
    if (!m_pipeline->pushSample(sample)) {
        sample->release();
        return false;
    }
    // Remembered only after the pipeline took it, so a rebuilt pipeline is not given samples that
    // are also still queued as messages.
    m_store.rememberSample(sample);
    if (video ? isAvcPacket(*message, kAvcSequenceHeader) : configuration)
        cache(video ? m_avcConfiguration : m_aacConfiguration, sample);
    sample->release();
    m_owner.countPlayed(message->dataSize());
    // The message is released last, because its size and packet type are read up to the line
    // before.
    m_channels.take(channel)->release();
    return true;
}

// ---- Replays ------------------------------------------------------------------------

void StreamFeeder::replayAudioConfig(int64_t time)
{
    if (m_audioFormat != kAacFormat || !m_aacConfiguration)
        return;
    const MediaMessage* audio = m_channels.head(kAudio);
    const bool headIsConfiguration = audio && isAacSequenceHeader(*audio);
    // A negative time stands for that of the audio head, so it needs one. A head that is itself a
    // configuration makes the replay needless.
    if (headIsConfiguration || (time < 0 && !audio))
        return;
    queue(restamped(*m_aacConfiguration, time < 0 ? audio->timestamp() : uint32_t(time)));
}

void StreamFeeder::replayVideoConfig()
{
    if (m_videoCodec != kAvcCodecId || !m_avcConfiguration)
        return;
    const MediaMessage* video = m_channels.head(kVideo);
    if (video && isAvcPacket(*video, kAvcSequenceHeader))
        return;
    // With no video queued, the header takes the playhead's time.
    queue(restamped(*m_avcConfiguration, video ? video->timestamp() : m_owner.playheadMs()));
}

void StreamFeeder::trimSampleStore(uint32_t time) { m_store.trim(time); }

void StreamFeeder::replaySampleStore()
{
    auto replay = [this](StreamSample* sample) {
        // The store keeps its reference, so the queued use needs one of its own, which
        // pushStored() releases once the sample is taken.
        sample->addRef();
        queue(sample);
    };
    // The retained configuration goes ahead of the video, whose frames may depend on it.
    if (StreamSample* configuration = m_store.retained())
        replay(configuration);
    for (uint32_t i = 0; i < m_store.video().count(); ++i)
        replay(m_store.video()[i]);
    for (uint32_t i = 0; i < m_store.audio().count(); ++i)
        replay(m_store.audio()[i]);
}

} // namespace coreplayer
