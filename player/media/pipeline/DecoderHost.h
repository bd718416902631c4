#pragma once

// Stands between a pipeline's video decoder and the stream's event sink:
// keeps the decoder's error codes for the pipeline to act on, fills in the
// reported values a decoder leaves at zero, and holds back what only the
// pipeline may say.

#include <atomic>
#include <cstdint>

#include "player/media/StreamEventSink.h"

namespace coreplayer {

class StreamDecodePipeline;

class DecoderHost final : public StreamEventSink {
public:
    explicit DecoderHost(StreamDecodePipeline& pipeline) : m_pipeline(pipeline) {}

    void setSink(StreamEventSink* sink) { m_sink = sink; }
    int32_t videoError() const { return m_videoError.load(); }
    int32_t audioError() const { return m_audioError.load(); }
    void clearVideoError() { m_videoError = 0; }
    void clearAudioError() { m_audioError = 0; }

    void audioFormatPlayed(uint32_t time, const PcmFormat& format) override {}
    void mediaInfo(int32_t valueA, int32_t valueB) override;
    void decoderError(int32_t type, int32_t code) override;
    void decoderSwitched() override {}
    void videoEnded() override;
    void flushFrames() override;

private:
    StreamDecodePipeline& m_pipeline;
    StreamEventSink* m_sink = nullptr;
    std::atomic<int32_t> m_audioError{0};
    std::atomic<int32_t> m_videoError{0};
    std::atomic<int32_t> m_valueA{0};
    std::atomic<int32_t> m_valueB{0};
};

} // namespace coreplayer
