/*
 * Takes the messages queued for a stream and turns them into script calls, stream time and input
 * for playback. The input methods belong to the read thread and only queue, while service() does
 * the frame's work: commands first, then media, then data, so that data is compared with a clock
 * that already counts the media just taken. Data ahead of that clock waits in m_pendingData, and
 * metadata is also kept as bytes to be decoded again on request. A script handler may close the
 * stream, so the loops test m_connection on every turn and liveToplevel() is asked again after a
 * call.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <sys/resource.h>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/ScriptAmfReader.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/NetStreamClient.h"
#include "player/net/stream/NetStreamCore.h"
#include "player/net/stream/StreamPlaybackEngine.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

constexpr uint8_t kAmf3Format = 0;
// A command is its name, a number, a value not used here, and then the info or first argument at
// index 3. Three values are therefore enough, and a missing info reads as undefined.
constexpr int32_t kFewestCommandValues = 3;
constexpr int32_t kInfoIndex = 3;
// Without audio a data message goes early; with it, once the audio has
// been silent this long.
constexpr uint32_t kAudioSilenceMs = 500;

// Handler names of the stream's own commands, which a data message never
// calls on the client.
constexpr const char* kReservedNames[] = {
    "publish", "play", "receiveAudio", "receiveVideo", "pause", "seek", "close", "attachAudio", "attachVideo",
    "send", "call", "onStatus", "setBufferTime", "play2", "getBufferInfo", "onPeerConnect", "appendBytes",
    "appendBytesAction",
};

// The process's processor time; 0 when the system cannot tell.
double processCpuSeconds()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // User and system time are summed: 1.6 s of user and 0.7 s of system time give 1 + 1300000 /
    // 1e6 = 2.3.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The null test is needed because an object atom can also hold null, which has no properties to
// read.
bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

// Anything but a string gives empty text, so callers may compare the result without testing the
// type first.
std::string textOf(razuvez::Atom value)
{
    return razuvez::isStringAtom(value) ? razuvez::StringUtf8View(razuvez::atomString(value)).c_str() : std::string();
}

bool isReserved(const std::string& name)
{
    for (const char* reserved : kReservedNames) {
        if (strcasecmp(name.c_str(), reserved) == 0)
            return true;
    }
    return false;
}

// Searches raw bytes, which need not end in a zero, so a message can be recognised without
// decoding it or having a toplevel.
bool contains(const uint8_t* body, uint32_t length, const char* text)
{
    const size_t size = std::strlen(text);
    if (length < size)
        return false;
    for (uint32_t i = 0; i + size <= length; ++i) {
        if (std::memcmp(body + i, text, size) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- The read thread ----------------------------------------------------------------

void NetStreamCore::playbackBufferInput(MediaMessage* message) { channel(message->kind()).queueReceived(message); }

void NetStreamCore::dataInput(MediaMessage* message) { channel(kMessageKindOther).queueReceived(message); }

void NetStreamCore::audioInput(MediaMessage* message) { channel(kMessageKindAudio).queueReceived(message); }

void NetStreamCore::videoInput(MediaMessage* message) { channel(kMessageKindVideo).queueReceived(message); }

// ---- The frame's work ---------------------------------------------------------------

bool NetStreamCore::service()
{
    if (!m_connection || !liveToplevel())
        return false;
    bool worked = receiveCommands();
    // The call stands before the || so that it runs even when earlier work was done; the other way
    // round, a frame with commands would skip its media.
    worked = receiveMedia() || worked;
    worked = receiveData() || worked;
    // The buffer's notifications, and those of seeks inside it.
    if (m_dataGeneration || m_playState == kPlaying)
        postBufferedStatus();
    pumpDecoding();
    return worked;
}

bool NetStreamCore::receiveCommands()
{
    bool worked = false;
    // The limit keeps a flood of commands from holding up the frame; what is left stays queued for
    // the next one. The connection is tested each turn because a handler may have closed it.
    for (int32_t handled = 0; handled < kMessagesPerFrame && m_connection; ++handled) {
        MediaMessage* message = m_channels[kMessageKindOther]->takeReceived(kRtmpCommandAmf0);
        if (!message)
            break;
        worked = true;
        if (PlayerToplevel* toplevel = liveToplevel())
            processCommand(toplevel, *message);
        message->release();
    }
    return worked;
}

void NetStreamCore::processCommand(PlayerToplevel* toplevel, const MediaMessage& message)
{
    const uint8_t* bytes = message.data();
    uint32_t length = message.dataSize();
    if (message.type() == kRtmpCommandAmf3) {
        if (length == 0 || bytes[0] != kAmf3Format)
            return;
        ++bytes;
        --length;
    }
    // On the stack, where the collector finds the values while handlers run.
    razuvez::Atom values[kValuesPerMessage];
    int32_t count = 0;
    {
        // The reader lives only in this block, so it is gone before any handler runs. Reading
        // stops at the first value that cannot be read, and the values before it still count.
        ScriptAmfReader reader(toplevel, bytes, length, m_connection->objectEncoding(), contentVersion());
        while (count < kValuesPerMessage && reader.readValue(values[count]))
            ++count;
    }
    if (count < kFewestCommandValues || !razuvez::isStringAtom(values[0]))
        return;
    for (int32_t i = count; i <= kInfoIndex; ++i)
        values[i] = razuvez::undefinedAtom;
    const std::string name = textOf(values[0]);
    const int32_t id = NetConnection::integerOf(toplevel->core(), values[1]);
    if (name == "_result" || name == "_error") {
        // The id ties the answer to the call that asked for it. Only the name tells success from
        // failure; the value at index 3 is passed on for both.
        m_connection->answerCall(id, name == "_result", values[kInfoIndex]);
        return;
    }
    if (name == "onStatus") {
        if (!isObject(values[kInfoIndex]))
            return;
        NetConnectionStatus status;
        status.info = values[kInfoIndex];
        // A play the server stopped ends once its start has been told.
        const razuvez::Atom code = toplevel->getPublicProperty(status.info, toplevel->core()->internLatin1("code"));
        // The buffer learns of the stop or start before the status is dispatched, so it is already
        // up to date when script hears of it. The code is compared without regard to case.
        if (razuvez::isStringAtom(code)) {
            const std::string text = textOf(code);
            if (strcasecmp(text.c_str(), "NetStream.Play.Stop") == 0)
                m_playbackBuffer.setServerStopped(true);
            else if (strcasecmp(text.c_str(), "NetStream.Play.Start") == 0)
                m_playbackBuffer.setServerStopped(false);
        }
        dispatchStatus(status);
        return;
    }
    // A server names a method of the client, never a path to another object.
    if (name.find('/') == std::string::npos)
        callClient(razuvez::atomString(values[0]), values + kInfoIndex, std::max(count - kInfoIndex, 0));
}

// Media go to the playback engine, or, in direct mode without one, are
// counted and let go: the codecs and timestamps they carry are what the
// stream reports.
bool NetStreamCore::receiveMedia()
{
    bool worked = false;
    for (int32_t kind : {int32_t(kMessageKindAudio), int32_t(kMessageKindVideo)}) {
        // All waiting audio is taken before any video, with no limit per frame, unlike commands
        // and data.
        while (m_connection) {
            MediaMessage* message = m_channels[size_t(kind)]->takeReceived(-1);
            if (!message)
                break;
            worked = true;
            // Size and timestamp are read now because the message may be gone once the engine has
            // taken it or it has been released.
            const uint32_t size = message->dataSize();
            const uint32_t timestamp = message->timestamp();
            {
                std::lock_guard<std::mutex> hold(m_meterLock);
                ByteRateMeter& meter = m_meters[kind == kMessageKindAudio ? kEncodedAudio : kEncodedVideo];
                meter.addTimedSample(size, timestamp, message->type(), processCpuSeconds(),
                                     m_client->heapBytes());
            }
            if (kind == kMessageKindAudio) {
                // The high four bits of the first byte are the format, so 0xAF is kept as 0xA0;
                // for video the low four bits count, so 0x17 gives 7. An empty message has no
                // first byte and leaves the last known value alone.
                if (size > 0)
                    m_audioFormat = message->data()[0] & 0xF0;
                m_lastAudioTimestamp = timestamp;
                m_lastAudioArrival = connectionClockMs();
            } else {
                if (size > 0)
                    m_videoCodec = message->data()[0] & 0x0F;
                m_lastVideoTimestamp = timestamp;
            }
            if (m_engine)
                m_engine->takeMedia(message);
            else
                message->release();
        }
    }
    // The stream time follows the play clock as media arrive.
    if (worked)
        advanceTime();
    return worked;
}

// Chooses the clock that data messages are held against. Paused, it is the stream time itself;
// with an engine and a buffer time, the engine's position; otherwise the newest media timestamp,
// since media then count as played on arrival.
uint32_t NetStreamCore::playClockMs() const
{
    if (m_paused)
        return uint32_t(timeSeconds() * 1000);
    if (m_engine && m_bufferTimeMs != 0)
        return m_engine->positionMs();
    return lastMediaTimestamp();
}

void NetStreamCore::advanceTime()
{
    const uint32_t clock = playClockMs();
    m_lastReleasedPlayTime = clock;
    // The time never passes the media received and never goes back: a clock of 5200 with media up
    // to 5000 offers 5.0, which is stored only if it is larger than the present time.
    const double candidate = std::min(double(clock), double(lastMediaTimestamp())) / 1000;
    std::lock_guard<std::mutex> hold(m_timeLock);
    if (candidate > m_timeSeconds)
        m_timeSeconds = candidate;
}

bool NetStreamCore::receiveData()
{
    bool worked = false;
    for (int32_t handled = 0; handled < kMessagesPerFrame && m_connection; ++handled) {
        // A message held in an earlier frame goes first, which keeps data in order. Clearing the
        // field hands the message to this loop, so it cannot be delivered twice.
        MediaMessage* message = m_pendingData;
        m_pendingData = nullptr;
        if (!message)
            message = m_channels[kMessageKindOther]->takeReceived(kRtmpDataAmf0);
        if (!message)
            break;
        advanceTime();
        const bool early = m_audioFormat == kNoTrack || connectionClockMs() - m_lastAudioArrival > kAudioSilenceMs;
        // With audio flowing and the clock at 4800, a message stamped 5000 is held, and everything
        // behind it waits too. If no audio has come for more than 500 ms, it goes out at once.
        if (!early && message->timestamp() > m_lastReleasedPlayTime) {
            m_pendingData = message;
            break;
        }
        worked = true;
        deliverReceivedData(message);
    }
    return worked;
}

void NetStreamCore::deliverReceivedData(MediaMessage* message)
{
    const uint32_t timestamp = message->timestamp();
    {
        // Delivered data can also move the time forward, even past the media, but not back. The
        // lock is let go before any script runs.
        std::lock_guard<std::mutex> hold(m_timeLock);
        m_timeSeconds = std::max(m_timeSeconds, double(timestamp) / 1000);
    }
    const uint8_t* body = message->data();
    uint32_t length = message->dataSize();
    if (message->type() == kRtmpDataAmf0 && length == 0) {
        message->release();
        // The end of the stream.
        if (PlayerToplevel* toplevel = liveToplevel()) {
            razuvez::Atom info = m_client->playCompleteInfo();
            if (isObject(info))
                callClient(toplevel->core()->internLatin1("onPlayStatus"), &info, 1);
        }
        return;
    }
    if (message->type() == kRtmpDataAmf3) {
        // The leading format byte is checked and stepped over, so the code below sees the values
        // at the start of the body for both message types.
        if (length == 0 || body[0] != kAmf3Format) {
            message->release();
            return;
        }
        ++body;
        --length;
    }
    if (contains(body, length, "onPlayStatus") && contains(body, length, "NetStream.Play.Complete")) {
        // Held until the playback ends.
        if (m_heldComplete)
            m_heldComplete->release();
        // The stream keeps this message instead of releasing it, and a later one replaces it, so
        // at most one is held.
        m_heldComplete = message;
        return;
    }
    // The body points into the message, which must not be released until the handlers have
    // returned.
    dispatchData(body, length, timestamp);
    message->release();
}

void NetStreamCore::dispatchData(const uint8_t* body, uint32_t length, uint32_t timestamp)
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel)
        return;
    razuvez::Atom values[kValuesPerMessage];
    int32_t count = 0;
    {
        ScriptAmfReader reader(toplevel, body, length, m_connection->objectEncoding(), contentVersion());
        while (count < kValuesPerMessage && reader.readValue(values[count]))
            ++count;
    }
    if (count < 1 || !razuvez::isStringAtom(values[0]))
        return;
    const std::string handler = textOf(values[0]);
    const bool metadata = strcasecmp(handler.c_str(), "onMetaData") == 0;
    // The bytes are copied because the message is released after dispatch. They start at the first
    // value, past any format byte, which is where keptValue() begins reading.
    if (metadata || strcasecmp(handler.c_str(), "onXMPData") == 0) {
        (metadata ? m_keptMetadata : m_keptXmpData).assign(body, body + length);
        // An info read before this message kept what there was then.
        m_client->clearInfoCaches();
    }
    if (handler == "onMetaData")
        examineMetadata(toplevel, values, count);
    if (handler == "|RtmpSampleAccess") {
        // Each such message sets both flags anew: a missing value, or one that is not exactly
        // true, turns access off. The client is not called for it.
        m_audioSampleAccess = count > 1 && values[1] == razuvez::trueAtom;
        m_videoSampleAccess = count > 2 && values[2] == razuvez::trueAtom;
        return;
    }
    if (isReserved(handler))
        return;
    razuvez::String* name = razuvez::atomString(values[0]);
    callClient(name, values + 1, count - 1);
    if (contentVersion() >= kDataEventVersion && liveToplevel()) {
        // Only the outermost call clears the flag and runs a close that was put off meanwhile; a
        // nested one leaves both to its caller, so the stream is not torn down under a running
        // handler.
        const bool outer = !m_inScriptCall;
        m_inScriptCall = true;
        m_client->dispatchDataEvent(name, values + 1, count - 1, double(timestamp) / 1000);
        if (outer) {
            m_inScriptCall = false;
            runPendingClose();
        }
    }
}

void NetStreamCore::examineMetadata(PlayerToplevel* toplevel, const razuvez::Atom* values, int32_t count)
{
    if (count < 2 || !isObject(values[1]))
        return;
    razuvez::VmCore* core = toplevel->core();
    auto member = [&](const char* name) { return toplevel->getPublicProperty(values[1], core->internLatin1(name)); };
    // The first usable size stays, and later metadata cannot change it. If either side is negative
    // both return to 0, so a later message may still set them.
    if (m_width == 0 && m_height == 0) {
        const razuvez::Atom width = member("width");
        const razuvez::Atom height = member("height");
        if (!razuvez::isNullOrUndefined(width) || !razuvez::isNullOrUndefined(height)) {
            m_width = NetConnection::integerOf(core, width);
            m_height = NetConnection::integerOf(core, height);
            if (m_width < 0 || m_height < 0) {
                m_width = 0;
                m_height = 0;
            }
        }
    }
    // "framerate" wins over "videoframerate"; with neither present the earlier rate stands.
    razuvez::Atom rate = member("framerate");
    if (razuvez::isNullOrUndefined(rate))
        rate = member("videoframerate");
    if (!razuvez::isNullOrUndefined(rate))
        m_frameRate = core->convertToNumber(rate);
}

// Decodes the kept bytes afresh on each call, so script that alters one result does not alter the
// next. Gives null unless there are exactly two values, the handler's name and its argument.
razuvez::Atom NetStreamCore::keptValue(const std::vector<uint8_t>& kept, const char* handler)
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel || kept.empty() || !m_connection)
        return razuvez::nullObjectAtom;
    razuvez::Atom values[kValuesPerMessage];
    int32_t count = 0;
    {
        ScriptAmfReader reader(toplevel, kept.data(), uint32_t(kept.size()), m_connection->objectEncoding(),
                               contentVersion());
        while (count < kValuesPerMessage && reader.readValue(values[count]))
            ++count;
    }
    if (count != 2 || strcasecmp(textOf(values[0]).c_str(), handler) != 0)
        return razuvez::nullObjectAtom;
    return values[1];
}

razuvez::Atom NetStreamCore::keptMetadata() { return keptValue(m_keptMetadata, "onMetaData"); }

razuvez::Atom NetStreamCore::keptXmpData() { return keptValue(m_keptXmpData, "onXMPData"); }

void NetStreamCore::notePlayComplete()
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel || contentVersion() < kDataEventVersion)
        return;
    razuvez::Atom info = m_client->playCompleteInfo();
    if (!isObject(info))
        return;
    razuvez::String* name = toplevel->core()->internLatin1("onPlayStatus");
    callClient(name, &info, 1);
    // The client's handler may have closed the stream, so the event is sent only if the toplevel
    // is still live.
    if (liveToplevel())
        m_client->dispatchDataEvent(name, &info, 1, timeSeconds());
}

} // namespace coreplayer
