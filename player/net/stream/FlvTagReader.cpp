/*
 * Turns appended bytes into media messages: probe accepts the nine-byte file header, then
 * nextMessage hands out one tag per call. A tag whose bytes run out stays in m_partial with its
 * fill count, and the next call goes on from there. A finished message passes to the caller, while
 * an unfinished one is released by resetParser. Seek points go to the listener just before the
 * message they belong to is returned.
 */
#include "player/net/stream/FlvTagReader.h"

#include <algorithm>
#include <cstring>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/AppendByteBuffer.h"

namespace coreplayer {

namespace {

constexpr size_t kFileHeaderSize = 9;
// The header's own bytes past its signature and flags, which the data
// offset counts, and the previous-tag size after each tag.
constexpr int64_t kHeaderTail = 5;
constexpr int64_t kPreviousTagSize = 4;
constexpr uint8_t kKeyFrame = 1;

uint32_t read32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

} // namespace

FlvTagReader::FlvTagReader(AppendedSeekPoints& listener) : m_listener(listener) {}

FlvTagReader::~FlvTagReader() { resetParser(); }

AppendedMediaReader::Probe FlvTagReader::probe(AppendByteBuffer& bytes)
{
    uint8_t header[kFileHeaderSize];
    if (!bytes.peek(header, sizeof header))
        return {false, false};
    if (header[0] != 'F' || header[1] != 'L' || header[2] != 'V')
        return {true, false};
    m_videoSeen = (header[4] & 1) != 0;
    bytes.read(nullptr, sizeof header);
    // A data offset of 9 gives 9 - 5 = 4, which skips the previous-tag size that stands before the
    // first tag.
    m_skipBytes = int64_t(read32(header + 5)) - kHeaderTail;
    return {true, true};
}

MediaMessage* FlvTagReader::nextMessage(AppendByteBuffer& bytes)
{
    if (m_failed)
        return nullptr;
    // Skipped as the bytes come, so that a large data offset keeps nothing.
    if (m_skipBytes > 0) {
        const int64_t skipped = std::min<int64_t>(m_skipBytes, int64_t(bytes.available()));
        bytes.read(nullptr, size_t(skipped));
        m_skipBytes -= skipped;
        if (m_skipBytes > 0)
            return nullptr;
    }
    if (!m_partial) {
        uint8_t header[MediaMessage::kTagHeaderSize];
        // Taken before the header is read, so that a seek point names the tag's first byte and not
        // its payload.
        const int64_t start = bytes.consumedTotal();
        if (!bytes.read(header, sizeof header))
            return nullptr;
        const uint32_t size = MediaMessage::read24(header + 1);
        m_partial = MediaMessage::create(size);
        if (!m_partial) {
            // The tag header is already consumed here, so parsing cannot go on; the failure holds
            // until resetParser.
            m_failed = true;
            return nullptr;
        }
        std::memcpy(m_partial->tagHeader(), header, sizeof header);
        m_tagStart = start;
        m_partialFill = 0;
    }
    const uint32_t size = m_partial->dataSize();
    m_partialFill += int64_t(bytes.readSome(m_partial->data() + m_partialFill, size - size_t(m_partialFill)));
    if (m_partialFill < int64_t(size))
        return nullptr;

    MediaMessage* message = m_partial;
    m_partial = nullptr;
    const bool video = message->kind() == kMessageKindVideo;
    // The first video of a file whose header said none is judged as video.
    if (video)
        m_videoSeen = true;
    if (!m_videoSeen) {
        m_listener.seekPoint(message->timestamp(), m_tagStart);
    } else if (message->type() == kRtmpVideo && size > 0 && (message->data()[0] >> 4) == kKeyFrame) {
        m_listener.seekPoint(message->timestamp(), m_tagStart);
    }
    // Left to the next call, so that a whole tag is not held back until these four bytes arrive.
    m_skipBytes = kPreviousTagSize;
    return message;
}

// m_videoSeen is kept, and with nothing left to skip the next bytes are taken as a tag header.
void FlvTagReader::resetParser()
{
    m_skipBytes = 0;
    m_failed = false;
    if (m_partial) {
        m_partial->release();
        m_partial = nullptr;
    }
}

} // namespace coreplayer
