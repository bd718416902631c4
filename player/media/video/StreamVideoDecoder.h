#pragma once

// The common part of a stream's video decoders: the format record, the
// skip time after a seek and the one output the pipeline has not yet taken.

#include <cstdint>

#include "player/media/StreamDecoder.h"
#include "player/media/video/VideoFormatRecord.h"
#include "player/media/video/VideoFrameRecord.h"

namespace coreplayer {

class StreamVideoDecoder : public StreamDecoder {
public:
    // Writes (2, 2).
    int32_t query(int32_t pair[2]) override;
    // Only version 2 video records.
    int32_t open(const StreamFormatRecord& format, StreamFormatRecord* output) override;
    int32_t feed(StreamSample* message) override;
    void requestData() override;
    int32_t setFlags(uint64_t flags) override;
    void resetOutput(int32_t timestamp) override;
    // destination: a VideoFrameRecord.
    int32_t takeOutput(void* destination) override;
    void discardOutput(void* record) override;

    const VideoFormatRecord& format() const { return m_format; }
    int32_t skipUntil() const { return m_skipUntil; }
    bool outputReady() const { return m_outputReady; }

protected:
    ~StreamVideoDecoder() override;
    // 1 when the message decoded, whether or not a picture was handed out.
    virtual int32_t decodeFrame(const StreamSample& message, VideoFrameRecord& output) = 0;
    virtual int32_t prepare() = 0;

    int32_t deblockingSetting() const { return deblockingSettingOf(m_format.flags); }
    bool handsOut(int32_t timestamp) const { return timestamp >= m_skipUntil; }
    VideoFormatRecord m_format;

private:
    void giveBack(VideoFrameRecord& record);

    int32_t m_skipUntil = 0;
    VideoFrameRecord m_output;
    bool m_outputReady = false;
};

} // namespace coreplayer
