#pragma once

// A playing stream's decode pipeline as its feeding, its sound pull and its
// pictures see it: samples pushed without waiting (a full queue refuses),
// a flush as a seek, the codec lists, the start with the stream's codecs,
// PCM read for the mixer and the frames due at the playhead, each held in
// a small pool of records until the stream lets it go.

#include <array>
#include <cstdint>

#include "player/media/pipeline/StreamFormat.h"
#include "player/media/video/VideoFrameRecord.h"
#include "player/net/stream/StreamAudioPull.h"
#include "player/net/stream/StreamFeeder.h"
#include "player/net/stream/StreamPresenter.h"

namespace coreplayer {

class StreamDecodePipeline;

class DecodePipelineLink final : public FeedPipeline, public AudioPullPipeline, public FrameSource {
public:
    // Frames a stream holds at once: the one shown and the one replacing it,
    // with room to spare.
    static constexpr int32_t kFrameRecords = 4;

    // Holds a reference to the pipeline. format: what the start does not
    // decide (events, the video sink and component host, the kind).
    DecodePipelineLink(StreamDecodePipeline& pipeline, const StreamFormat& format);
    ~DecodePipelineLink();
    DecodePipelineLink(const DecodePipelineLink&) = delete;
    DecodePipelineLink& operator=(const DecodePipelineLink&) = delete;

    // ---- FeedPipeline ---------------------------------------------------------------
    bool pushSample(StreamSample* sample) override;
    void flushFrom(uint32_t timeMs) override;
    void signalEnd() override;
    void codecLists(FeedCodecLists& lists) override;
    // The pipeline follows no change of codec in place: the stream rebuilds it.
    bool acceptsFormatChange(int32_t, int32_t) override { return false; }
    bool startPipeline(int32_t videoCodec, int32_t audioFormat, const PcmFormat& descriptor,
                       uint32_t latencyMs) override;
    // Software decoding keeps no output to hold.
    void pauseAt(uint32_t) override {}

    // ---- AudioPullPipeline ------------------------------------------------------------
    uint32_t pullPcm(uint8_t* destination, uint32_t maximum, uint32_t& time) override;
    bool drained() override;
    // The mixer applies the stream's volume to software-decoded sound.
    void setVolume(int32_t) override {}

    // ---- FrameSource ------------------------------------------------------------------
    bool frameAt(uint32_t time, bool firstFramePending, PresentedFrame& frame) override;
    void releaseFrame(PresentedFrame& frame) override;
    // Software decoding has no hardware to fail.
    bool takeHardwareFailure() override { return false; }

private:
    StreamDecodePipeline& m_pipeline;
    StreamFormat m_format;
    std::array<VideoFrameRecord, kFrameRecords> m_records{};
    std::array<bool, kFrameRecords> m_used{};
};

} // namespace coreplayer
