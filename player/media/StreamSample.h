#pragma once

// One demultiplexed message of a stream: an FLV audio, video or
// configuration tag with its payload. Shared between the demultiplexer, the
// pipeline's queues and its decoders by counting references; the last
// release frees it.

#include <atomic>
#include <cstdint>
#include <vector>

#include "player/media/PcmFormat.h"

namespace coreplayer {

enum StreamSampleKind : int32_t {
    kMediaAudio = 8,
    kMediaVideo = 9,
    // Silence until the next audio message's time.
    kMediaAudioGap = 10,
    kMediaAudioConfiguration = 11,
    kMediaVideoConfiguration = 12,
};

// The frame type of a video message, as the FLV video tag carries it.
enum VideoFrameType : int32_t {
    kVideoKeyFrame = 1,
    kVideoInterFrame = 2,
    kVideoGeneratedKeyFrame = 4,
};

class StreamSample {
public:
    struct Fields {
        int32_t kind = kMediaAudio;
        int32_t timestamp = 0;
        // Bytes of the payload before the media data (the tag's own header).
        int32_t headerLength = 0;
        int32_t videoFrameType = 0;
        // A configuration message's new codec: the audio format id (the
        // FLV sound format in the high nibble) with the PCM it decodes to,
        // or the video codec id.
        int32_t changedCodec = 0;
        PcmFormat changedPcm;
    };

    // The message holds one reference, its creator's.
    static StreamSample* create(const Fields& fields, const uint8_t* payload, int32_t size);

    StreamSample(const StreamSample&) = delete;
    StreamSample& operator=(const StreamSample&) = delete;

    void addRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    int32_t kind() const { return m_fields.kind; }
    int32_t timestamp() const { return m_fields.timestamp; }
    int32_t headerLength() const { return m_fields.headerLength; }
    int32_t videoFrameType() const { return m_fields.videoFrameType; }
    int32_t changedCodec() const { return m_fields.changedCodec; }
    const PcmFormat& changedPcm() const { return m_fields.changedPcm; }
    int32_t payloadSize() const { return static_cast<int32_t>(m_payload.size()); }
    const uint8_t* payload() const { return m_payload.data(); }

private:
    StreamSample(const Fields& fields, const uint8_t* payload, int32_t size);
    ~StreamSample() = default;

    Fields m_fields;
    std::vector<uint8_t> m_payload;
    std::atomic<int32_t> m_refCount{1};
};

} // namespace coreplayer
