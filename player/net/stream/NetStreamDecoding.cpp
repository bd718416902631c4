// The stream core's decoding: once a playing stream holds enough it opens
// a decode pipeline, and its decode thread feeds the pipeline from the
// buffer or the direct queue until the stream resets or closes.
//
// The open runs on the player thread before the decode thread exists, so
// it reads the channels without the media lock; what it raises waits
// until it returned, since a status or a data message runs script that
// may close the stream under it.

#include <algorithm>
#include <utility>
#include <vector>

#include "player/media/pipeline/StreamDecodePipeline.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/DecodePipelineLink.h"
#include "player/net/stream/NetStreamCore.h"

namespace coreplayer {

void NetStreamCore::pumpDecoding()
{
    // Only appended data fills the buffer the feeding reads; a server's
    // media go to the playback engine.
    if (!m_dataGeneration || m_pipelineLink || m_feeder->playStopped() || !m_feeder->ready())
        return;
    StreamDecodePipeline* pipeline = new StreamDecodePipeline(*m_decoderMaker);
    auto link = std::make_unique<DecodePipelineLink>(*pipeline, StreamFormat{});
    pipeline->release();
    if (m_feeder->openPipeline(link.get()) == StreamFeeder::OpenResult::kOpened) {
        m_pipelineLink = std::move(link);
        m_decodeThread = std::make_unique<StreamDecodeThread>(m_mediaLock, *m_feeder, nullptr);
        if (!m_decodeThread->start()) {
            // No thread to feed it: the play cannot go on.
            m_decodeThread.reset();
            m_feeder->setPipeline(nullptr);
            m_pipelineLink.reset();
            raiseStatus("NetStream.Play.Failed", "error");
            raiseStatus("NetStream.Play.Stop", "status");
        }
    }
    tellHeldFeedEvents();
}

void NetStreamCore::tellHeldFeedEvents()
{
    std::vector<MediaMessage*> data = std::move(m_heldFeedData);
    m_heldFeedData.clear();
    std::vector<std::pair<const char*, const char*>> statuses = std::move(m_heldFeedStatus);
    m_heldFeedStatus.clear();
    for (MediaMessage* message : data)
        deliverReceivedData(message);
    for (const auto& [code, level] : statuses)
        sendStatus(code, level);
}

void NetStreamCore::stopDecoding()
{
    if (m_decodeThread) {
        m_decodeThread->stop();
        m_decodeThread.reset();
    }
    m_feeder->setPipeline(nullptr);
    m_pipelineLink.reset();
    m_feeder = std::make_unique<StreamFeeder>(static_cast<FeedOwner&>(*this), static_cast<FeedChannels&>(*this));
}

const MediaMessage* NetStreamCore::head(int32_t channel)
{
    return m_directQueueMode ? m_directQueue.head(channel) : m_playbackBuffer.head(channel);
}

uint32_t NetStreamCore::heldMs()
{
    const auto channelMs = [&](int32_t channel) {
        return uint32_t(m_directQueueMode ? m_directQueue.channelDuration(channel)
                                          : m_playbackBuffer.channelDuration(channel));
    };
    return std::max(channelMs(kMessageKindAudio), channelMs(kMessageKindVideo));
}

bool NetStreamCore::dataEnded()
{
    if (progressiveDownload() || m_dataGeneration)
        return m_playbackBuffer.endOfStream();
    return m_stopSeenAfterStart;
}

} // namespace coreplayer
