/*
 * Runs the exchange between the pipeline and a concrete decoder: open stores the format and calls
 * prepare, feed has decodeFrame fill m_output, and takeOutput hands that record on. Only one
 * output waits at a time, so it must be taken or reset before feed accepts another picture.
 * Pictures that are not taken go back to the sink.
 */
#include "player/media/video/StreamVideoDecoder.h"

#include "player/media/StreamSample.h"
#include "player/media/video/VideoSink.h"

namespace coreplayer {

namespace {
constexpr int32_t kVideoTagType = 9;
}

StreamVideoDecoder::~StreamVideoDecoder() {
    giveBack(m_output);
}

void StreamVideoDecoder::giveBack(VideoFrameRecord& record) {
    if (record.holdsFrame() && m_format.sink)
        m_format.sink->releaseFrame(record);
}

int32_t StreamVideoDecoder::query(int32_t pair[2]) {
    pair[0] = 2;
    pair[1] = 2;
    return 1;
}

int32_t StreamVideoDecoder::open(const StreamFormatRecord& format, StreamFormatRecord* output) {
    m_outputReady = false;
    if (format.formatCode != kVideoFormatCode)
        return 0;
    const auto& video = static_cast<const VideoFormatRecord&>(format);
    if (video.version != kVideoFormatRecordVersion)
        return 0;
    m_format = video;
    return prepare();
}

int32_t StreamVideoDecoder::feed(StreamSample* message) {
    if (message->kind() == kMediaVideoConfiguration) {
        message->release();
        return 1;
    }
    // A refused message is not released: it stays with the caller, who can feed it again once the
    // output is taken.
    if (m_outputReady)
        return 0;
    m_output.yuvBitmap = nullptr;
    m_output.argbBitmap = nullptr;
    decodeFrame(*message, m_output);
    message->release();
    // The record, not decodeFrame's answer, decides whether an output waits. A damaged or skipped
    // message is used up all the same and answers 1.
    m_outputReady = m_output.holdsFrame();
    return 1;
}

void StreamVideoDecoder::requestData() {
    if (m_format.link)
        m_format.link->requestData(kVideoTagType);
}

int32_t StreamVideoDecoder::setFlags(uint64_t flags) {
    m_format.flags = flags;
    return 1;
}

void StreamVideoDecoder::resetOutput(int32_t timestamp) {
    giveBack(m_output);
    m_output = VideoFrameRecord();
    m_outputReady = false;
    m_skipUntil = timestamp;
}

int32_t StreamVideoDecoder::takeOutput(void* destination) {
    if (!m_outputReady)
        return 0;
    *static_cast<VideoFrameRecord*>(destination) = m_output;
    // Emptying the record leaves its pictures to the taker; otherwise the destructor or
    // resetOutput would give them back a second time.
    m_output = VideoFrameRecord();
    m_outputReady = false;
    return 1;
}

void StreamVideoDecoder::discardOutput(void* record) {
    giveBack(*static_cast<VideoFrameRecord*>(record));
}

} // namespace coreplayer
