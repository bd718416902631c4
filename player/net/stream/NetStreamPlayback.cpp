// The stream core's playing state over its playback buffer: what the
// buffer asks of the stream, and data generation, where the script's
// appended FLV bytes fill the buffer.

#include <cstring>
#include <new>
#include <string>

#include "player/core/vm/PlayerToplevel.h"
#include "player/media/sound/StreamAudioFormat.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/NetStreamClient.h"
#include "player/net/stream/NetStreamCore.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

// Movies from this version on get no AVC configuration kept at a reset.
constexpr int32_t kNoKeptAvcVersion = 15;

} // namespace

// ---- Data generation --------------------------------------------------------------------

void NetStreamCore::startDataGeneration()
{
    m_dataGeneration = true;
    m_playState = kPlaying;
    m_playbackBuffer.setPlayCalled();
    m_appendParser.startGeneration();
}

void NetStreamCore::appendBytes(const uint8_t* bytes, size_t length)
{
    if (!m_dataGeneration)
        return;
    m_playbackBuffer.clearEndOfStream();
    std::unique_ptr<uint8_t[]> copy(length ? new (std::nothrow) uint8_t[length] : nullptr);
    if (length && !copy) {
        m_appendParser.failChunk();
        return;
    }
    if (length)
        std::memcpy(copy.get(), bytes, length);
    m_appendParser.feed(copy.get(), length);
}

void NetStreamCore::appendBytesAction(AppendAction action)
{
    if (!m_dataGeneration)
        return;
    if (action == AppendAction::EndSequence)
        m_appendParser.endSequence();
    else
        m_appendParser.resetParserState(action == AppendAction::ResetBegin);
}

// Appended media after the stream stopped generating (a close from a seek
// point's handler) go nowhere.
void NetStreamCore::pushAppended(MediaMessage* message)
{
    if (!m_dataGeneration) {
        message->release();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_mediaLock);
        m_playbackBuffer.push(message, false);
    }
    if (m_decodeThread)
        m_decodeThread->wake();
}

void NetStreamCore::seekPoint(uint32_t timestamp, int64_t offset)
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel)
        return;
    razuvez::VmCore* core = toplevel->core();
    razuvez::Atom arguments[2] = {core->atomFromDouble(double(timestamp) / 1000),
                                  core->atomFromDouble(double(offset))};
    callClient(core->internLatin1("onSeekPoint"), arguments, 2);
}

// ---- Buffered and unbuffered play ----------------------------------------------------

// Leaving buffered play, what the buffer holds waits in the direct queue
// (data, video, then audio); entering it, the queue's data and video go
// back into the buffer, while its audio stays where it is.
void NetStreamCore::moveForBufferTime(uint32_t old, uint32_t ms)
{
    if (old > 0 && ms == 0 && !progressiveDownload() && m_playbackBuffer.bufferTime() != 0) {
        for (int32_t channel : {int32_t(kMessageKindOther), int32_t(kMessageKindVideo), int32_t(kMessageKindAudio)}) {
            while (MediaMessage* message = m_playbackBuffer.popHead(channel))
                m_directQueue.push(message);
        }
        m_directQueueMode = true;
        m_overrideTimeValid = true;
    } else if (old == 0 && ms > 0) {
        // The buffer takes them at its new time.
        m_playbackBuffer.setBufferTime(ms);
        for (int32_t channel : {int32_t(kMessageKindOther), int32_t(kMessageKindVideo)}) {
            while (MediaMessage* message = m_directQueue.takeHead(channel))
                m_playbackBuffer.push(message, false);
        }
        if (!m_overrideTimeValid)
            m_overrideTimeMs = uint32_t(timeSeconds() * 1000);
        m_directQueueMode = false;
        m_overrideTimeValid = true;
    }
}

MediaMessage* NetStreamCore::takeChannel(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_mediaLock);
    return takeChannelLocked(channel);
}

MediaMessage* NetStreamCore::takeChannelLocked(int32_t channel)
{
    if (m_directQueueMode)
        return m_directQueue.takeHead(channel);
    return m_playbackBuffer.popHead(channel);
}

// A stream that holds its incoming media refuses them until its play has
// started; no server's Play.Start is taken as that start yet, so a holding
// stream refuses them all.
bool NetStreamCore::refusesIncoming() const { return m_holdIncoming; }

// ---- Status -----------------------------------------------------------------------------

void NetStreamCore::postBufferedStatus()
{
    if (zeroBufferMode())
        return;
    PlaybackBuffer::StatusDue due;
    if (!m_playbackBuffer.takeStatus(due))
        return;
    if (due.seek) {
        const std::string description = "Seeking " + std::to_string(due.seekTime) + ";client-inBufferSeek";
        sendStatus("NetStream.Seek.Notify", "status", description.c_str());
    }
    bool stopped = false;
    if (due.playStart) {
        // A stream played from a server drains and ends when the server
        // had already stopped it.
        if (!progressiveDownload() && !m_dataGeneration) {
            m_playStartSeen = true;
            m_stopSeenAfterStart = due.serverStopped;
        }
        sendStatus("NetStream.Play.Start", "status");
        if (due.serverStopped) {
            sendStatus("NetStream.Play.Stop", "status");
            stopped = true;
        }
    }
    const char* first = due.emptyFirst ? "NetStream.Buffer.Empty" : "NetStream.Buffer.Full";
    const char* second = due.emptyFirst ? "NetStream.Buffer.Full" : "NetStream.Buffer.Empty";
    if (due.emptyFirst ? due.empty : due.full)
        sendStatus(first, "status");
    if (due.emptyFirst ? due.full : due.empty)
        sendStatus(second, "status");
    if (due.flush || stopped)
        sendStatus("NetStream.Buffer.Flush", "status");
}

// ---- What the playback buffer asks ----------------------------------------------------

// Streams here play from a server or from appended bytes: none downloads
// a file.
bool NetStreamCore::progressiveDownload() const { return false; }

// The stream's sound is refused by its sound channel, which no stream has
// before one plays sound.
bool NetStreamCore::noSound() const { return false; }

bool NetStreamCore::soundFormatSupported(int32_t code) const { return streamSoundSupported(code); }

// Playback ends when the decoders have played everything they were fed;
// until a stream feeds them it plays on.
bool NetStreamCore::playStopped() const { return false; }

// Unbuffered play keeps its messages out of the buffer.
bool NetStreamCore::zeroBufferMode() const { return m_bufferTimeMs == 0; }

// No sound channel paces a stream yet: each keeps its own clock.
bool NetStreamCore::hasSound() const { return false; }

// What was handed to the decoders: nothing before a stream feeds them.
uint32_t NetStreamCore::lastAudioFed() const { return 0; }
uint32_t NetStreamCore::lastVideoFed() const { return 0; }

uint32_t NetStreamCore::currentTimeMs() const
{
    if (m_overrideTimeValid)
        return m_overrideTimeMs;
    return uint32_t(timeSeconds() * 1000);
}

void NetStreamCore::holdCurrentTime()
{
    m_overrideTimeMs = uint32_t(timeSeconds() * 1000);
    m_overrideTimeValid = true;
}

void NetStreamCore::validateOverrideTime() { m_overrideTimeValid = true; }

bool NetStreamCore::keepsAvcConfiguration() const
{
    return m_client && m_client->streamContentVersion() < kNoKeptAvcVersion;
}

void NetStreamCore::keepAvcConfiguration(MediaMessage* header)
{
    if (m_avcConfiguration)
        m_avcConfiguration->release();
    m_avcConfiguration = header;
}

// The mixer's output starts with the stream's sound channel, which plays
// the stream's decoded audio; without one there is nothing to start.
void NetStreamCore::startAudioOutput() {}

} // namespace coreplayer
