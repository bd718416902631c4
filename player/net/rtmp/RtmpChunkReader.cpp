/*
 * Runs a resumable state machine in which readPump repeats one step at a time and each step needs
 * its current piece whole before it moves on. Negative states belong to the handshake, positive
 * ones to the parts of a chunk. Headers and half-built messages live in the per-id ChunkStream, so
 * chunks of different streams may interleave, while m_current names the stream whose chunk is
 * being read. A failed check sets m_error, which nothing here clears, and ends the pump.
 */
#include "player/net/rtmp/RtmpChunkReader.h"

#include <algorithm>

namespace coreplayer {

namespace {

// Indexed by the format in the top two bits of the basic header. A shorter header overwrites only
// the leading bytes of the stored one, so the remaining fields keep the values of the stream's
// previous header.
constexpr int32_t kMessageHeaderSizes[4] = {11, 7, 3, 0};
constexpr int32_t kControlStreamId = 2;

} // namespace

// The first piece is the single S0 byte, matching the initial state kReadS0. The clock is held by
// reference and must outlive the reader.
RtmpChunkReader::RtmpChunkReader(RtmpClock& clock) : m_clock(clock)
{
    beginPiece(1);
}

RtmpChunkReader::~RtmpChunkReader()
{
    discardStreams();
}

void RtmpChunkReader::setReadFunction(ReadFunction read, void* context)
{
    m_read = read;
    m_readContext = context;
}

void RtmpChunkReader::discardStreams()
{
    for (std::unique_ptr<ChunkStream>& stream : m_shortStreams)
        stream.reset();
    m_longStreams.clear();
    m_current = nullptr;
    m_bytesInProgress = 0;
}

// Does one read. A missing read function or a negative result counts as no bytes, and m_more holds
// the answer of the latest read alone. Handshake bytes count towards m_received too, which wraps
// at 32 bits.
int32_t RtmpChunkReader::readInto(uint8_t* destination, int32_t count)
{
    bool more = false;
    int32_t n = m_read ? m_read(m_readContext, destination, count, more) : 0;
    if (n < 0)
        n = 0;
    m_more = more;
    m_received += uint32_t(n);
    return n;
}

void RtmpChunkReader::beginPiece(int32_t count)
{
    m_offset = 0;
    m_remaining = count;
}

// Progress is kept in m_offset and m_remaining, so after a false return the next call must pass
// the same base. An empty piece succeeds without a read, which is how a message of length zero
// completes.
bool RtmpChunkReader::readPiece(uint8_t* base)
{
    // A read function may hand out less than it has: ask until it gives none.
    while (m_remaining > 0) {
        const int32_t n = readInto(base + m_offset, m_remaining);
        if (n == 0)
            break;
        m_offset += n;
        m_remaining -= n;
    }
    return m_remaining == 0;
}

// Steps that fail may still return true; the loop condition is what stops the pump then.
MediaMessage* RtmpChunkReader::readPump(bool& more)
{
    while (!m_error) {
        if (m_state < 0) {
            if (!stepHandshake())
                break;
            continue;
        }
        MediaMessage* complete = nullptr;
        if (!stepChunk(complete))
            break;
        if (complete) {
            more = m_more;
            return complete;
        }
    }
    more = false;
    return nullptr;
}

bool RtmpChunkReader::stepHandshake()
{
    switch (m_state) {
    case kReadS0:
        if (!readPiece(m_basicHeader))
            return false;
        readVersion();
        return true;
    case kReadS1:
        if (!readPiece(m_handshake.get()))
            return false;
        finishS1();
        return true;
    default:
        if (!readPiece(m_handshake.get()))
            return false;
        finishS2();
        return true;
    }
}

// Chooses what follows S0. The start time is taken here so that finishS1 can report how long S1
// took to arrive.
void RtmpChunkReader::readVersion()
{
    m_version = int8_t(m_basicHeader[0]);
    if (m_version >= 4) {
        fail();
        return;
    }
    raise(kReaderVersion, nullptr, uint8_t(m_version));
    if (m_version <= 2) {
        // Nothing newer than the plain handshake of version 3 is spoken:
        // the connection is shut down, and S1 is never read.
        m_acknowledgements = false;
        raise(kReaderOldVersion);
        m_state = kBasicHeader;
        beginPiece(1);
        return;
    }
    m_handshake.reset(new uint8_t[kHandshakePartSize]);
    m_s1Time = m_clock.nowMs();
    m_state = kReadS1;
    beginPiece(kHandshakePartSize);
}

// The sink must copy the buffer during the event, because S2 is read into the same memory next.
// Unsigned subtraction keeps the elapsed time right when the clock wraps.
void RtmpChunkReader::finishS1()
{
    const uint32_t now = m_clock.nowMs();
    const uint32_t elapsed = now - m_s1Time;
    m_s1Time = now;
    raise(kReaderS1Complete, nullptr, elapsed, m_handshake.get());
    m_state = kReadS2;
    beginPiece(kHandshakePartSize);
}

void RtmpChunkReader::finishS2()
{
    raise(kReaderS2Complete, nullptr, 0, m_handshake.get());
    m_handshake.reset();
    m_state = kBasicHeader;
    beginPiece(1);
}

bool RtmpChunkReader::stepChunk(MediaMessage*& complete)
{
    switch (m_state) {
    case kBasicHeader: {
        // finishChunk clears m_current before this state is entered again, so a stream still set
        // here means the state is inconsistent.
        if (m_current) {
            fail();
            return false;
        }
        if (!readPiece(m_basicHeader))
            return false;
        const int32_t low = m_basicHeader[0] & 0x3F;
        if (low > 1) {
            findCurrentStream();
            return true;
        }
        m_state = kBasicHeaderRest;
        beginPiece(low == 0 ? 1 : 2);
        return true;
    }
    case kBasicHeaderRest:
        // The first byte stays in place because findCurrentStream still needs its format and low
        // bits.
        if (!readPiece(m_basicHeader + 1))
            return false;
        findCurrentStream();
        return true;
    case kMessageHeader:
        if (!readPiece(m_current->header))
            return false;
        enterExtendedOrMessage();
        return true;
    case kExtendedTimestamp:
        if (!readPiece(m_current->extended))
            return false;
        beginMessage();
        return true;
    default:
        // transferred moves only once the piece is whole, so the destination stays put across
        // partial reads.
        if (!readPiece(m_current->message->data() + m_current->transferred))
            return false;
        m_current->transferred += m_offset;
        complete = finishChunk();
        return true;
    }
}

// Decodes the chunk stream id. Low bits of 2 to 63 are the id itself; 0 adds one byte, so 10 gives
// 74; 1 adds two, low byte first, so 10 and 2 give 10 + 512 + 64 = 586.
void RtmpChunkReader::findCurrentStream()
{
    const int32_t low = m_basicHeader[0] & 0x3F;
    int32_t id = low;
    if (low == 0)
        id = m_basicHeader[1] + 64;
    else if (low == 1)
        id = m_basicHeader[1] + m_basicHeader[2] * 256 + 64;
    ChunkStream& stream = streamFor(id);
    const int32_t format = m_basicHeader[0] >> 6;
    // Format 0 carries an absolute time. With the register at zero, the addition in beginMessage
    // yields that time unchanged.
    if (format == 0)
        stream.timestampRegister = 0;
    m_current = &stream;
    if (kMessageHeaderSizes[format] == 0) {
        enterExtendedOrMessage();
        return;
    }
    m_state = kMessageHeader;
    beginPiece(kMessageHeaderSizes[format]);
}

ChunkStream& RtmpChunkReader::streamFor(int32_t id)
{
    std::unique_ptr<ChunkStream>& slot = id < kShortIds ? m_shortStreams[size_t(id)] : m_longStreams[id];
    if (!slot) {
        slot = std::make_unique<ChunkStream>();
        slot->id = id;
    }
    return *slot;
}

// Looks up without creating, so an abort for an unknown id adds no stream. The 64-bit parameter
// keeps large unsigned ids from passing as negative ones.
ChunkStream* RtmpChunkReader::existingStream(int64_t id)
{
    if (id >= 0 && id < kShortIds)
        return m_shortStreams[size_t(id)].get();
    const auto found = m_longStreams.find(int32_t(id));
    return found != m_longStreams.end() ? found->second.get() : nullptr;
}

// The stored field decides, not this chunk's format, so a chunk with no message header still
// brings four extended bytes when the stream's last header had the mark.
void RtmpChunkReader::enterExtendedOrMessage()
{
    if (m_current->storedTimestampField() == ChunkStream::kExtendedMark) {
        m_state = kExtendedTimestamp;
        beginPiece(4);
        return;
    }
    beginMessage();
}

// Starts a message on the first chunk and sizes the payload piece on each one. Stored times
// accumulate: absolute 1000, then a delta of 40, gives 1040, and a following message without a
// header reuses the 40 and gives 1080.
void RtmpChunkReader::beginMessage()
{
    ChunkStream& stream = *m_current;
    const uint32_t length = stream.storedLength();
    if (!stream.message) {
        // The full declared length is reserved up front. With 9 MiB in progress, another 9 MiB
        // message is refused, as 18 exceeds the 16 MiB total.
        if (length > kMaxMessageLength || m_bytesInProgress + length > kMaxBytesInProgress) {
            fail();
            return;
        }
        MediaMessage* message = MediaMessage::create(std::min(length, kInitialBufferLimit));
        if (!message) {
            fail();
            return;
        }
        // Times wrap around 32 bits.
        stream.timestampRegister = int32_t(uint32_t(stream.timestampRegister) + stream.storedTimeValue());
        message->setType(stream.storedType());
        message->setTimestamp(uint32_t(stream.timestampRegister));
        message->setStreamId(stream.storedStreamId());
        message->setDataSizeField(length);
        stream.message = message;
        stream.transferred = 0;
        m_bytesInProgress += length;
    }
    // A later header of the same message may not claim fewer bytes than
    // already came.
    if (int64_t(length) - stream.transferred < 0) {
        fail();
        return;
    }
    const uint32_t left = stream.message->dataSize() - uint32_t(stream.transferred);
    const uint32_t piece = std::min(uint32_t(m_chunkSize), left);
    if (!ensureRoom(*stream.message, uint32_t(stream.transferred) + piece)) {
        fail();
        return;
    }
    m_state = kPayload;
    beginPiece(int32_t(piece));
}

// Doubles the buffer but never beyond the declared size. For 100,000 bytes and a capacity of
// 65,536, the first chunk that does not fit asks for 131,072 and gets 100,000. It must run before
// the payload is read, since the destination is taken from data() afterwards.
bool RtmpChunkReader::ensureRoom(MediaMessage& message, uint32_t needed)
{
    if (message.capacity() >= needed)
        return true;
    const uint64_t doubled = uint64_t(message.capacity()) * 2;
    const uint32_t grown = uint32_t(std::min<uint64_t>(std::max<uint64_t>(doubled, needed), message.dataSize()));
    return message.resize(grown);
}

// Detaches the message before acting on it, so an abort naming the control stream itself finds
// nothing to drop. Returns null for an unfinished message and for control messages, which are
// consumed here.
MediaMessage* RtmpChunkReader::finishChunk()
{
    ChunkStream& stream = *m_current;
    m_current = nullptr;
    m_state = kBasicHeader;
    beginPiece(1);
    MediaMessage* message = stream.message;
    if (uint32_t(stream.transferred) < message->dataSize())
        return nullptr;
    stream.message = nullptr;
    stream.transferred = 0;
    m_bytesInProgress -= message->dataSize();
    if (stream.id == kControlStreamId) {
        handleControlMessage(message);
        return nullptr;
    }
    return message;
}

void RtmpChunkReader::handleControlMessage(MediaMessage* message)
{
    // The signed cast turns types from 128 up negative; they end in the default case like other
    // unknown types.
    switch (int8_t(message->type())) {
    case kRtmpSetChunkSize:
        applySetChunkSize(*message);
        break;
    case kRtmpAbortMessage:
        applyAbort(*message);
        break;
    case kRtmpAcknowledgement:
        raise(kReaderAcknowledgement, message);
        break;
    case kRtmpUserControl:
        raise(kReaderUserControl, message);
        break;
    case kRtmpWindowAckSize:
        m_window = readBigEndian32(message->data());
        raise(kReaderWindowAckSize, nullptr, m_window);
        maybeAcknowledge(1);
        break;
    case kRtmpSetPeerBandwidth:
        raise(kReaderSetPeerBandwidth, message);
        break;
    default:
        fail();
        break;
    }
    message->release();
}

void RtmpChunkReader::applySetChunkSize(const MediaMessage& message)
{
    // Zero would stall every stream and bit 31 makes the counts negative.
    const int32_t size = int32_t(readBigEndian32(message.data()));
    if (size < 1) {
        fail();
        return;
    }
    // Takes effect at the next beginMessage, also for messages already partly received on other
    // streams.
    m_chunkSize = size;
}

void RtmpChunkReader::applyAbort(const MediaMessage& message)
{
    ChunkStream* stream = existingStream(readBigEndian32(message.data()));
    if (!stream || !stream->message || stream == m_current)
        return;
    // Gives back the whole declared length, since that is what beginMessage reserved, however
    // little had arrived.
    m_bytesInProgress -= stream->message->dataSize();
    stream->dropMessage();
}

// Acknowledges once the unacknowledged bytes exceed the window shifted right: with a window of
// 250,000 and shift 1, from 125,001 bytes on.
void RtmpChunkReader::maybeAcknowledge(int32_t shift)
{
    if (!m_acknowledgements || m_received - m_lastAcknowledged <= (m_window >> shift))
        return;
    // Restarts the count well before 32 bits run out. The acknowledgement sent below then carries
    // the small restarted number.
    if (m_received >= 0xF0000000u) {
        const uint32_t difference = m_received - m_lastAcknowledged;
        m_received = difference;
        m_lastAcknowledged = difference;
    }
    m_lastAcknowledged = m_received;
    MediaMessage* ack = MediaMessage::create(4);
    if (!ack)
        return;
    ack->setDataSize(4);
    writeBigEndian32(ack->data(), m_received);
    raise(kReaderSendAcknowledgement, ack);
}

void RtmpChunkReader::raise(int32_t kind, MediaMessage* message, uint32_t value, const uint8_t* buffer)
{
    RtmpReaderEvent event;
    event.kind = kind;
    event.message = message;
    event.value = value;
    event.buffer = buffer;
    if (m_sink) {
        m_sink->onReaderEvent(event);
        return;
    }
    // Without a sink nobody takes over the acknowledgement. Other events only lend their message,
    // which handleControlMessage releases.
    if (kind == kReaderSendAcknowledgement)
        message->release();
}

} // namespace coreplayer
