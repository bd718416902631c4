/*
 * Sends C0, C1 and C2 and then cuts queued messages into chunks, sharing the connection between
 * streams by weight. Each writePump call handles at most one handshake stage or one chunk, and a
 * write cut short resumes at the same byte on the next call. Messages are pulled from each
 * stream's source only when that stream is picked and has none in hand. Protocol replies travel
 * the same way, through a control stream fed from two queues. Events from the reader adjust the
 * send limit, the bandwidth and these queues. Public methods nest, so the shared lock is
 * recursive.
 */
#include "player/net/rtmp/RtmpChunkWriter.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

constexpr int32_t kMessageHeaderSizes[4] = {11, 7, 3, 0};
constexpr int32_t kControlStreamId = 2;
constexpr int32_t kFirstStreamId = 3;
constexpr int32_t kHandshakeStart = 1;
constexpr int32_t kHandshakeC2 = 2;
constexpr int32_t kChunks = 3;
constexpr int32_t kLargestGrownChunk = 1024;

} // namespace

// The control stream is registered first and stays at the head of the list, where it wins ties in
// leastPicked.
RtmpChunkWriter::RtmpChunkWriter(RtmpClock& clock) : m_clock(clock)
{
    m_lastLimitUpdate = m_clock.nowMs();
    registerStream(new ChunkStream(controlSource, this, 0), kControlWeight, 0, true);
}

RtmpChunkWriter::~RtmpChunkWriter()
{
    while (ChunkStream* stream = m_streams) {
        m_streams = stream->next;
        delete stream;
    }
}

void RtmpChunkWriter::setWriteFunction(WriteFunction write, void* context)
{
    Hold hold(m_lock);
    m_write = write;
    m_writeContext = context;
}

void RtmpChunkWriter::setBaseTime(uint32_t time)
{
    Hold hold(m_lock);
    m_baseTime = time;
}

// Source of the control stream, called by chooseStream with the lock held. User control messages
// wait until the protocol queue is empty. Returning the base time makes chooseStream's subtraction
// come out at 0.
MediaMessage* RtmpChunkWriter::controlSource(void* context, int32_t, int32_t& streamId, int32_t& timestamp)
{
    auto* writer = static_cast<RtmpChunkWriter*>(context);
    MediaMessage* message = writer->m_controlList.takeHead();
    if (!message)
        message = writer->m_userControlList.takeHead();
    streamId = 0;
    // Control messages go out at time 0 of the connection.
    timestamp = int32_t(writer->m_baseTime);
    return message;
}

// Takes ownership of the stream and keeps the list sorted by id, giving each new stream the lowest
// free id from 3. With 2, 3 and 5 present, the walk passes 2, moves the candidate to 4 at 3, stops
// at 5 and inserts 4 before it.
void RtmpChunkWriter::registerStream(ChunkStream* stream, uint32_t weight, int32_t sourceIndex, bool controlStream)
{
    Hold hold(m_lock);
    stream->weight = weight;
    stream->sourceIndex = sourceIndex;
    ChunkStream** link = &m_streams;
    if (controlStream) {
        stream->id = kControlStreamId;
        m_control = stream;
    } else {
        int32_t id = kFirstStreamId;
        while (*link && (*link)->id <= id) {
            if ((*link)->id == id)
                ++id;
            link = &(*link)->next;
        }
        stream->id = id;
    }
    stream->next = *link;
    *link = stream;
    m_totalWeight += weight;
    // The total weight and the set of ids have changed, so old pick counts no longer compare
    // fairly.
    resetPicks();
}

// Only marks the stream. It is unlinked and deleted by purgeClosed at the next choice, so a chunk
// under way is finished first by writePump.
void RtmpChunkWriter::markClosed(ChunkStream* stream)
{
    Hold hold(m_lock);
    stream->closed = true;
}

void RtmpChunkWriter::reset()
{
    Hold hold(m_lock);
    m_controlList.clear();
    m_userControlList.clear();
    m_current = nullptr;
    m_piece = kBasicHeader;
    resetPicks();
}

// Builds a control message whose body is one 32-bit value. Returns null when allocation fails,
// which queueControl accepts.
MediaMessage* RtmpChunkWriter::makeControl(uint8_t type, uint32_t value)
{
    MediaMessage* message = MediaMessage::create(4);
    if (!message)
        return nullptr;
    message->setType(type);
    message->setDataSize(4);
    writeBigEndian32(message->data(), value);
    return message;
}

// Takes ownership of the message.
void RtmpChunkWriter::queueControl(MediaMessage* message)
{
    if (!message)
        return;
    Hold hold(m_lock);
    m_controlList.append(message);
}

void RtmpChunkWriter::queueUserControl(const uint8_t* bytes, int32_t count)
{
    MediaMessage* message = MediaMessage::create(uint32_t(count));
    if (!message)
        return;
    message->setType(kRtmpUserControl);
    message->append(bytes, uint32_t(count));
    Hold hold(m_lock);
    // Keeps the queue bounded by releasing the oldest entries to make room for the new one.
    while (m_userControlList.count() >= kMaxUserControlMessages)
        m_userControlList.takeHead()->release();
    m_userControlList.append(message);
}

// Expects the caller to hold the lock. Removes at most one queued message, the first of this type.
void RtmpChunkWriter::dropPendingControl(uint8_t type)
{
    if (MediaMessage* older = m_controlList.takeFirst([type](const MediaMessage& message) { return message.type() == type; }))
        older->release();
}

// Every outgoing byte passes here, the handshake included, so m_bytesWritten is what the send gate
// measures. Zero and negative results both mean the sink takes nothing now.
int32_t RtmpChunkWriter::writeBytes(const uint8_t* bytes, int32_t count)
{
    int32_t n = m_write ? m_write(m_writeContext, bytes, count) : 0;
    if (n < 0)
        n = 0;
    m_bytesWritten += uint32_t(n);
    return n;
}

// The buffer is zeroed first because only the time and every second byte from offset 8 are filled.
// For a clock ending in byte 1, the filler runs 118, then 118 * 117 + 1 = 13,807, which is 239 in
// eight bits.
void RtmpChunkWriter::buildC1()
{
    // C0 and C1 go out as one piece that resumes where the sink stopped.
    m_c1.reset(new uint8_t[1 + kHandshakePartSize]());
    m_c1[0] = kVersion;
    uint8_t* c1 = m_c1.get() + 1;
    const uint32_t now = m_clock.nowMs();
    writeBigEndian32(c1, now);
    uint8_t filler = uint8_t(uint8_t(now) * 117 + 1);
    for (int32_t offset = 8; offset <= 1534; offset += 2) {
        c1[offset] = filler;
        filler = uint8_t(filler * 117 + 1);
    }
}

// C2 is S1 sent back with bytes 4 to 7 replaced by the elapsed time. The copy is needed because
// the reader reuses its buffer for S2.
void RtmpChunkWriter::buildC2(const uint8_t* s1, uint32_t elapsed)
{
    m_c2.reset(new uint8_t[kHandshakePartSize]);
    std::memcpy(m_c2.get(), s1, kHandshakePartSize);
    writeBigEndian32(m_c2.get() + 4, elapsed);
    m_c2Remaining = kHandshakePartSize;
}

// Returns true when a stage is complete. C2 exists only after the reader has delivered S1; until
// then the second stage just reports false.
bool RtmpChunkWriter::writeHandshake(bool& progress)
{
    if (m_handshakeState == kHandshakeStart) {
        if (!m_c1)
            buildC1();
        const int32_t total = 1 + kHandshakePartSize;
        while (m_c1Offset < total) {
            const int32_t n = writeBytes(m_c1.get() + m_c1Offset, total - m_c1Offset);
            if (n == 0)
                break;
            progress = true;
            m_c1Offset += n;
        }
        if (m_c1Offset < total)
            return false;
        m_c1.reset();
        m_handshakeWritten = true;
        m_handshakeState = kHandshakeC2;
        return true;
    }
    if (!m_c2)
        return false;
    while (m_c2Remaining > 0) {
        // The position is derived from what is left: with 536 bytes remaining, writing resumes at
        // 1536 - 536 = 1000.
        const int32_t n = writeBytes(m_c2.get() + (kHandshakePartSize - m_c2Remaining), m_c2Remaining);
        if (n == 0)
            break;
        progress = true;
        m_c2Remaining -= n;
    }
    if (m_c2Remaining > 0)
        return false;
    m_c2.reset();
    m_handshakeState = kChunks;
    return true;
}

// A pending acknowledgement opens the gate whatever the limit says, since the peer may be holding
// back its own data until it arrives.
bool RtmpChunkWriter::gateOpen() const
{
    return m_ackPending || m_bytesWritten <= m_sendLimit + 10 * m_peerBandwidth;
}

void RtmpChunkWriter::resetPicks()
{
    for (ChunkStream* stream = m_streams; stream; stream = stream->next)
        stream->pickCount = 0;
    // Zero marks an empty history slot; stream ids start at 2, so it cannot be mistaken for one.
    std::fill(std::begin(m_history), std::end(m_history), 0);
    m_historyIndex = 0;
}

// Unlinks and deletes streams marked closed.
void RtmpChunkWriter::purgeClosed()
{
    bool purged = false;
    for (ChunkStream** link = &m_streams; *link;) {
        ChunkStream* stream = *link;
        if (!stream->closed) {
            link = &stream->next;
            continue;
        }
        // The peer already holds part of this message and would wait for the rest, so it is told
        // to drop it. A message with no payload sent yet needs no abort.
        if (stream->message && stream->transferred > 0)
            queueControl(makeControl(kRtmpAbortMessage, uint32_t(stream->id)));
        m_totalWeight -= stream->weight;
        *link = stream->next;
        delete stream;
        purged = true;
    }
    // A freed id may be given to a later stream, so the history must not keep it.
    if (purged)
        resetPicks();
}

// Picks the stream furthest behind its weight. With weights 1 and 3 and one pick each, the shares
// are 1 / 0.25 = 4 and 1 / 0.75 = 1.33, so the heavier stream goes next. The strict comparison
// gives ties to the lower id.
ChunkStream* RtmpChunkWriter::leastPicked()
{
    ChunkStream* best = nullptr;
    float bestShare = 0;
    for (ChunkStream* stream = m_streams; stream; stream = stream->next) {
        if (stream->skip)
            continue;
        const float share = float(stream->pickCount) / (float(stream->weight) / float(m_totalWeight));
        if (!best || share < bestShare) {
            best = stream;
            bestShare = share;
        }
    }
    return best;
}

// Counts cover only the latest kHistorySize picks: the ring slot about to be overwritten is first
// taken off its stream's count. An idle stream therefore cannot build up an unlimited claim.
void RtmpChunkWriter::recordPick(ChunkStream& picked)
{
    ++picked.pickCount;
    if (const int32_t old = m_history[m_historyIndex]) {
        for (ChunkStream* stream = m_streams; stream; stream = stream->next) {
            if (stream->id == old) {
                --stream->pickCount;
                break;
            }
        }
    }
    m_history[m_historyIndex] = picked.id;
    m_historyIndex = (m_historyIndex + 1) % kHistorySize;
}

// Runs again for each chunk, so a long message on one stream does not hold up the others. A stream
// with nothing to send is skipped for the rest of this call, which guarantees that the loop ends.
ChunkStream* RtmpChunkWriter::chooseStream(bool& isNew)
{
    isNew = false;
    purgeClosed();
    for (ChunkStream* stream = m_streams; stream; stream = stream->next)
        stream->skip = false;
    for (;;) {
        ChunkStream* stream = leastPicked();
        if (!stream)
            return nullptr;
        if (!stream->message) {
            int32_t streamId = 0;
            int32_t timestamp = 0;
            MediaMessage* message = stream->source ? stream->source(stream->sourceContext, stream->sourceIndex, streamId, timestamp) : nullptr;
            if (!message) {
                stream->setStarved();
                stream->skip = true;
                continue;
            }
            stream->message = message;
            stream->transferred = 0;
            stream->streamId = streamId;
            // Times on the wire are relative to the base time; unsigned arithmetic lets the
            // difference wrap.
            stream->timestamp = int32_t(uint32_t(timestamp) - m_baseTime);
            isNew = true;
        }
        recordPick(*stream);
        return stream;
    }
}

// Picks the shortest header that still describes the message and updates the stored one to match.
// For equal messages at 1000, 1040 and 1080 it gives 0, then 2 with delta 40, then 3. A changed
// size or type needs format 1.
int32_t RtmpChunkWriter::chooseFormat(ChunkStream& stream)
{
    const MediaMessage& message = *stream.message;
    const int32_t delta = int32_t(uint32_t(stream.timestamp) - uint32_t(stream.timestampRegister));
    // Must be evaluated before the stored header is overwritten below.
    const bool sameShape = stream.storedLength() == message.dataSize() && stream.storedType() == message.type();
    // A delta cannot express a new stream id or a step back in time. A register of 0 means either
    // no finished message or one at time 0; control messages are always at 0 and so carry full
    // headers.
    if (uint32_t(stream.streamId) != stream.storedStreamId() || delta < 0 || stream.timestampRegister == 0) {
        stream.header[ChunkStream::kTypeField] = message.type();
        uint8_t* id = stream.header + ChunkStream::kStreamIdField;
        for (int32_t i = 0; i < 4; ++i)
            id[i] = uint8_t(uint32_t(stream.streamId) >> (8 * i));
        MediaMessage::write24(stream.header + ChunkStream::kLengthField, message.dataSize());
        stream.storeTimeValue(uint32_t(stream.timestamp));
        return 0;
    }
    if (sameShape && uint32_t(delta) == stream.storedTimeValue())
        return 3;
    stream.storeTimeValue(uint32_t(delta));
    if (sameShape)
        return 2;
    stream.header[ChunkStream::kTypeField] = message.type();
    MediaMessage::write24(stream.header + ChunkStream::kLengthField, message.dataSize());
    return 1;
}

void RtmpChunkWriter::beginChunk(ChunkStream& stream)
{
    m_current = &stream;
    const int32_t id = stream.id;
    // chooseFormat changes the stored header, so it runs only for a message's first chunk; later
    // chunks continue with format 3.
    const int32_t format = stream.transferred > 0 ? 3 : chooseFormat(stream);
    // The id decides the header size. Format 1 on id 3 is the single byte 0x43; id 100 is sent as
    // 0 and 36; id 320 needs three bytes, with 256 split into 0 and 1.
    if (id < 64) {
        m_basicHeader[0] = uint8_t(format << 6 | id);
        m_basicHeaderSize = 1;
    } else if (id < 320) {
        m_basicHeader[0] = uint8_t(format << 6);
        m_basicHeader[1] = uint8_t(id - 64);
        m_basicHeaderSize = 2;
    } else {
        m_basicHeader[0] = uint8_t(format << 6 | 1);
        m_basicHeader[1] = uint8_t((id - 64) % 256);
        m_basicHeader[2] = uint8_t((id - 64) / 256);
        m_basicHeaderSize = 3;
    }
    m_messageHeaderSize = kMessageHeaderSizes[format];
    // Repeated on continuation chunks as well, matching what the reader expects of its peer.
    m_writeExtended = stream.storedTimestampField() == ChunkStream::kExtendedMark;
    enterPiece(kBasicHeader);
}

// Sets up the next part of the chunk. Parts that do not apply get length 0 and are passed without
// a write.
void RtmpChunkWriter::enterPiece(int32_t piece)
{
    m_piece = piece;
    m_offset = 0;
    switch (piece) {
    case kBasicHeader:
        m_remaining = m_basicHeaderSize;
        break;
    case kMessageHeader:
        m_remaining = m_messageHeaderSize;
        break;
    case kExtendedTimestamp:
        m_remaining = m_writeExtended ? 4 : 0;
        break;
    default:
        m_remaining = int32_t(std::min<uint32_t>(uint32_t(m_chunkSize), m_current->message->dataSize() - uint32_t(m_current->transferred)));
        break;
    }
}

bool RtmpChunkWriter::writePiece(const uint8_t* base, bool& progress)
{
    while (m_remaining > 0) {
        const int32_t n = writeBytes(base + m_offset, m_remaining);
        if (n == 0)
            break;
        progress = true;
        m_offset += n;
        m_remaining -= n;
    }
    return m_remaining == 0;
}

// Returns a message once its last byte is out, except control messages, which are released here.
// Null covers everything else, so progress is what tells a caller whether bytes moved.
MediaMessage* RtmpChunkWriter::writePump(bool& progress)
{
    Hold hold(m_lock);
    progress = false;
    if (m_handshakeState != kChunks) {
        writeHandshake(progress);
        return nullptr;
    }
    // Also checked between the parts of an unfinished chunk, which then waits in m_current until
    // the gate opens.
    if (!gateOpen())
        return nullptr;
    if (!m_current) {
        bool isNew = false;
        ChunkStream* stream = chooseStream(isNew);
        if (!stream)
            return nullptr;
        beginChunk(*stream);
    }
    for (;;) {
        switch (m_piece) {
        case kBasicHeader:
            if (!writePiece(m_basicHeader, progress))
                return nullptr;
            enterPiece(kMessageHeader);
            break;
        case kMessageHeader:
            if (!writePiece(m_current->header, progress))
                return nullptr;
            enterPiece(kExtendedTimestamp);
            break;
        case kExtendedTimestamp:
            if (!writePiece(m_current->extended, progress))
                return nullptr;
            enterPiece(kPayload);
            break;
        default:
            if (!writePiece(m_current->message->data() + m_current->transferred, progress))
                return nullptr;
            return finishChunk(*m_current);
        }
    }
}

// m_offset holds just the payload bytes of this chunk, since enterPiece cleared it after the
// headers.
MediaMessage* RtmpChunkWriter::finishChunk(ChunkStream& stream)
{
    stream.transferred += m_offset;
    m_current = nullptr;
    m_piece = kBasicHeader;
    MediaMessage* message = stream.message;
    if (uint32_t(stream.transferred) < message->dataSize()) {
        maybeGrowChunkSize(stream);
        return nullptr;
    }
    // Updated only when a message is complete, so the next delta is measured from the last whole
    // message.
    stream.timestampRegister = stream.timestamp;
    stream.message = nullptr;
    stream.transferred = 0;
    if (&stream == m_control) {
        applyOwnControl(*message);
        message->release();
        return nullptr;
    }
    return message;
}

// Runs after the message has left, because the peer applies a new chunk size only to chunks that
// follow the announcement.
void RtmpChunkWriter::applyOwnControl(const MediaMessage& message)
{
    if (message.type() == kRtmpAcknowledgement)
        m_ackPending = false;
    else if (message.type() == kRtmpSetChunkSize)
        m_chunkSize = int32_t(readBigEndian32(message.data()));
}

// Called when an audio message did not fit in one chunk. At chunk size 128, a 400-byte message
// announces 400, and a 5,000-byte one announces 1024.
void RtmpChunkWriter::maybeGrowChunkSize(const ChunkStream& stream)
{
    if (stream.message->kind() != kMessageKindAudio)
        return;
    const int32_t wanted = int32_t(std::min<uint32_t>(stream.message->dataSize(), kLargestGrownChunk));
    // One announcement per size: the chunks sent before it takes effect
    // would otherwise each queue another.
    if (m_chunkSize >= wanted || m_announcedChunkSize >= wanted)
        return;
    m_announcedChunkSize = wanted;
    queueControl(makeControl(kRtmpSetChunkSize, uint32_t(wanted)));
}

// Hands over a picked stream's message without cutting it into chunks. sourceContext is set only
// when a message is returned.
MediaMessage* RtmpChunkWriter::takeWholeMessage(void*& sourceContext)
{
    Hold hold(m_lock);
    bool isNew = false;
    ChunkStream* stream = chooseStream(isNew);
    if (!stream)
        return nullptr;
    MediaMessage* message = stream->message;
    stream->message = nullptr;
    stream->transferred = 0;
    sourceContext = stream->sourceContext;
    return message;
}

// Recomputes how far writing may go. With a bandwidth of 100,000, 120,000 bytes sent in one second
// exceed the allowance by 20,000, leaving 80,000 by time. If 120,000 are written in total and
// 110,000 acknowledged, the sequence leaves 40,001; the larger wins and the limit becomes 200,000.
void RtmpChunkWriter::onAcknowledgement(uint32_t sequence)
{
    Hold hold(m_lock);
    const uint32_t sent = m_bytesWritten - m_writtenAtLastAck;
    m_writtenAtLastAck = m_bytesWritten;
    if (sequence < m_lastSequence)
        m_bytesWritten -= m_lastSequence;
    m_lastSequence = sequence;
    const uint32_t now = m_clock.nowMs();
    // The product is formed in 64 bits because bandwidth times milliseconds can exceed 32.
    const uint64_t allowance = uint64_t(m_peerBandwidth) * uint32_t(now - m_lastLimitUpdate) / 1000;
    const int64_t excess = sent > allowance ? int64_t(sent - allowance) : 0;
    const int64_t window = m_peerBandwidth;
    const int64_t byTime = window - excess;
    const int64_t bySequence = int64_t(sequence) + window - window / 2 + 1 - int64_t(m_bytesWritten);
    m_sendLimit = uint32_t(int64_t(m_bytesWritten) + std::max(byTime, bySequence));
    m_lastLimitUpdate = now;
}

// Zero is ignored and other values are raised to at least 1000. Type 0 sets the bandwidth, type 1
// can only lower it, and higher types apply only if the last limit was of type 0. At 100,000, a
// type 1 value of 250,000 changes nothing and is not announced.
void RtmpChunkWriter::onSetPeerBandwidth(uint32_t value, uint8_t limitType)
{
    Hold hold(m_lock);
    if (value < 1)
        return;
    const uint32_t floor = std::max<uint32_t>(value, 1000);
    const uint32_t old = m_peerBandwidth;
    if (limitType <= 1) {
        m_peerBandwidth = limitType == 0 ? floor : std::min(m_peerBandwidth, floor);
        m_lastPeerBandwidth = floor;
        m_lastLimitHard = limitType == 0;
    } else if (m_peerBandwidth != floor && m_lastLimitHard) {
        m_peerBandwidth = floor;
    }
    if (m_peerBandwidth == old)
        return;
    m_sendLimit += m_peerBandwidth;
    queueControl(makeControl(kRtmpWindowAckSize, m_peerBandwidth));
}

// Returns false for kinds it does not handle and for versions up to 2.
bool RtmpChunkWriter::onReaderEvent(const RtmpReaderEvent& event)
{
    Hold hold(m_lock);
    switch (event.kind) {
    case kReaderSendAcknowledgement:
        event.message->setType(kRtmpAcknowledgement);
        // A newer acknowledgement covers the older one, so a queued predecessor is replaced. This
        // event hands its message over, and the queue owns it from here.
        dropPendingControl(kRtmpAcknowledgement);
        m_controlList.append(event.message);
        m_ackPending = true;
        return true;
    case kReaderAcknowledgement:
        onAcknowledgement(readBigEndian32(event.message->data()));
        return true;
    case kReaderVersion:
        return event.value > 2;
    case kReaderS1Complete:
        buildC2(event.buffer, event.value);
        return true;
    case kReaderSetPeerBandwidth: {
        // A short message reads zeros past its end, as its padding does.
        uint8_t fields[5] = {};
        std::memcpy(fields, event.message->data(), std::min<size_t>(event.message->dataSize(), sizeof fields));
        // A four-byte message leaves the limit type at 0, which sets the bandwidth directly.
        onSetPeerBandwidth(readBigEndian32(fields), fields[4]);
        return true;
    }
    case kReaderS2Complete:
    case kReaderWindowAckSize:
        return true;
    default:
        return false;
    }
}

// Takes the field by reference so that it is read only after the lock is held; the returned copy
// is made before the lock is released.
template <typename Field>
Field RtmpChunkWriter::underLock(const Field& field)
{
    Hold hold(m_lock);
    return field;
}

uint32_t RtmpChunkWriter::peerBandwidth()
{
    return underLock(m_peerBandwidth);
}

// Can go down as well as up, since onAcknowledgement subtracts from it when the peer's sequence
// restarts.
uint32_t RtmpChunkWriter::bytesWritten()
{
    return underLock(m_bytesWritten);
}

uint32_t RtmpChunkWriter::sendLimit()
{
    return underLock(m_sendLimit);
}

// Still the old size while an announcement waits in the queue.
int32_t RtmpChunkWriter::chunkSize()
{
    return underLock(m_chunkSize);
}

// True from the moment an acknowledgement is queued until its last byte is written.
bool RtmpChunkWriter::acknowledgementPending()
{
    return underLock(m_ackPending);
}

// Tells that C0 and C1 are out; C2 may still be pending.
bool RtmpChunkWriter::handshakeWritten()
{
    return underLock(m_handshakeWritten);
}

int32_t RtmpChunkWriter::handshakeState()
{
    return underLock(m_handshakeState);
}

} // namespace coreplayer
