/*
 * Carries received bytes from the transport, or from a caller, through the chunk reader to whoever
 * takes each message, and gathers the writer's bytes in the write buffer. The read thread fills
 * its buffer unlocked, then parses and routes under m_readLock. A message goes to the core's
 * command queue, a stream or the pending list, and ownership goes with it. The core may detach
 * between steps, so m_core is tested again each time. The first close reason stays and ends the
 * loops; RtmpClosingList then keeps a retired connection until its threads have ended.
 */
#include "player/net/rtmp/NetConnectionIO.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "player/net/IPAddress.h"
#include "player/net/rtmp/RtmpConnectionCore.h"
#include "player/net/rtmp/RtmpMessageQueue.h"

namespace coreplayer {

namespace {

using CloseHold = std::lock_guard<std::mutex>;
using ReadHold = std::lock_guard<std::recursive_mutex>;

// User control event types.
constexpr int32_t kStreamBegin = 0;
constexpr int32_t kStreamEof = 1;
constexpr int32_t kStreamDry = 2;
constexpr int32_t kStreamIsRecorded = 4;
constexpr int32_t kPingRequest = 6;
constexpr int32_t kPingResponse = 7;
constexpr int32_t kBufferEmpty = 31;
constexpr int32_t kBufferReady = 32;
constexpr int32_t kPositionEvent = 43;
constexpr int32_t kAllowedPositionEvent = 44;
constexpr int32_t kPendingPositionEvent = 45;
// Two bytes of event type, four of stream id and four of value.
constexpr uint32_t kValueMessageSize = 10;

// True for the events whose four bytes after the type are a stream id; a ping carries something
// else there.
bool namesStream(int32_t type)
{
    switch (type) {
    case kStreamBegin:
    case kStreamEof:
    case kStreamDry:
    case kStreamIsRecorded:
    case kBufferEmpty:
    case kBufferReady:
    case kPositionEvent:
    case kAllowedPositionEvent:
    case kPendingPositionEvent:
        return true;
    default:
        return false;
    }
}

// Types 40, 41 and 50 are 8, 9 and 18 with the 0x20 filter mark set.
bool goesToPlaybackBuffer(uint8_t type)
{
    switch (type) {
    case 8:
    case 9:
    case 15:
    case 18:
    case 40:
    case 41:
    case 50:
        return true;
    default:
        return false;
    }
}

// A 5-byte AVC message is an end of sequence whose packet type the
// decoder wants as 2.
void markAvcEndOfSequence(MediaMessage& message)
{
    if (message.kind() == kMessageKindVideo && message.dataSize() == 5 && message.codecId() == 7)
        message.data()[1] = 2;
}

void nameThread()
{
    pthread_setname_np(pthread_self(), "NetConnection");
}

} // namespace

std::shared_ptr<NetConnectionIO> NetConnectionIO::create(RtmpConnectionCore& core, std::shared_ptr<RtmpClock> clock)
{
    // The constructor is private, which rules out make_shared. The object must live in a
    // shared_ptr, since startReadThread calls shared_from_this.
    return std::shared_ptr<NetConnectionIO>(new NetConnectionIO(core, std::move(clock)));
}

NetConnectionIO::NetConnectionIO(RtmpConnectionCore& core, std::shared_ptr<RtmpClock> clock)
    : m_core(&core), m_clockHold(std::move(clock)), m_clock(*m_clockHold), m_reader(m_clock), m_writer(m_clock)
{
    m_writer.setBaseTime(m_clock.nowMs());
    // Both callbacks get this as a raw pointer, which holds because the reader and the writer are
    // members and the object cannot be copied.
    m_reader.setReadFunction(readerSource, this);
    m_reader.setSink(this);
    m_writer.setWriteFunction(writerSink, this);
}

// May run on whichever thread drops the last reference. Connect commands still held here are
// released with the object.
NetConnectionIO::~NetConnectionIO()
{
    ReadHold hold(m_readLock);
    {
        CloseHold close(m_closeLock);
        m_pending.clear();
    }
    if (m_plainCommand)
        m_plainCommand->release();
    if (m_discoveryCommand)
        m_discoveryCommand->release();
    m_core = nullptr;
}

void NetConnectionIO::setConnectCommands(MediaMessage* plain, MediaMessage* discovered)
{
    // The old commands go first, so neither argument may be one that is already held.
    if (m_plainCommand)
        m_plainCommand->release();
    if (m_discoveryCommand)
        m_discoveryCommand->release();
    m_plainCommand = plain;
    m_discoveryCommand = discovered;
}

void NetConnectionIO::detachCore()
{
    // Waits for a buffer being processed on another thread; once this returns, code that tests
    // m_core under the lock finds null. The lock is recursive, so a detach from inside a delivery
    // does not deadlock.
    ReadHold hold(m_readLock);
    m_core = nullptr;
}

uint8_t NetConnectionIO::closeReason()
{
    CloseHold hold(m_closeLock);
    return m_closeReason;
}

bool NetConnectionIO::isOpen()
{
    return closeReason() == 0;
}

void NetConnectionIO::setCloseReason(uint8_t reason)
{
    {
        CloseHold hold(m_closeLock);
        // The first reason wins, and zero cannot clear it.
        if (m_closeReason || !reason)
            return;
        m_closeReason = reason;
    }
    // Both sleepers must hear of the close: the one on the wake event and a read thread that is
    // suspended.
    m_wake.set();
    m_suspendChanged.notify_all();
}

void NetConnectionIO::requestClose(uint8_t reason)
{
    // The reason is stored before the transport closes, so the read thread's own setCloseReason(1)
    // after a failed read cannot take its place.
    setCloseReason(reason);
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (m_transport)
        m_transport->close();
    if (m_peer)
        m_peer->requestStop();
}

const char* NetConnectionIO::protocolName() const
{
    if (m_rtmfp)
        return "rtmfp";
    if (m_tunnelMode == 1)
        return "rtmpt";
    if (m_tunnelMode == 2)
        return "rtmps";
    return "rtmp";
}

void NetConnectionIO::wake()
{
    m_wake.set();
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (m_peer)
        m_peer->outputQueued();
}

void NetConnectionIO::rtmfpStreamHasData(RtmpStreamEndpoint&)
{
    wake();
}

std::string NetConnectionIO::rtmfpText(RtmfpText which)
{
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (!m_peer)
        return {};
    switch (which) {
    case RtmfpText::NearId:
        return m_peer->nearId();
    case RtmfpText::FarId:
        return m_peer->farId();
    case RtmfpText::NearNonce:
        return m_peer->nearNonce();
    case RtmfpText::FarNonce:
        return m_peer->farNonce();
    }
    return {};
}

void NetConnectionIO::runRtmfp()
{
    RtmfpTransport* peer = nullptr;
    {
        // The lock covers only the fetch of the pointer. Holding it through run() would block
        // requestClose and wake, which need it to reach the peer.
        std::lock_guard<std::mutex> hold(m_transportLock);
        peer = m_peer.get();
    }
    // A close asked before the loop began is in the stop pipe already.
    if (peer)
        peer->run();
    setCloseReason(1);
}

void NetConnectionIO::postStatus(const char* code, const char* level)
{
    // Once the core has detached, the status is dropped.
    ReadHold hold(m_readLock);
    if (m_core)
        m_core->queueTransportStatus(code, level);
}

void NetConnectionIO::peerInfoReady(const std::vector<std::string>& addresses)
{
    ReadHold hold(m_readLock);
    if (m_core)
        m_core->queuePeerInfo(addresses);
}

void NetConnectionIO::announceRtmfpPeerInfo()
{
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (m_peer)
        m_peer->announcePeerInfo();
}

void NetConnectionIO::networkChanged()
{
    ReadHold hold(m_readLock);
    if (m_core)
        m_core->raiseNetworkChange();
}

void NetConnectionIO::messageReceived(MediaMessage* message, p2p::StreamFlowRecord*)
{
    // The message carries its stream's id, which finds the stream as a
    // chunk's would.
    deliverMessage(message, nullptr);
}

MediaMessage* NetConnectionIO::takeOutgoing(RtmpStreamEndpoint*& stream)
{
    stream = nullptr;
    for (;;) {
        void* source = nullptr;
        MediaMessage* message = m_writer.takeWholeMessage(source);
        if (!message)
            return nullptr;
        // The chunk protocol's own control messages mean nothing on flows.
        if (source == &m_writer) {
            message->release();
            continue;
        }
        // The cast relies on every source other than the writer itself being an RtmpMessageQueue.
        stream = static_cast<RtmpMessageQueue*>(source)->stream();
        return message;
    }
}

int32_t NetConnectionIO::readerSource(void* context, uint8_t* destination, int32_t count, bool& more)
{
    auto* io = static_cast<NetConnectionIO*>(context);
    if (count < 0)
        return 0;
    // With 100 bytes filled and 60 consumed, a request for 128 copies 40 and sets more to false; a
    // request for 16 copies 16 and leaves it true.
    const int32_t n = std::min(io->m_readFill - io->m_readPosition, count);
    std::memcpy(destination, io->m_readSource + io->m_readPosition, size_t(n));
    io->m_readPosition += n;
    more = io->m_readPosition < io->m_readFill;
    return n;
}

int32_t NetConnectionIO::writerSink(void* context, const uint8_t* bytes, int32_t count)
{
    auto* io = static_cast<NetConnectionIO*>(context);
    // Accepts what still fits: with a limit of 4096 and 4000 buffered, 96 of 200 bytes are taken
    // and the writer is told so. A full buffer returns 0. The limit must not exceed
    // kWriteBufferSize.
    const int32_t n = int32_t(std::min<int64_t>(io->m_chunkLimit - io->m_buffered, count));
    if (n <= 0)
        return 0;
    std::memcpy(io->m_writeBuffer + io->m_buffered, bytes, size_t(n));
    io->m_buffered += n;
    return n;
}

int32_t NetConnectionIO::transportRead(uint8_t* destination, int32_t count)
{
    // No lock is held across the read, because requestClose takes m_transportLock to close the
    // transport and would otherwise wait for a blocked read. Without a transport the result is -1,
    // which ends the read loop.
    RtmpTransport* transport = m_transport.get();
    return transport ? transport->read(destination, count) : -1;
}

int32_t NetConnectionIO::transportWrite(const uint8_t* bytes, int32_t count)
{
    RtmpTransport* transport = m_transport.get();
    return transport ? transport->write(bytes, count) : -1;
}

void NetConnectionIO::startReadThread()
{
    // Set before the thread exists, so isIdle cannot report an idle connection in the gap before
    // it starts. The lambda's reference keeps the object alive through threadEnded.
    m_readRunning = true;
    std::thread([self = shared_from_this()] {
        nameThread();
        self->readThreadMain();
        self->threadEnded(self->m_readRunning);
    }).detach();
}

void NetConnectionIO::threadEnded(std::atomic<bool>& running)
{
    {
        // The flag changes under the lock closeAndWait tests it with, so the notification cannot
        // fall between that test and the wait.
        std::lock_guard<std::mutex> hold(m_threadEndLock);
        running = false;
    }
    m_threadEnded.notify_all();
}

bool NetConnectionIO::closeAndWait(uint32_t waitMs)
{
    requestClose(1);
    std::unique_lock<std::mutex> hold(m_threadEndLock);
    return m_threadEnded.wait_for(hold, std::chrono::milliseconds(waitMs), [this] { return isIdle(); });
}

void NetConnectionIO::readThreadMain()
{
    for (;;) {
        // The read runs outside m_readLock, leaving the core free to detach meanwhile. A
        // suspension is noticed only after a read returns; the bytes just read stay in
        // m_readBuffer and are delivered after the resume.
        const int32_t n = transportRead(m_readBuffer, kReadBufferSize);
        if (n < 0 || !honourSuspension())
            break;
        {
            ReadHold hold(m_readLock);
            if (!m_core)
                break;
            m_readSource = m_readBuffer;
            m_readFill = n;
            m_readPosition = 0;
            deliverBuffer();
        }
        // The lock is free at this point, so a thread waiting for it can get in before the next
        // buffer.
        sched_yield();
        if (closeReason() || m_reader.hasError())
            break;
    }
    // Has no effect when a reason is already set; otherwise it tells the other thread that reading
    // has ended.
    setCloseReason(1);
    ReadHold hold(m_readLock);
    m_reader.discardStreams();
}

void NetConnectionIO::suspendReading()
{
    std::lock_guard<std::mutex> hold(m_suspendLock);
    m_readSuspended = true;
}

void NetConnectionIO::resumeReading()
{
    {
        // Cleared under the lock the waiting thread holds while it tests the flag, so the
        // notification is not lost.
        std::lock_guard<std::mutex> hold(m_suspendLock);
        m_readSuspended = false;
    }
    m_suspendChanged.notify_all();
}

bool NetConnectionIO::honourSuspension()
{
    if (!m_readSuspended)
        return true;
    // False means the core is gone or the call into the player did not complete; either ends the
    // read thread.
    if (!noticeStreams(kMediaClockPausing))
        return false;
    waitWhileSuspended();
    return noticeStreams(kMediaClockResumed);
}

bool NetConnectionIO::noticeStreams(int32_t state)
{
    // The read lock comes before the stream list lock, the same order as in route; reversing it in
    // one place could deadlock.
    ReadHold hold(m_readLock);
    if (!m_core)
        return false;
    RtmpConnectionCore& core = *m_core;
    // Locked outside the entry, whose abort unwinds by a long jump and would
    // leave a lock taken inside it held.
    std::lock_guard<std::recursive_mutex> streams(core.streamListLock());
    return core.runInPlayer([&core, state] {
        core.forEachStream([state](RtmpStreamEndpoint& stream) { stream.mediaClockNotice(state); });
    });
}

void NetConnectionIO::waitWhileSuspended()
{
    // A close ends the wait too, so a suspended connection can still be reaped.
    std::unique_lock<std::mutex> hold(m_suspendLock);
    // setCloseReason notifies without taking m_suspendLock, so its signal can fall between the
    // test and the wait. The timeout limits that delay to 50 ms.
    while (m_readSuspended && isOpen())
        m_suspendChanged.wait_for(hold, std::chrono::milliseconds(kLongestWaitMs));
}

void NetConnectionIO::deliverBytes(const uint8_t* bytes, int32_t count)
{
    ReadHold hold(m_readLock);
    if (!m_core)
        return;
    // Points the source at the caller's bytes for this call only. The source is reset afterwards
    // so that no pointer into the caller's memory remains, and bytes left unread after a reader
    // error are dropped.
    m_readSource = bytes;
    m_readFill = count;
    m_readPosition = 0;
    deliverBuffer();
    m_readSource = m_readBuffer;
    m_readFill = 0;
    m_readPosition = 0;
}

void NetConnectionIO::deliverBuffer()
{
    bool more = false;
    do {
        // The loop pumps at least once, even for an empty buffer. A null message does not end it
        // while bytes remain, but a core that detaches during routing does.
        if (m_reader.hasError())
            break;
        if (MediaMessage* message = m_reader.readPump(more))
            route(message, nullptr);
    } while (more && m_core);
    m_reader.maybeAcknowledge(1);
}

void NetConnectionIO::deliverMessage(MediaMessage* message, RtmpStreamEndpoint* target)
{
    ReadHold hold(m_readLock);
    // The message is consumed on every path, so the caller must not touch it afterwards.
    if (!m_core || m_reader.hasError()) {
        message->release();
        return;
    }
    // Types 1 to 6 concern the chunk protocol itself, so the reader handles them rather than a
    // stream.
    if (message->type() <= kRtmpSetPeerBandwidth) {
        m_reader.handleControlMessage(message);
    } else {
        route(message, target);
    }
    m_reader.maybeAcknowledge(1);
}

void NetConnectionIO::route(MediaMessage* message, RtmpStreamEndpoint* target)
{
    if (!m_core) {
        message->release();
        return;
    }
    // Stream id zero means the connection itself.
    if (!message->hasStreamId()) {
        m_core->commandQueue().queueReceived(message);
        return;
    }
    // The list stays locked until the stream has been given the message, not just during the
    // search.
    std::lock_guard<std::recursive_mutex> streams(m_core->streamListLock());
    RtmpStreamEndpoint* stream = target ? target : m_core->findStream(message->streamId(), false);
    if (!stream) {
        // Audio for a stream that is not there yet is of no use later.
        if (message->kind() == kMessageKindAudio)
            message->release();
        else
            addPending(message);
        return;
    }
    routeToStream(*stream, message);
}

void NetConnectionIO::routeToStream(RtmpStreamEndpoint& stream, MediaMessage* message)
{
    const uint8_t type = message->type();
    // Counted before any branch, since the message may be gone afterwards; audio dropped below is
    // therefore counted too.
    stream.countReceived(message->dataSize(), type);
    if (stream.playbackBufferMode() && goesToPlaybackBuffer(type)) {
        markAvcEndOfSequence(*message);
        const uint32_t size = message->dataSize();
        // Audio of one to nine bytes that begins with 0x0F is released instead of entering the
        // playback buffer. Outside playback buffer mode it passes like other audio.
        if (message->kind() == kMessageKindAudio && size >= 1 && size <= 9 && message->data()[0] == 0x0F) {
            message->release();
            return;
        }
        stream.playbackBufferInput(message);
        return;
    }
    if (!stream.playbackBufferMode()) {
        switch (type) {
        case 15:
        case 18:
        case 50:
            stream.dataInput(message);
            return;
        case 8:
        case 40:
            stream.audioInput(message);
            return;
        case 9:
        case 41:
            markAvcEndOfSequence(*message);
            stream.videoInput(message);
            return;
        default:
            break;
        }
    }
    // Whatever was not taken above waits in the queue of its kind: type 20 in the other queue,
    // type 23 in its own. In playback buffer mode this covers every type the buffer does not take.
    stream.channel(message->kind()).queueReceived(message);
}

void NetConnectionIO::addPending(MediaMessage* message)
{
    CloseHold hold(m_closeLock);
    // Bounded, so a peer cannot fill memory with ids no stream will take;
    // a message over the whole bound would empty the list and still break it.
    if (message->capacity() > kMaxPendingBytes) {
        message->release();
        return;
    }
    // The oldest go first, until both bounds hold with the new message added: with 256 held, one
    // leaves. Capacities are counted rather than payload sizes, as they are what the memory costs.
    while (!m_pending.empty()
           && (m_pending.count() >= kMaxPendingMessages || m_pending.bytes() + message->capacity() > kMaxPendingBytes))
        m_pending.takeHead()->release();
    m_pending.append(message);
}

MediaMessage* NetConnectionIO::takePendingForStream(uint32_t streamId)
{
    CloseHold hold(m_closeLock);
    // A message keeps only 24 bits of its stream id, so the id asked for is cut the same way:
    // 0x01000005 finds messages for 5. Each call yields the oldest match, and null once none is
    // left.
    return m_pending.takeFirst([streamId](const MediaMessage& message) { return message.streamId() == (streamId & 0xFFFFFF); });
}

int32_t NetConnectionIO::pendingCount()
{
    CloseHold hold(m_closeLock);
    return m_pending.count();
}

void NetConnectionIO::onReaderEvent(const RtmpReaderEvent& event)
{
    if (event.kind == kReaderUserControl) {
        handleUserControl(*event.message);
        return;
    }
    // The writer gets the event first, and a true result means there may be something to send,
    // hence the wake. An event it refuses closes the connection, after the acknowledgement
    // message, which is still owned here, has been released.
    if (m_writer.onReaderEvent(event)) {
        wake();
        return;
    }
    if (event.kind == kReaderSendAcknowledgement)
        event.message->release();
    requestClose(1);
}

void NetConnectionIO::handleUserControl(const MediaMessage& message)
{
    // The fields sit at fixed places; a short payload reads zeros past its end.
    uint8_t payload[kValueMessageSize] = {};
    std::memcpy(payload, message.data(), std::min<size_t>(message.dataSize(), sizeof payload));
    // Read as signed 16 bits, so 0x8000 and above become negative and match no event.
    const int32_t type = int16_t(uint16_t(payload[0]) << 8 | payload[1]);
    if (namesStream(type)) {
        streamUserControl(type, payload, message.dataSize() >= kValueMessageSize);
        return;
    }
    if (type != kPingRequest)
        return;
    uint8_t reply[6];
    // The four bytes after the type go back unchanged: 00 06 12 34 56 78 is answered with 00 07 12
    // 34 56 78.
    std::memcpy(reply, payload, sizeof reply);
    reply[0] = 0;
    reply[1] = kPingResponse;
    m_writer.queueUserControl(reply, sizeof reply);
    wake();
}

// Uses m_core without locking, so the caller must hold m_readLock. An event for a stream that is
// not found is dropped.
void NetConnectionIO::streamUserControl(int32_t type, const uint8_t* payload, bool hasValue)
{
    if (!m_core)
        return;
    const uint32_t id = readBigEndian32(payload + 2);
    std::lock_guard<std::recursive_mutex> streams(m_core->streamListLock());
    RtmpStreamEndpoint* stream = m_core->findStream(id, true);
    if (!stream)
        return;
    // Zero or partial when the payload was short, so it is used only where hasValue is true.
    const uint32_t value = readBigEndian32(payload + 6);
    switch (type) {
    case kStreamBegin:
        stream->streamBegin(1);
        break;
    case kStreamEof:
    case kStreamDry:
        stream->endOfData();
        break;
    case kStreamIsRecorded:
        stream->streamBegin(0);
        if (stream->markRecorded())
            stream->reapplyBufferTime();
        break;
    case kBufferEmpty:
    case kBufferReady:
        stream->bufferState(type);
        break;
    case kPositionEvent:
        if (hasValue)
            stream->positionNotify(value, 0);
        // The flag clears even when the value was missing.
        stream->clearPositionFlag();
        break;
    case kAllowedPositionEvent:
        // When the core does not allow these events, the position flag stays as it was.
        if (!m_core->allowsPositionEvents())
            break;
        if (hasValue) {
            stream->positionNotify(value, 1);
            stream->storePosition(value);
        }
        stream->clearPositionFlag();
        break;
    // Only kPendingPositionEvent gets here, as namesStream let no other type through. Without a
    // value the pending position remains.
    default:
        if (hasValue) {
            stream->positionNotify(value, 0);
            stream->clearPendingPosition();
        }
        break;
    }
}

void NetConnectionIO::onNetworkChange()
{
    {
        // Released before the transport lock is taken, so the two are not held together; m_core is
        // tested again below for that reason.
        ReadHold hold(m_readLock);
        if (m_core)
            m_core->raiseNetworkChange();
    }
    // The local address decides nothing for a tunnelled or peer-to-peer connection, nor for one
    // already closing.
    if (closeReason() || m_tunnelMode == 1 || m_tunnelMode == 2 || m_rtmfp)
        return;
    IPAddress address;
    bool known = false;
    {
        std::lock_guard<std::mutex> hold(m_transportLock);
        known = m_transport && m_transport->localAddress(address);
    }
    // Connections on loopback and link-local addresses are kept without asking the core.
    if (known && (address.isLoopback() || address.isLinkLocal()))
        return;
    ReadHold hold(m_readLock);
    // With no known local address the core is asked with null.
    if (m_core && !m_core->localAddressUsable(known ? &address : nullptr))
        setCloseReason(1);
}

void RtmpClosingList::retire(std::shared_ptr<NetConnectionIO> io)
{
    // The close comes first, then the detach, which waits for a delivery in progress. When retire
    // returns, the threads no longer reach the core through m_core.
    io->requestClose(1);
    io->detachCore();
    m_closing.push_back(std::move(io));
}

void RtmpClosingList::reap(bool shutdown)
{
    // The iterator advances by hand because erase already returns the next element.
    for (auto it = m_closing.begin(); it != m_closing.end();) {
        NetConnectionIO& io = **it;
        if (shutdown)
            io.wake();
        if (!io.isIdle() && !shutdown) {
            // Asked again on each pass, so a transport that was put in place after the first
            // request is closed as well.
            io.requestClose(1);
            ++it;
            continue;
        }
        // A thread still running holds its own reference and lets go of
        // the object when it ends.
        if (shutdown)
            io.requestClose(1);
        it = m_closing.erase(it);
    }
}

} // namespace coreplayer
