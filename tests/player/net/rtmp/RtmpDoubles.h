/*
 * Runs the real queue, chunk and connection classes against plain in-memory state. A FakeCore owns
 * the command queue and the connect slot and shares a connection, while each FakeStream owns four
 * queues bound to a core. Calls from the code under test land in public vectors, counters and
 * strings that a test reads back, and public flags and settings steer the answers. BytePipe and
 * the byte builders serve the wire side. Messages travel as raw pointers, and whoever ends up with
 * one wraps it in MessagePtr so that it is released.
 */
#pragma once

// Stand-ins for what the connection layer meets: a clock the test moves, a
// connection core and its streams that record what reached them, and the
// byte helpers the chunk tests build their wire with.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/net/IPAddress.h"
#include "player/net/rtmp/ConnectCommandSlot.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmp/NetConnectionIO.h"
#include "player/net/rtmp/RtmpConnectionCore.h"
#include "player/net/rtmp/RtmpMessageQueue.h"

namespace rtmptest {

using namespace coreplayer;

class TestClock : public RtmpClock {
public:
    // Time stands still until a test stores to now; the atomic lets it do so while another thread
    // reads the clock.
    uint32_t nowMs() override { return now.load(); }
    std::atomic<uint32_t> now{0};
};

// Returns a raw pointer that the caller must hand on to a queue or connection, or wrap in
// MessagePtr. An empty payload gives a message of size 0.
inline MediaMessage* makeMessage(uint8_t type, const std::vector<uint8_t>& payload, uint32_t timestamp = 0, uint32_t streamId = 0)
{
    MediaMessage* message = MediaMessage::create(uint32_t(payload.size()));
    message->setType(type);
    message->setTimestamp(timestamp);
    message->setStreamId(streamId);
    message->append(payload.data(), uint32_t(payload.size()));
    return message;
}

// Copies the payload, so the result stays valid after the message is released.
inline std::vector<uint8_t> bytesOf(const MediaMessage& message)
{
    return std::vector<uint8_t>(message.data(), message.data() + message.dataSize());
}

struct Released {
    void operator()(MediaMessage* message) const
    {
        if (message)
            message->release();
    }
};
using MessagePtr = std::unique_ptr<MediaMessage, Released>;

class FakeCore;

class FakeStream : public RtmpStreamEndpoint {
public:
    FakeStream(FakeCore& core, uint32_t id);
    ~FakeStream() override;

    uint32_t streamId() const override { return id; }
    bool peerFlag() const override { return peer; }
    bool discardFlag() const override { return discard; }
    bool eventMuted() const override { return muted; }
    bool playbackBufferMode() const override { return bufferMode; }
    // The kind is used directly as an index, so it has to be 0 to 3, the four queues the
    // constructor makes.
    RtmpMessageQueue& channel(int32_t kind) override { return *channels[size_t(kind)]; }
    void countReceived(uint32_t size, uint8_t type) override { received.push_back({size, type}); }
    void countSent(uint32_t size, uint8_t type) override { sent.push_back({size, type}); }
    // All four inputs go through take(), which takes ownership and notes which input was used.
    // They are kept apart from events, so the order between an input and an event is not recorded.
    void playbackBufferInput(MediaMessage* message) override { take("buffer", message); }
    void dataInput(MediaMessage* message) override { take("data", message); }
    void audioInput(MediaMessage* message) override { take("audio", message); }
    void videoInput(MediaMessage* message) override { take("video", message); }
    void streamBegin(int32_t argument) override { events.push_back("begin " + std::to_string(argument)); }
    void endOfData() override { events.push_back("end"); }
    bool markRecorded() override
    {
        events.push_back("recorded");
        return true;
    }
    void reapplyBufferTime() override { events.push_back("buffer time"); }
    void bufferState(int32_t event) override { events.push_back("buffer " + std::to_string(event)); }
    void positionNotify(uint32_t value, int32_t argument) override
    {
        events.push_back("position " + std::to_string(value) + " " + std::to_string(argument));
    }
    void clearPositionFlag() override { events.push_back("clear flag"); }
    void storePosition(uint32_t value) override { events.push_back("store " + std::to_string(value)); }
    void clearPendingPosition() override { events.push_back("pending -1"); }
    // The one record here with a lock, so notices may come in on another thread while a test polls
    // notices(). The other lists are to be read only when nothing is still adding to them.
    void mediaClockNotice(int32_t state) override
    {
        std::lock_guard<std::mutex> hold(clockLock);
        clockNotices.push_back(state);
    }
    // Returns a copy made under the lock, so the caller can go through it while more notices
    // arrive.
    std::vector<int32_t> notices()
    {
        std::lock_guard<std::mutex> hold(clockLock);
        return clockNotices;
    }

    // From here the message belongs to inputs and is released when its entry goes, at the latest
    // with the stream.
    void take(const char* input, MediaMessage* message)
    {
        inputs.push_back({input, MessagePtr(message)});
    }

    struct Input {
        std::string name;
        MessagePtr message;
    };
    // Open to change, so a stream can be built with id 0 and get its real id later, before
    // attachStreamId() is called on its queues.
    uint32_t id;
    bool peer = false;
    bool discard = false;
    bool muted = false;
    bool bufferMode = false;
    // Held by pointer, so a reference from channel() does not depend on where the vector keeps its
    // elements.
    std::vector<std::unique_ptr<RtmpMessageQueue>> channels;
    std::vector<std::pair<uint32_t, uint8_t>> received;
    std::vector<std::pair<uint32_t, uint8_t>> sent;
    std::vector<Input> inputs;
    std::vector<std::string> events;
    std::mutex clockLock;
    std::vector<int32_t> clockNotices;
};

class FakeCore : public RtmpConnectionCore {
public:
    FakeCore() : queue(*this) {}
    // The body runs while the members are still alive. The queue gives up its chunk stream first;
    // the connection is shared and may outlive this object, so it is asked to close and then
    // detached from the core.
    ~FakeCore() override
    {
        queue.retireChunkStream();
        if (connection) {
            connection->requestClose(1);
            connection->detachCore();
        }
    }

    RtmpMessageQueue& commandQueue() override { return queue; }
    ConnectCommandSlot& connectCommand() override { return slot; }
    NetConnectionIO* io() override { return connection.get(); }
    std::recursive_mutex& streamListLock() override { return streamsLock; }
    // Returns the first entry with the id, so a duplicate further on is not seen, and null when
    // none fits. A muted stream is passed over only when unmutedOnly is set. Neither this nor
    // forEachStream() takes streamsLock.
    RtmpStreamEndpoint* findStream(uint32_t id, bool unmutedOnly) override
    {
        for (FakeStream* stream : streams)
            if (stream->id == id && !(unmutedOnly && stream->muted))
                return stream;
        return nullptr;
    }
    // Walks the vector itself, so visit must not add or remove streams.
    void forEachStream(const std::function<void(RtmpStreamEndpoint&)>& visit) override
    {
        for (FakeStream* stream : streams)
            visit(*stream);
    }
    // Counts the entries; refuses once the player is gone.
    bool runInPlayer(const std::function<void()>& work) override
    {
        // Counted before the check, so a refused entry counts as well.
        ++playerEntries;
        if (playerGone)
            return false;
        // Runs at once on the calling thread, so the work is finished when this returns true.
        work();
        return true;
    }
    // A name that was not set gives a default RtmpSetting. The lookup uses find(), so asking does
    // not add an entry.
    RtmpSetting setting(const char* name) override
    {
        auto it = settings.find(name);
        return it == settings.end() ? RtmpSetting() : it->second;
    }
    int32_t proxyType() const override { return proxy; }
    void setProxyType(int32_t type) override { proxy = type; }
    void queueStatusCode(const char* code) override
    {
        std::lock_guard<std::mutex> hold(statusLock);
        statusCodes.push_back(code);
    }
    void queuePeerInfo(const std::vector<std::string>& addresses) override
    {
        std::lock_guard<std::mutex> hold(statusLock);
        peerInfo.push_back(addresses);
    }
    std::vector<std::vector<std::string>> peerInfo;
    // Shares statusCodes with queueStatusCode(), with the level added after a space: code "A" with
    // level "error" is stored as "A error".
    void queueTransportStatus(const char* code, const char* level) override
    {
        std::lock_guard<std::mutex> hold(statusLock);
        statusCodes.push_back(std::string(code) + " " + level);
    }
    void raiseNetworkChange() override { ++networkChanges; }
    bool allowsPositionEvents() override { return positionEventsAllowed; }
    // The address is ignored; the answer is whatever the test put in addressUsable.
    bool localAddressUsable(const IPAddress*) override
    {
        ++usableQueries;
        return addressUsable;
    }

    // Replaces the whole entry under the name, kind included, so a later setNumber() on the same
    // name leaves nothing of the string.
    void setString(const char* name, const std::string& text)
    {
        RtmpSetting setting;
        setting.kind = RtmpSetting::Kind::String;
        setting.text = text;
        settings[name] = setting;
    }
    void setNumber(const char* name, double number)
    {
        RtmpSetting setting;
        setting.kind = RtmpSetting::Kind::Number;
        setting.number = number;
        settings[name] = setting;
    }
    void setBoolean(const char* name, bool value)
    {
        RtmpSetting setting;
        setting.kind = RtmpSetting::Kind::Boolean;
        setting.boolean = value;
        settings[name] = setting;
    }

    ConnectCommandSlot slot;
    RtmpMessageQueue queue;
    std::shared_ptr<NetConnectionIO> connection;
    std::recursive_mutex streamsLock;
    // Not owned, and the FakeStream constructor does not add to it: a test has to put a stream
    // here before findStream() or forEachStream() can reach it.
    std::vector<FakeStream*> streams;
    std::map<std::string, RtmpSetting> settings;
    int32_t proxy = 0;
    std::mutex statusLock;
    std::vector<std::string> statusCodes;
    int32_t networkChanges = 0;
    bool positionEventsAllowed = true;
    bool addressUsable = true;
    int32_t usableQueries = 0;
    // Atomic like playerGone, so a test can read the count and end the player while another thread
    // is calling runInPlayer().
    std::atomic<int32_t> playerEntries{0};
    std::atomic<bool> playerGone{false};
};

// Defined down here because passing core on as an RtmpConnectionCore needs the complete FakeCore.
// The queues are added in order of kind, which makes the index equal the kind.
inline FakeStream::FakeStream(FakeCore& core, uint32_t id) : id(id)
{
    for (int32_t kind = 0; kind < 4; ++kind)
        channels.push_back(std::make_unique<RtmpMessageQueue>(core, this, kind));
}

inline FakeStream::~FakeStream() = default;

// A byte pipe the writer writes into and the reader reads from, at most
// `step` bytes a call when step is set.
struct BytePipe {
    std::vector<uint8_t> bytes;
    // Reading only moves this forward and erases nothing, so bytes still holds everything written.
    size_t readPosition = 0;
    int32_t step = 0;
    // How many bytes the writer's sink still takes; -1 for any.
    int64_t room = -1;

    // Static with a void context, so it can serve as a plain callback; context must point to a
    // BytePipe. The step limit applies first, then room: with count 100, step 30 and room 10 it
    // takes 10 bytes, and the next call takes none and returns 0.
    static int32_t write(void* context, const uint8_t* data, int32_t count)
    {
        auto* pipe = static_cast<BytePipe*>(context);
        int32_t n = pipe->step > 0 ? std::min(count, pipe->step) : count;
        if (pipe->room >= 0)
            n = int32_t(std::min<int64_t>(n, pipe->room));
        pipe->bytes.insert(pipe->bytes.end(), data, data + n);
        if (pipe->room >= 0)
            pipe->room -= n;
        return n;
    }
    // Sets more by what is left after this call: 10 bytes at step 4 come out as 4, 4 and 2, with
    // more true, true and false. An empty pipe returns 0 with more false.
    static int32_t read(void* context, uint8_t* destination, int32_t count, bool& more)
    {
        auto* pipe = static_cast<BytePipe*>(context);
        const size_t left = pipe->bytes.size() - pipe->readPosition;
        size_t n = std::min(size_t(count), left);
        if (pipe->step > 0)
            n = std::min(n, size_t(pipe->step));
        std::memcpy(destination, pipe->bytes.data() + pipe->readPosition, n);
        pipe->readPosition += n;
        more = pipe->readPosition < pipe->bytes.size();
        return int32_t(n);
    }
};

// A server's S0, S1 and S2 (S1 and S2 filled with a counter).
inline std::vector<uint8_t> serverHandshake(uint8_t version = 3)
{
    std::vector<uint8_t> bytes(1 + 2 * 1536);
    bytes[0] = version;
    for (size_t i = 1; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    return bytes;
}

// One chunk in wire form: basic header (id < 64), message header of the
// format, extended timestamp when given, then the payload.
inline std::vector<uint8_t> chunk(int32_t format, int32_t id, uint32_t time, uint32_t length, uint8_t type,
                                  uint32_t streamId, const std::vector<uint8_t>& payload, bool extended = false)
{
    std::vector<uint8_t> bytes;
    // The format fills the top two bits: format 1 with id 3 gives 0x43.
    bytes.push_back(uint8_t(format << 6 | id));
    // The field has 24 bits, and all ones announces the extended timestamp. The caller chooses
    // extended; it is not derived from time, whose top byte is lost without it.
    const uint32_t field = extended ? 0xFFFFFF : time;
    // Each lower format adds to the header: format 3 has none, 2 has 3 bytes, 1 has 7 and 0 has
    // 11.
    if (format <= 2) {
        bytes.push_back(uint8_t(field >> 16));
        bytes.push_back(uint8_t(field >> 8));
        bytes.push_back(uint8_t(field));
    }
    if (format <= 1) {
        // Written as given, not taken from the payload, so a chunk can announce a longer message
        // that later chunks complete.
        bytes.push_back(uint8_t(length >> 16));
        bytes.push_back(uint8_t(length >> 8));
        bytes.push_back(uint8_t(length));
        bytes.push_back(type);
    }
    // The stream id goes lowest byte first, unlike the other fields: id 1 becomes 01 00 00 00.
    if (format == 0)
        for (int32_t i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(streamId >> (8 * i)));
    // Written for format 3 too, highest byte first.
    if (extended)
        for (int32_t shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(time >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

inline std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// For example, 4096 becomes 00 00 10 00.
inline std::vector<uint8_t> bigEndian(uint32_t value)
{
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

} // namespace rtmptest
