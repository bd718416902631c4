#include "player/net/stream/AppendBytesParser.h"

#include <algorithm>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/FlvTagReader.h"

namespace coreplayer {

namespace {

// The mark of an empty audio message that tells the decoder of a break.
constexpr uint8_t kDiscontinuityMark = 1;
constexpr uint8_t kAvcEndOfSequence[] = {0x17, 0x02, 0, 0, 0, 0};

} // namespace

AppendBytesParser::AppendBytesParser(AppendBytesListener& listener, AppendByteBuffer::Allocate allocate)
    : m_listener(listener), m_bytes(allocate)
{
    m_chain.push_back(std::make_unique<FlvTagReader>(listener));
}

void AppendBytesParser::feed(const uint8_t* chunk, size_t length)
{
    // A seek point's handler that appends again is not heard.
    if (m_failed || m_feeding)
        return;
    m_feeding = true;
    if (length > 0)
        m_bytes.setExternal(chunk, length);
    while (produceMessage()) {
    }
    // The caller's chunk goes when the call returns: what is not kept is
    // lost, and the stream cannot be read on from a gap.
    if (!m_bytes.compact())
        m_failed = true;
    m_feeding = false;
}

bool AppendBytesParser::produceMessage()
{
    if (m_failed)
        return false;
    if (m_needProbe) {
        bool lacking = false;
        for (const auto& reader : m_chain) {
            const AppendedMediaReader::Probe probe = reader->probe(m_bytes);
            if (probe.enoughData && probe.accepted) {
                m_current = reader.get();
                m_needProbe = false;
                break;
            }
            lacking |= !probe.enoughData;
        }
        if (m_needProbe) {
            // Silent until the next reset.
            if (!lacking)
                m_failed = true;
            return false;
        }
    }
    MediaMessage* message = m_current->nextMessage(m_bytes);
    if (!message) {
        if (m_current->failed())
            m_failed = true;
        return false;
    }
    const int64_t timestamp = message->timestamp();
    if (m_rebasePending) {
        m_timestampOffset = int32_t(timestamp - m_rebaseBase);
        m_rebasePending = false;
    }
    const int64_t played = std::max<int64_t>(timestamp - m_timestampOffset, 0);
    m_lastTimestamp = int32_t(played);
    if (m_timestampOffset != 0)
        message->setTimestamp(uint32_t(played));
    if (message->kind() == kMessageKindVideo) {
        m_lastVideoCodec = message->dataSize() ? message->data()[0] & 0x0f : 0;
        m_lastVideoStreamId = message->streamId();
    }
    m_listener.pushAppended(message);
    return true;
}

void AppendBytesParser::resetParserState(bool begin)
{
    if (m_bytes.consumedTotal() != 0) {
        m_rebasePending = true;
        m_rebaseBase = m_lastTimestamp;
    }
    if (m_current)
        m_current->resetParser();
    // Bytes left of an unfinished tag belong to the old position, not to
    // what the script appends next.
    m_bytes.clear();
    m_bytes.resetConsumedTotal();
    m_failed = false;
    if (begin)
        m_needProbe = true;
    pushEmptyAudio();
}

void AppendBytesParser::startGeneration()
{
    resetParserState(true);
    m_rebasePending = true;
    m_rebaseBase = 0;
}

void AppendBytesParser::pushEmptyAudio()
{
    MediaMessage* empty = MediaMessage::create(0);
    if (!empty)
        return;
    empty->setType(kRtmpAudio);
    empty->setTimestamp(uint32_t(m_lastTimestamp));
    empty->setStreamId(m_listener.appendedStreamId());
    empty->marks |= kDiscontinuityMark;
    m_listener.pushAppended(empty);
}

void AppendBytesParser::endSequence()
{
    if (m_failed)
        return;
    if (m_lastVideoCodec == kAvcCodec) {
        if (MediaMessage* end = MediaMessage::create(sizeof kAvcEndOfSequence)) {
            end->setType(kRtmpVideo);
            end->append(kAvcEndOfSequence, sizeof kAvcEndOfSequence);
            end->setStreamId(m_lastVideoStreamId);
            end->setTimestamp(uint32_t(m_lastTimestamp));
            m_listener.pushAppended(end);
        }
    }
    pushEmptyAudio();
    if (m_current)
        m_current->resetParser();
    m_listener.endOfAppendedData();
}

} // namespace coreplayer
