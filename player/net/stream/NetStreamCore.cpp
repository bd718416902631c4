/*
 * Keeps the state of one script stream and carries its commands, settings, statuses and figures
 * between script, connection and decoding. A command enters at call, goes first to the handler,
 * and if declined is encoded onto the data channel. Events go back through dispatchStatus and
 * callClient, which mark the stream as inside script so that a close requested meanwhile waits for
 * the outermost call to return. Ending runs through close and reset, which stop decoding before
 * they clear what it reads. Each group of shared fields (time, send clock, meters, frames, media)
 * has its own mutex. Once the connection pointer is null the channels are gone too, so code here
 * tests it before touching one.
 */
#include "player/net/stream/NetStreamCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmp/NetConnectionIO.h"
#include "player/net/rtmp/RtmpChunkWriter.h"
#include "player/net/rtmp/RtmpClock.h"
#include "player/net/stream/DecodePipelineLink.h"
#include "player/net/stream/NetStreamClient.h"
#include "player/net/stream/RemoteStreamHandler.h"
#include "player/net/stream/StatisticsLine.h"
#include "player/net/stream/StreamPlaybackEngine.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

// First byte of a command or data body sent under an AMF3 message type; the AMF0 types go without
// it.
constexpr uint8_t kAmf3Format = 0;
// The playback buffer keeps its times in 32-bit signed milliseconds.
constexpr double kMaxBufferMs = 2147483647.0;
constexpr uint16_t kSetBufferLength = 3;
constexpr const char* kStatusLevel = "status";

// Null is ruled out separately, since callers go on to read a property of the value.
bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

// Seconds from script as unsigned milliseconds: at least 0, at most the
// largest 32-bit value; NaN counts as 0.
uint32_t millisecondsOf(double seconds)
{
    const double ms = seconds * 1000;
    // Written as a negated comparison because every comparison with NaN is false: "ms <= 0" would
    // let NaN through to the integer cast, which is undefined for it.
    if (!(ms > 0))
        return 0;
    // The cast drops the fraction, so 0.0015 s gives 1 ms. A request of 3000000 s would be
    // 3000000000 ms and is cut to 2147483647.
    return ms >= kMaxBufferMs ? uint32_t(kMaxBufferMs) : uint32_t(ms);
}

// Big-endian whatever the host's byte order: 3000 (0x0BB8) is written as 00 00 0B B8. The caller
// provides four writable bytes.
void putU32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

} // namespace

NetStreamCore::NetStreamCore(NetConnection& connection, NetStreamClient& client, const std::string* peerArgument)
    : m_connection(&connection), m_client(&client), m_clock(connection.clock())
{
    // The meters get a bare pointer. It stays valid because the stream shares ownership of the
    // clock, and m_clock is declared before m_meters and so destroyed after them.
    for (ByteRateMeter& meter : m_meters)
        meter.setClock(m_clock.get());
    setUpChannels();
    if (peerArgument) {
        const std::string& peer = *peerArgument;
        if (peer == "directConnections") {
            // A direct publisher takes the fixed id 1 rather than a number from the connection.
            m_directPublisher = true;
            m_streamId = 1;
        } else if (peer != "connectToZMS" && peer != "LocalPublisher") {
            m_peerSpec = peer;
            // "G:room" or "g:room" makes a group stream; any other text that reaches this branch,
            // such as "abcd", makes a peer subscriber. Exactly one of the two flags ends up set,
            // and both kinds draw their id from the connection.
            m_groupStream = peer.size() >= 2 && (peer[0] == 'G' || peer[0] == 'g') && peer[1] == ':';
            m_peerSubscriber = !m_groupStream;
            m_streamId = connection.takePeerStreamNumber();
        }
    }
    // Listed last, so the connection never holds a stream whose channels, id or peer flags are
    // still unset.
    connection.addStream(*this);
}

NetStreamCore::~NetStreamCore()
{
    // The decode thread works on this object's buffer and queues, so it has to end before anything
    // else is torn down.
    stopDecoding();
    if (m_connection) {
        // With the client cleared first, the close below raises no status, writes no statistics
        // line and clears no caches in a script object that may be going away. The channels are
        // retired only afterwards, so the close can still queue its last commands.
        m_client = nullptr;
        close(true);
        retireChannels();
        m_connection->removeStream(*this);
    }
    // After the close above, reset has already released these two and set them to null. They can
    // still be held when the connection went first and the close was skipped.
    if (m_heldComplete)
        m_heldComplete->release();
    if (m_pendingData)
        m_pendingData->release();
    // reset leaves the kept AVC configuration alone, so its reference is given up here.
    if (m_avcConfiguration)
        m_avcConfiguration->release();
}

void NetStreamCore::setUpChannels()
{
    // The queues are made even when the connection has no IO yet, because other methods use them
    // without a null test. Only the registration with the chunk writer depends on the IO.
    for (int32_t i = 0; i < kChannels; ++i)
        m_channels[size_t(i)] = std::make_unique<RtmpMessageQueue>(*m_connection, this, i);
    m_channels[0]->setLimit(kAudioQueueLimit, kAudioQueueDrop);
    NetConnectionIO* io = m_connection->io();
    if (!io)
        return;
    for (int32_t i = 0; i < kChannels; ++i)
        m_channels[size_t(i)]->registerWith(io->writer(), kChannelWeights[size_t(i)], i);
    m_channelsRegistered = true;
}

void NetStreamCore::retireChannels()
{
    // The flag makes a repeated call harmless: the writer's end, detachConnection and the
    // destructor can each come here, and the chunk streams are retired once.
    if (!m_channelsRegistered)
        return;
    for (auto& channel : m_channels)
        channel->retireChunkStream();
    m_channelsRegistered = false;
}

void NetStreamCore::detachConnection()
{
    if (!m_connection)
        return;
    // Retiring needs the channel objects, so it comes before they are destroyed.
    retireChannels();
    m_handler.reset();
    // The channels reach the connection: they go with it.
    for (auto& channel : m_channels)
        channel.reset();
    // Cleared before the client is told, so a call back into the stream from connectionGone
    // already finds it without a connection.
    m_connection = nullptr;
    if (m_client)
        m_client->connectionGone();
}

PlayerToplevel* NetStreamCore::liveToplevel() const { return m_client ? m_client->streamToplevel() : nullptr; }

int32_t NetStreamCore::contentVersion() { return m_client ? m_client->streamContentVersion() : 0; }

bool NetStreamCore::encodingIsAmf3() const
{
    return m_connection && m_connection->objectEncoding() >= ScriptAmfWriter::kFirstAmf3Encoding;
}

void NetStreamCore::ensureHandler()
{
    // The handler is made at the first command on a remote connection and then kept, so its state
    // carries over from one command to the next. A local connection drops it.
    const bool remote = m_connection && !m_connection->isLocal();
    if (remote && !m_handler)
        m_handler = std::make_unique<RemoteStreamHandler>(*this);
    else if (!remote)
        m_handler.reset();
}

// ---- Clocks -------------------------------------------------------------------------

uint32_t NetStreamCore::connectionClockMs() const { return m_clock ? m_clock->nowMs() : 0; }

// Gives the time stamped on outgoing data, which may run from another origin than the connection
// clock. The first call without a held value fixes the base: at clock 5000 with no base value it
// returns 5000, and at 7000 it returns 7000. With a base value of 100 the second call would give
// 7000 + 100 - 5000 = 2100. The markers are 64-bit so that -1 cannot be mistaken for a 32-bit
// time.
uint32_t NetStreamCore::sendClockMs()
{
    const uint32_t now = connectionClockMs();
    std::lock_guard<std::mutex> hold(m_sendClockLock);
    // A held value runs on from the moment it was set: 1000 held at clock 5000 reads 1200 at 5200.
    // The unsigned subtraction stays right when the clock wraps, as 10 - 4294967290 gives 16.
    if (m_heldValue != -1)
        return uint32_t(m_heldValue) + (now - m_heldAt);
    if (m_baseClock == -1) {
        m_baseClock = now;
        if (m_baseValue == -1)
            m_baseValue = now;
    }
    return now + uint32_t(m_baseValue) - uint32_t(m_baseClock);
}

double NetStreamCore::timeSeconds() const
{
    std::lock_guard<std::mutex> hold(m_timeLock);
    return m_timeSeconds;
}

void NetStreamCore::setTimeSeconds(double seconds)
{
    std::lock_guard<std::mutex> hold(m_timeLock);
    m_timeSeconds = seconds;
}

void NetStreamCore::updateTime(bool withFrame)
{
    {
        // The lock's scope ends before countFrame takes the frame lock, so the two are not nested.
        // With a base of 5 s and a clock of 7500 ms the time is 2.5 s.
        std::lock_guard<std::mutex> hold(m_timeLock);
        m_timeSeconds = double(connectionClockMs()) / 1000 - m_publishBaseSeconds;
    }
    if (withFrame)
        countFrame(true);
}

uint32_t NetStreamCore::lastMediaTimestamp() const { return std::max(m_lastAudioTimestamp, m_lastVideoTimestamp); }

// ---- Buffer settings ----------------------------------------------------------------

void NetStreamCore::setBufferTime(double seconds)
{
    uint32_t ms = millisecondsOf(seconds);
    // On a local connection the buffer has a floor, 2000 ms by default: a request for 0.1 s, or
    // for 0, gives 2000, while a remote stream gets 100 or 0.
    if (m_connection && m_connection->isLocal())
        ms = std::max(ms, m_minProgressiveBufferMs);
    applyBufferTime(ms, false);
}

// The one place that changes the buffer time. Close and startPublishing pass the present value
// with flush set: then only the engine restarts and the buffer is told again, with no media moved
// and nothing sent to the server.
void NetStreamCore::applyBufferTime(uint32_t ms, bool flush, bool mediaLocked)
{
    const bool changed = ms != m_bufferTimeMs;
    if (changed && m_playState == kPlaying) {
        // The media mutex is not recursive. A raise that comes from a push already holds it, and
        // locking again on that thread would deadlock.
        if (mediaLocked) {
            moveForBufferTime(m_bufferTimeMs, ms);
        } else {
            std::lock_guard<std::mutex> hold(m_mediaLock);
            moveForBufferTime(m_bufferTimeMs, ms);
        }
    }
    // Stored after the move, which needs both the old and the new time to tell whether play enters
    // or leaves buffering.
    m_bufferTimeMs = ms;
    m_playbackBuffer.setBufferTime(ms);
    if (m_engine && (flush || (changed && ms == 0)))
        m_engine->restart(true);
    // While publishing, a buffer lets the media wait in the channels.
    if (changed && m_playState == kPublishing && ms != 0 && m_connection) {
        // Channels 0 and 1 are audio and video. The data channel is left out, so queued commands
        // and data messages survive the change.
        m_channels[0]->clearOutgoing();
        m_channels[1]->clearOutgoing();
    }
    // The server learns a playing stream's new buffer; a direct publisher
    // and a group stream have no server stream to tell.
    const bool group = m_groupStream || strncasecmp(m_playingName.c_str(), "g:", 2) == 0;
    if (changed && m_playState == kPlaying && m_connection && !m_connection->isLocal() && !m_directPublisher && !group) {
        sendBufferLength();
        if (NetConnectionIO* io = m_connection->io())
            io->wake();
    }
}

void NetStreamCore::setMaxPauseBufferTime(double seconds) { m_maxPauseBufferTimeMs = millisecondsOf(seconds); }

void NetStreamCore::setBackBufferTime(double seconds) { m_backBufferTimeMs = millisecondsOf(seconds); }

// Only a stream whose buffer the engine grows while it plays from the
// network has a maximum.
void NetStreamCore::setBufferTimeMax(double seconds)
{
    // A call at a buffer time of 0 is dropped silently, so the order matters: a maximum set before
    // the buffer time does not stick.
    if (m_bufferTimeMs != 0 && m_connection && !m_connection->isLocal())
        m_bufferTimeMaxMs = millisecondsOf(seconds);
}

bool NetStreamCore::inBufferSeekActive() const { return m_inBufferSeek && m_engine && m_engine->inBufferSeekActive(); }

uint32_t NetStreamCore::bufferLengthMs()
{
    // A publisher's queue of media is the publishing side's.
    if (m_playState == kPlaying && m_dataGeneration)
        return m_playbackBuffer.bufferLength(true);
    // Ordinary play asks the engine. Without one, and in the idle and publishing states, the
    // length is 0.
    if (m_playState == kPlaying && m_engine)
        return m_engine->bufferLengthMs();
    return 0;
}

// ---- Stream id ----------------------------------------------------------------------

void NetStreamCore::setStreamId(uint32_t id)
{
    // Stored before the channels are told, since attachStreamId is passed no id.
    m_streamId = id;
    if (!m_connection)
        return;
    for (auto& channel : m_channels)
        channel->attachStreamId();
    // A buffer time chosen before the id was known could not be announced for this stream, so it
    // is sent now. Zero is not announced.
    if (m_bufferTimeMs != 0)
        sendBufferLength();
    if (NetConnectionIO* io = m_connection->io())
        io->wake();
}

// Event 3 of the user control message: the stream id and the buffer time
// in ms, both 32-bit big-endian.
void NetStreamCore::sendBufferLength()
{
    NetConnectionIO* io = m_connection ? m_connection->io() : nullptr;
    if (!io)
        return;
    uint8_t event[10];
    // The event number takes two bytes, then come the two values. Stream 1 with 3000 ms gives 00
    // 03 00 00 00 01 00 00 0B B8.
    event[0] = 0;
    event[1] = uint8_t(kSetBufferLength);
    putU32(event + 2, m_streamId);
    putU32(event + 6, m_bufferTimeMs);
    io->writer().queueUserControl(event, int32_t(sizeof event));
}

// ---- Commands -----------------------------------------------------------------------

void NetStreamCore::call(razuvez::String* name, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count)
{
    if (!name || !m_connection)
        return;
    // A play of null on a connection to null takes its media from the script.
    if (m_connection->isLocal() && count > 0 && razuvez::isNull(arguments[0]) && name->equalsLatin1("play")) {
        startDataGeneration();
        return;
    }
    // On a local connection this removes the handler and sendScriptCommand returns at once, so
    // commands other than a play of null have no effect there.
    ensureHandler();
    if (m_handler && m_handler->handle(name, responder, arguments, count))
        return;
    sendScriptCommand(name, responder, arguments, count);
}

void NetStreamCore::sendScriptCommand(razuvez::String* name, razuvez::Atom responder, const razuvez::Atom* arguments,
                                      int32_t count)
{
    if (!m_connection || m_connection->isLocal())
        return;
    queueCommand(name->toAtom(), responder, arguments, count, *m_channels[RtmpMessageQueue::kDataChannel]);
}

void NetStreamCore::sendCommand(const char* name, razuvez::Atom responder, const razuvez::Atom* arguments,
                                int32_t count)
{
    // Building the name as a script string needs the VM, so nothing is sent once the client is
    // gone; sendPlainCommand serves that case.
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel || !m_connection)
        return;
    queueCommand(toplevel->core()->newStringFromUtf8CString(name)->toAtom(), responder, arguments, count,
                 *m_channels[RtmpMessageQueue::kDataChannel]);
}

void NetStreamCore::queueCommand(razuvez::Atom name, razuvez::Atom responder, const razuvez::Atom* arguments,
                                 int32_t count, RtmpMessageQueue& channel)
{
    if (liveToplevel())
        m_connection->sendCall(name, responder, arguments, count, channel);
}

// The commands of a closing stream are written without the VM: the last
// one leaves while its script object is being collected.
void NetStreamCore::sendPlainCommand(const char* name, int32_t transaction, bool withStreamId, PlainRoute route)
{
    if (!m_connection || !m_connection->io())
        return;
    std::vector<uint8_t> body;
    // Even under the AMF3 type, the values that follow this byte are written in AMF0.
    if (encodingIsAmf3())
        body.push_back(kAmf3Format);
    const size_t length = std::strlen(name);
    // AMF0 string: marker 2, a 16-bit big-endian length, then the bytes without a terminator. A
    // 12-letter name starts 02 00 0C.
    body.push_back(2);
    body.push_back(uint8_t(length >> 8));
    body.push_back(uint8_t(length));
    body.insert(body.end(), name, name + length);
    // AMF0 number: marker 0, then the double's eight bytes from the highest down. 1.0 becomes 00
    // 3F F0 00 00 00 00 00 00. The memcpy reads the bit pattern without breaking the aliasing
    // rules.
    auto number = [&body](double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        body.push_back(0);
        for (int32_t shift = 56; shift >= 0; shift -= 8)
            body.push_back(uint8_t(bits >> shift));
    };
    number(double(transaction));
    // AMF0 null, in the place of the command object. A 12-letter command with a stream id takes 15
    // + 9 + 1 + 9 = 34 bytes, and one more with the format byte.
    body.push_back(5);
    if (withStreamId)
        number(double(m_streamId));
    // Must come from the same test as the format byte above, or the receiver would misread the
    // first byte of the body.
    const uint8_t type = encodingIsAmf3() ? kRtmpCommandAmf3 : kRtmpCommandAmf0;
    // The queue that makes the message need not be the one that sends it: for StreamOnConnection
    // the data channel makes it, so that it bears the stream's id, and the connection's queue
    // carries it.
    RtmpMessageQueue& stamp = route == PlainRoute::Connection ? m_connection->commandQueue()
                                                              : *m_channels[RtmpMessageQueue::kDataChannel];
    MediaMessage* message = stamp.makeMessage(type, body.data(), uint32_t(body.size()), connectionClockMs());
    if (!message)
        return;
    // A stream's last commands go on the connection's channel, which
    // outlives the stream's, in their order.
    if (route == PlainRoute::StreamOnConnection)
        m_connection->commandQueue().queueOutgoing(message);
    else
        stamp.queueOutgoing(message);
}

void NetStreamCore::send(const razuvez::Atom* arguments, int32_t count)
{
    // A peer subscriber may send without publishing; a server stream must be publishing.
    if (count < 1 || !m_connection || (m_playState != kPublishing && !m_peerSubscriber))
        return;
    // With no peer to receive it the message is not even encoded, but the stream time still moves
    // on.
    if (m_connection->isLocal()) {
        updateTime(false);
        return;
    }
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel)
        return;
    const bool amf3 = encodingIsAmf3();
    ScriptAmfWriter writer(toplevel, m_connection->objectEncoding(), false, contentVersion());
    if (amf3)
        writer.writeU8(kAmf3Format);
    for (int32_t i = 0; i < count; ++i)
        writer.writeValue(arguments[i]);
    // A value that could not be written spoils the message as a whole: it is dropped rather than
    // sent with some of its values. The time is updated either way.
    if (!writer.spoiled()) {
        const std::vector<uint8_t>& bytes = writer.bytes();
        m_channels[RtmpMessageQueue::kDataChannel]->sendMessage(amf3 ? kRtmpDataAmf3 : kRtmpDataAmf0, bytes.data(),
                                                                uint32_t(bytes.size()), sendClockMs());
    }
    updateTime(false);
}

void NetStreamCore::startPublishing(bool on)
{
    m_playState = on ? kPublishing : kIdle;
    applyBufferTime(m_bufferTimeMs, true);
    {
        std::lock_guard<std::mutex> hold(m_timeLock);
        // sendClockMs takes its own lock inside this one. That order is sound as long as
        // sendClockMs never takes the time lock.
        m_publishBaseSeconds = double(sendClockMs()) / 1000;
        m_timeSeconds = 0;
    }
    m_paused = false;
}

// ---- Status -------------------------------------------------------------------------

void NetStreamCore::sendStatus(const char* code, const char* level, const char* description)
{
    NetConnectionStatus status;
    status.code = code;
    status.level = level;
    status.description = description;
    dispatchStatus(status);
}

bool NetStreamCore::dispatchStatus(const NetConnectionStatus& status)
{
    if (!liveToplevel())
        return false;
    const char* code = status.code;
    std::string serverCode;
    // A server's status may carry its code only inside the info object. A code that is not a
    // string becomes empty text and matches no failure below; the status itself reaches the client
    // unchanged.
    if (!code && isObject(status.info)) {
        PlayerToplevel* toplevel = liveToplevel();
        const razuvez::Atom value =
            toplevel->getPublicProperty(status.info, toplevel->core()->internLatin1("code"));
        if (razuvez::isStringAtom(value))
            serverCode = razuvez::StringUtf8View(razuvez::atomString(value)).c_str();
        code = serverCode.c_str();
    }
    static constexpr const char* kFailures[] = {"NetStream.Play.NoSupportedTrackFound",
                                                "NetStream.Play.FileStructureInvalid", "NetStream.Play.Failed",
                                                "NetStream.Play.StreamNotFound"};
    // A play that failed ends the stream before the script hears of it,
    // whatever the letter case of the code.
    for (const char* failure : kFailures) {
        if (code && strcasecmp(code, failure) == 0) {
            // Closes directly instead of through requestClose, so it takes effect at once even
            // when this status is raised from within script.
            close(false);
            break;
        }
    }
    // Only the outermost call into script clears the mark and runs a waiting close. If a handler
    // causes a second status, that inner call finds the mark set and leaves both to the outer one,
    // so the stream is not torn down under a handler still running.
    const bool outer = !m_inScriptCall;
    m_inScriptCall = true;
    const bool answer = m_client->dispatchStreamStatus(status);
    if (outer) {
        m_inScriptCall = false;
        runPendingClose();
    }
    return answer;
}

bool NetStreamCore::callClient(razuvez::String* name, const razuvez::Atom* arguments, int32_t count)
{
    if (!liveToplevel())
        return false;
    razuvez::Atom result = razuvez::undefinedAtom;
    const bool outer = !m_inScriptCall;
    m_inScriptCall = true;
    const bool ran = m_client->callStreamClient(name, arguments, count, result);
    if (outer) {
        m_inScriptCall = false;
        runPendingClose();
    }
    return ran;
}

void NetStreamCore::runPendingClose()
{
    if (!m_closePending)
        return;
    // Cleared before closing, so that a script call made during the close does not come back here
    // and start another.
    m_closePending = false;
    close(false);
}

// ---- Close and reset ----------------------------------------------------------------

void NetStreamCore::requestClose()
{
    // Told while the playing name and state still stand, since the close clears them.
    if (m_peerSubscriber)
        sendStatus("NetStream.Play.Stop", kStatusLevel);
    if (m_inScriptCall) {
        m_closePending = true;
        return;
    }
    close(false);
}

void NetStreamCore::closeAndReset()
{
    reset(false);
    close(false);
}

// The order matters: the statistics line is built while codec, meters and frame sums still hold
// this play's values, and the handler is closed before reset, which destroys it when final is set.
void NetStreamCore::close(bool final)
{
    stopDecoding();
    if (m_client && m_client->logsStatistics()) {
        bool logged;
        {
            std::lock_guard<std::mutex> hold(m_frameLock);
            // The count is read in its own scope because statisticsLine takes the frame lock
            // itself.
            logged = m_frames.logCount() != 0;
        }
        if (logged)
            m_client->writeStatistics(statisticsLine());
    }
    {
        std::lock_guard<std::mutex> hold(m_frameLock);
        m_frames.clearLogSums();
    }
    if (m_handler)
        m_handler->close(final);
    reset(final);
    applyBufferTime(m_bufferTimeMs, true);
    m_paused = false;
    m_playRequested = false;
    setTimeSeconds(0);
    m_playState = kIdle;
    {
        std::lock_guard<std::mutex> hold(m_frameLock);
        m_frames.clear();
    }
    // The pause buffer limit returns to its default of 600000 ms, whereas the buffer time, its
    // maximum and the back buffer time keep what script set.
    m_maxPauseBufferTimeMs = kDefaultMaxPauseBufferMs;
    m_audioSampleAccess = false;
    m_videoSampleAccess = false;
    resetMeters();
    m_droppedFrames = 0;
    m_audioLossRate = 0;
    m_videoLossRate = 0;
    m_playingName.clear();
    releaseTexts();
}

void NetStreamCore::reset(bool full)
{
    // Must precede the media lock below: the decode thread's pass takes that lock, and waiting for
    // the thread while holding it could deadlock.
    stopDecoding();
    if (m_handler)
        m_handler->reset(full);
    if (full)
        m_handler.reset();
    if (m_engine)
        m_engine->restart(true);
    m_videoCodec = kNoTrack;
    m_audioFormat = kNoTrack;
    m_lastAudioTimestamp = 0;
    m_lastVideoTimestamp = 0;
    m_lastReleasedPlayTime = 0;
    m_dataGeneration = false;
    m_overrideTimeValid = false;
    {
        std::lock_guard<std::mutex> hold(m_mediaLock);
        m_playbackBuffer.reset(false, false);
        m_directQueue.flush();
        m_directQueueMode = false;
    }
    m_playStartSeen = false;
    m_stopSeenAfterStart = false;
    // Released and set to null together, so a second reset or the destructor does not release the
    // same message twice.
    if (m_heldComplete) {
        m_heldComplete->release();
        m_heldComplete = nullptr;
    }
    if (m_pendingData) {
        m_pendingData->release();
        m_pendingData = nullptr;
    }
    std::lock_guard<std::mutex> hold(m_frameLock);
    m_frames.clear();
}

void NetStreamCore::resetMeters()
{
    std::lock_guard<std::mutex> hold(m_meterLock);
    for (ByteRateMeter& meter : m_meters)
        meter.clear();
}

void NetStreamCore::releaseTexts()
{
    // The bytes go before the caches, so a read that follows the cache clearing finds no old
    // metadata.
    m_keptMetadata.clear();
    m_keptXmpData.clear();
    if (m_client)
        m_client->clearInfoCaches();
}

// ---- Statistics ---------------------------------------------------------------------

void NetStreamCore::countReceived(uint32_t size, uint8_t type)
{
    // Runs on the connection's read thread, while the player thread reads or clears the same
    // meters.
    std::lock_guard<std::mutex> hold(m_meterLock);
    m_meters[kReceivedAll].addSample(size, type);
    switch (type) {
    case 8:
        m_meters[kReceivedAudio].addSample(size, type);
        break;
    case 9:
        m_meters[kReceivedVideo].addSample(size, type);
        // Each video message adds a fixed 100 whatever its size, so this meter follows the number
        // of messages: 25 of them add 2500.
        m_meters[kReceivedVideoFrames].addSample(100, type);
        break;
    case 15:
    case 18:
        m_meters[kReceivedData].addSample(size, type);
        break;
    // Other types, such as commands, count in the overall meter alone.
    default:
        break;
    }
}

NetStreamCore::InfoFigures NetStreamCore::infoFigures()
{
    // Figures not assigned below, such as srtt and the buffer lengths, stay 0. One lock over the
    // reads keeps rates and totals from the same moment.
    InfoFigures figures;
    std::lock_guard<std::mutex> hold(m_meterLock);
    figures.currentBytesPerSecond = m_meters[kReceivedAll].currentRate();
    figures.byteCount = m_meters[kReceivedAll].total();
    figures.maxBytesPerSecond = m_meters[kReceivedAll].averageRate();
    figures.audioBytesPerSecond = m_meters[kReceivedAudio].currentRate();
    figures.audioByteCount = m_meters[kReceivedAudio].total();
    figures.videoBytesPerSecond = m_meters[kReceivedVideo].currentRate();
    figures.videoByteCount = m_meters[kReceivedVideo].total();
    figures.dataBytesPerSecond = m_meters[kReceivedData].currentRate();
    figures.dataByteCount = m_meters[kReceivedData].total();
    figures.droppedFrames = m_droppedFrames;
    figures.playbackBytesPerSecond = m_meters[kEncodedVideo].timedRate() + m_meters[kEncodedAudio].timedRate();
    // Buffered bytes and seconds are the playback engine's; the stream
    // holds none of its own between frames.
    figures.audioLossRate = m_audioLossRate;
    figures.videoLossRate = m_videoLossRate;
    return figures;
}

void NetStreamCore::countFrame(bool withFrame)
{
    // Asked before the lock is taken, so the client's code does not run under the frame lock.
    const bool logging = m_client && m_client->logsStatistics();
    std::lock_guard<std::mutex> hold(m_frameLock);
    m_frames.countFrame(withFrame, connectionClockMs(), logging);
}

uint32_t NetStreamCore::decodedFrames()
{
    std::lock_guard<std::mutex> hold(m_frameLock);
    return m_frames.frames();
}

double NetStreamCore::currentFps()
{
    std::lock_guard<std::mutex> hold(m_frameLock);
    return m_frames.rate();
}

std::string NetStreamCore::statisticsLine()
{
    StatisticsFigures figures;
    {
        std::lock_guard<std::mutex> hold(m_frameLock);
        figures.renderingFpsSum = m_frames.logSum();
        figures.renderingFpsCount = m_frames.logCount();
    }
    // Held to the end because the figures carry pointers into the meters, which build still has to
    // read. The frame lock was let go above, so the two are never held together.
    std::lock_guard<std::mutex> hold(m_meterLock);
    figures.hasDecoder = false;
    figures.renderedVideo = &m_meters[kRenderedVideo];
    figures.encodedVideo = &m_meters[kEncodedVideo];
    figures.encodedAudio = &m_meters[kEncodedAudio];
    figures.droppedFrames = m_droppedFrames;
    figures.videoCodec = int32_t(m_videoCodec);
    figures.width = m_width;
    figures.height = m_height;
    figures.url = m_connection ? m_connection->uri() : std::string();
    return StatisticsLine::build(figures);
}

} // namespace coreplayer
