/*
 * Carries messages between the player and the chunk writer. A sent message is built from a copy of
 * its payload, filtered, appended to the outgoing list and followed by a wake; the writer later
 * pulls it through nextOutgoingMessage, which asks the core's connect command slot before the
 * list. Received messages wait until takeReceived picks them by type. One recursive lock guards
 * both lists and their limits, and ownership of a message passes along with its pointer.
 */
#include "player/net/rtmp/RtmpMessageQueue.h"

#include <cstring>

#include "player/net/rtmp/ConnectCommandSlot.h"
#include "player/net/rtmp/NetConnectionIO.h"
#include "player/net/rtmp/RtmpChunkWriter.h"
#include "player/net/rtmp/RtmpConnectionCore.h"

namespace coreplayer {

using Hold = std::lock_guard<std::recursive_mutex>;

// The record keeps this queue's address as its source context, so the queue must outlive the
// writer's last pull from it.
RtmpMessageQueue::RtmpMessageQueue(RtmpConnectionCore& core, RtmpStreamEndpoint* stream, int32_t channelIndex)
    : m_core(core), m_stream(stream), m_channelIndex(channelIndex),
      m_chunkStream(new ChunkStream(nextOutgoingMessage, this, 0))
{
}

RtmpMessageQueue::~RtmpMessageQueue()
{
    // Retiring leaves m_writer set, so a record that was ever registered is not deleted here.
    if (!m_writer)
        delete m_chunkStream;
}

void RtmpMessageQueue::registerWith(RtmpChunkWriter& writer, uint32_t weight, int32_t sourceIndex)
{
    m_writer = &writer;
    writer.registerStream(m_chunkStream, weight, sourceIndex);
}

void RtmpMessageQueue::retireChunkStream()
{
    // Once is all: the writer may be gone with the record afterwards.
    if (m_writer && !m_retired)
        m_writer->markClosed(m_chunkStream);
    m_retired = true;
}

void RtmpMessageQueue::setLimit(int32_t limit, int32_t dropCount)
{
    Hold hold(m_lock);
    // Both lists share the limit; it takes effect at the next append and trims nothing already
    // queued.
    m_limit = limit;
    m_dropCount = dropCount;
}

MediaMessage* RtmpMessageQueue::makeMessage(uint8_t type, const uint8_t* payload, uint32_t length, uint32_t timestamp)
{
    MediaMessage* message = MediaMessage::create(length);
    if (!message)
        return nullptr;
    message->setType(type);
    message->setStreamId(m_stream ? m_stream->streamId() : 0);
    message->setTimestamp(timestamp);
    if (!message->setDataSize(length)) {
        message->release();
        return nullptr;
    }
    // An empty message may come with a null payload, which memcpy must not be given even for zero
    // bytes.
    if (length)
        std::memcpy(message->data(), payload, length);
    return message;
}

// False only when the message could not be built; true does not promise delivery, as the filter or
// the limit may still drop it.
bool RtmpMessageQueue::sendMessage(uint8_t type, const uint8_t* payload, uint32_t length, uint32_t timestamp)
{
    MediaMessage* message = makeMessage(type, payload, length, timestamp);
    if (!message)
        return false;
    queueOutgoing(message);
    return true;
}

void RtmpMessageQueue::queueOutgoing(MediaMessage* message)
{
    const uint8_t type = message->type();
    const bool media = type == kRtmpAudio || type == kRtmpVideo;
    const bool filtered = type == (kRtmpAudio | kRtmpFilterMark) || type == (kRtmpVideo | kRtmpFilterMark);
    // Media without a stream id is never sent, nor anything the filter marked.
    if ((media && !message->hasStreamId()) || filtered) {
        message->release();
    } else {
        // Counted before the append, because afterwards the list owns the message and the writer
        // may take it.
        if (type >= kRtmpSetPeerBandwidth && m_stream)
            m_stream->countSent(message->dataSize(), type);
        Hold hold(m_lock);
        m_outgoing.appendWithLimit(message, m_limit, m_dropCount);
    }
    wakeNetwork();
}

MediaMessage* RtmpMessageQueue::nextOutgoingMessage(void* queue, int32_t, int32_t& streamId, int32_t& timestamp)
{
    return static_cast<RtmpMessageQueue*>(queue)->nextOutgoing(streamId, timestamp);
}

MediaMessage* RtmpMessageQueue::nextOutgoing(int32_t& streamId, int32_t& timestamp)
{
    Hold hold(m_lock);
    MediaMessage* command = nullptr;
    // The slot belongs to the core, so whichever queue is asked first while the connect command
    // waits hands it over, ahead of its own messages.
    switch (m_core.connectCommand().take(command)) {
    case ConnectCommandSlot::Take::Command:
        streamId = int32_t(command->streamId());
        timestamp = int32_t(command->timestamp());
        return command;
    case ConnectCommandSlot::Take::SentMark:
        // Nothing else leaves before the connect reply.
        return nullptr;
    case ConnectCommandSlot::Take::Nothing:
        break;
    }
    if (m_rtmfpStream && !m_rtmfpStream->ready())
        return nullptr;
    MediaMessage* message = chooseOutgoing();
    if (!message)
        return nullptr;
    if (m_stream && m_stream->discardFlag()) {
        message->release();
        return nullptr;
    }
    streamId = int32_t(message->streamId());
    timestamp = int32_t(message->timestamp());
    return message;
}

MediaMessage* RtmpMessageQueue::chooseOutgoing()
{
    if (!m_stream)
        return m_outgoing.takeHead();
    // Messages still without a stream id are skipped, not dropped: they keep their place until
    // attachStreamId stamps them.
    if (!m_stream->peerFlag())
        return m_outgoing.takeFirst([](const MediaMessage& message) { return message.hasStreamId(); });
    // With no link set yet, the data stays queued and the I/O is only told that it waits.
    if (m_channelIndex == kDataChannel && !m_rtmfpStream && !m_outgoing.empty()) {
        if (NetConnectionIO* io = m_core.io())
            io->rtmfpStreamHasData(*m_stream);
        return nullptr;
    }
    return m_outgoing.takeHead();
}

void RtmpMessageQueue::clearOutgoing()
{
    Hold hold(m_lock);
    m_outgoing.clear();
}

void RtmpMessageQueue::queueReceived(MediaMessage* message)
{
    Hold hold(m_lock);
    m_received.appendWithLimit(message, m_limit, m_dropCount);
    if (m_stream)
        return;
    // The newest message always stays, even when it alone exceeds the byte cap. With small
    // messages, the 1025th pushes out the oldest and leaves 1024.
    while (m_received.count() > 1
           && (m_received.count() > kMaxCoreReceivedMessages || m_received.bytes() > kMaxCoreReceivedBytes))
        m_received.takeHead()->release();
}

MediaMessage* RtmpMessageQueue::takeReceived(int32_t type)
{
    Hold hold(m_lock);
    if (m_received.empty())
        return nullptr;
    return m_received.takeFirst([type](const MediaMessage& message) {
        // The type byte is compared as signed: 0x88 reads as -120, so a request for 136 would not
        // match it.
        const int32_t own = int8_t(message.type());
        if (type == -1 || own == type)
            return true;
        // The AMF0 kinds also answer for their AMF3 counterparts.
        return (type == kRtmpDataAmf0 && own == kRtmpDataAmf3) || (type == kRtmpSharedObjectAmf0 && own == kRtmpSharedObjectAmf3)
            || (type == kRtmpCommandAmf0 && own == kRtmpCommandAmf3);
    });
}

void RtmpMessageQueue::attachStreamId()
{
    {
        // Held across both steps, so the writer cannot pull a message with its old id in between.
        // queueReceived locks again, which needs the mutex to be recursive. The stream must
        // already return its new id.
        Hold hold(m_lock);
        const uint32_t id = m_stream ? m_stream->streamId() : 0;
        for (MediaMessage* message = m_outgoing.head(); message; message = message->next)
            message->setStreamId(id);
        if (NetConnectionIO* io = m_core.io()) {
            while (MediaMessage* pending = io->takePendingForStream(id))
                queueReceived(pending);
        }
    }
    wakeNetwork();
}

int32_t RtmpMessageQueue::outgoingCount()
{
    Hold hold(m_lock);
    return m_outgoing.count();
}

int32_t RtmpMessageQueue::receivedCount()
{
    Hold hold(m_lock);
    return m_received.count();
}

void RtmpMessageQueue::wakeNetwork()
{
    if (NetConnectionIO* io = m_core.io())
        io->wake();
}

} // namespace coreplayer
