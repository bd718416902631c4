/*
 * Adapts one decode pipeline to the three interfaces through which a stream feeds it, pulls its
 * sound and fetches its pictures. Most calls pass straight through, with times limited to the
 * pipeline's signed range and its results turned into the stream's terms. The state of its own is
 * the base format for starts and a pool of frame records, where a slot stays taken from a
 * successful frameAt until releaseFrame or the destructor gives it back.
 */
#include "player/net/stream/DecodePipelineLink.h"

#include <algorithm>

#include "player/media/StreamSample.h"
#include "player/media/pipeline/StreamDecodePipeline.h"

namespace coreplayer {

DecodePipelineLink::DecodePipelineLink(StreamDecodePipeline& pipeline, const StreamFormat& format)
    : m_pipeline(pipeline), m_format(format)
{
    m_pipeline.addRef();
}

// Frames still held go back while the pipeline is running and referenced. The reference is dropped
// last, since nothing may touch the pipeline through this link afterwards.
DecodePipelineLink::~DecodePipelineLink()
{
    for (int32_t i = 0; i < kFrameRecords; ++i) {
        if (m_used[size_t(i)])
            m_pipeline.releaseVideoFrame(m_records[size_t(i)]);
    }
    m_pipeline.stop(0);
    m_pipeline.release();
}

bool DecodePipelineLink::pushSample(StreamSample* sample)
{
    // Taken, the pipeline keeps the reference; refused, it is ours again.
    sample->addRef();
    if (m_pipeline.pushSample(sample) == 1)
        return true;
    sample->release();
    return false;
}

// Without the limit, a time above INT32_MAX would turn into a negative seek position.
void DecodePipelineLink::flushFrom(uint32_t timeMs) { m_pipeline.seek(int32_t(std::min<uint32_t>(timeMs, INT32_MAX))); }

void DecodePipelineLink::signalEnd() { m_pipeline.endOfStream(); }

void DecodePipelineLink::codecLists(FeedCodecLists& lists)
{
    StreamCapabilities caps;
    caps.video = lists.video.data();
    caps.videoCapacity = FeedCodecLists::kCapacity;
    caps.audio = lists.audio.data();
    caps.audioCapacity = FeedCodecLists::kCapacity;
    m_pipeline.queryCapabilities(caps);
    // The pipeline writes into the lists' own arrays; limiting the counts keeps a reader of the
    // lists within kCapacity whatever count was reported.
    lists.videoCount = std::clamp(caps.videoCount, 0, FeedCodecLists::kCapacity);
    lists.audioCount = std::clamp(caps.audioCount, 0, FeedCodecLists::kCapacity);
}

bool DecodePipelineLink::startPipeline(int32_t videoCodec, int32_t audioFormat, const PcmFormat& descriptor,
                                       uint32_t latencyMs)
{
    // Works on a copy, so m_format stays the untouched base for another start.
    StreamFormat format = m_format;
    format.videoCodec = videoCodec;
    format.audioFormat = audioFormat;
    format.audioInput = descriptor;
    // The queues span at most the jitter the stream allows; none without a buffer.
    format.bufferLimit = int32_t(std::min<uint32_t>(latencyMs, INT32_MAX));
    StreamDecodeInfo info;
    return m_pipeline.open(format, info) == 1;
}

uint32_t DecodePipelineLink::pullPcm(uint8_t* destination, uint32_t maximum, uint32_t& time)
{
    PcmRequest request;
    request.destination = destination;
    request.maximum = maximum;
    m_pipeline.readPcm(request);
    // The timestamp has a meaning only with data, so an empty read reports time 0.
    time = request.delivered ? request.timestamp : 0;
    return request.delivered;
}

bool DecodePipelineLink::drained()
{
    if (!m_pipeline.endOfDataSignalled())
        return false;
    StreamDecodeStats stats;
    m_pipeline.getStats(stats);
    // The end signal alone is not enough: samples queued before it still have to be decoded.
    return stats.audioQueueBytes == 0 && stats.videoQueueBytes == 0;
}

bool DecodePipelineLink::frameAt(uint32_t time, bool firstFramePending, PresentedFrame& frame)
{
    // With all four records held, no frame is fetched until one is released.
    const auto free = std::find(m_used.begin(), m_used.end(), false);
    if (free == m_used.end())
        return false;
    const size_t slot = size_t(free - m_used.begin());
    VideoFrameRecord& record = m_records[slot];
    record = VideoFrameRecord{};
    if (!m_pipeline.getVideoFrame(int32_t(std::min<uint32_t>(time, INT32_MAX)), &record, firstFramePending))
        return false;
    // Taken only on success, so a refused request leaves the slot free. A record without a picture
    // also takes its slot and must be released.
    m_used[slot] = true;
    frame = PresentedFrame{};
    frame.time = uint32_t(record.timestamp);
    frame.width = record.width;
    frame.height = record.height;
    frame.empty = !record.holdsFrame();
    // The handle points into m_records, so it must not outlive this link.
    frame.handle = &record;
    return true;
}

void DecodePipelineLink::releaseFrame(PresentedFrame& frame)
{
    // A handle that matches no taken slot is ignored, and clearing it makes a second release of
    // the same frame harmless.
    for (size_t slot = 0; slot < m_records.size(); ++slot) {
        if (frame.handle != &m_records[slot] || !m_used[slot])
            continue;
        m_pipeline.releaseVideoFrame(m_records[slot]);
        m_used[slot] = false;
        frame.handle = nullptr;
        return;
    }
}

} // namespace coreplayer
