#pragma once

// The chunk machines' surroundings: sources that hand out queued or
// endless messages, a sink that records the reader's events, and a writer
// brought past its handshake.

#include <deque>
#include <functional>

#include "RtmpDoubles.h"
#include "player/net/rtmp/RtmpChunkReader.h"
#include "player/net/rtmp/RtmpChunkWriter.h"

namespace rtmptest {

struct TestSource {
    std::deque<MediaMessage*> messages;
    // Makes a message whenever the queue is empty, when set.
    std::function<MediaMessage*()> endless;
    int32_t calls = 0;

    ~TestSource()
    {
        for (MediaMessage* message : messages)
            message->release();
    }
    static MediaMessage* next(void* context, int32_t, int32_t& streamId, int32_t& timestamp)
    {
        auto* source = static_cast<TestSource*>(context);
        ++source->calls;
        MediaMessage* message = nullptr;
        if (!source->messages.empty()) {
            message = source->messages.front();
            source->messages.pop_front();
        } else if (source->endless) {
            message = source->endless();
        }
        if (message) {
            streamId = int32_t(message->streamId());
            timestamp = int32_t(message->timestamp());
        }
        return message;
    }
    ChunkStream* stream() { return new ChunkStream(next, this, 0); }
};

struct RecordingSink : RtmpReaderSink {
    void onReaderEvent(const RtmpReaderEvent& event) override
    {
        kinds.push_back(event.kind);
        values.push_back(event.value);
        if (event.kind == kReaderSendAcknowledgement) {
            acknowledged.push_back(readBigEndian32(event.message->data()));
            event.message->release();
        }
        if (event.kind == kReaderS1Complete)
            s1.assign(event.buffer, event.buffer + 1536);
    }
    std::vector<int32_t> kinds;
    std::vector<uint32_t> values;
    std::vector<uint32_t> acknowledged;
    std::vector<uint8_t> s1;
};

// Writes C0, C1 and C2 (for an S1 of zeros) and forgets them.
inline void passHandshake(RtmpChunkWriter& writer, BytePipe& pipe)
{
    bool progress = false;
    writer.writePump(progress);
    std::vector<uint8_t> s1(1536);
    RtmpReaderEvent event;
    event.kind = kReaderS1Complete;
    event.buffer = s1.data();
    writer.onReaderEvent(event);
    writer.writePump(progress);
    pipe.bytes.clear();
}

// Pumps until the writer makes no more progress; the completed messages
// are released. Returns the number of calls that made progress.
inline int32_t pumpAll(RtmpChunkWriter& writer, int32_t limit = 1 << 20)
{
    int32_t calls = 0;
    for (; calls < limit; ++calls) {
        bool progress = false;
        if (MediaMessage* done = writer.writePump(progress))
            done->release();
        if (!progress)
            break;
    }
    return calls;
}

struct ReadMessage {
    uint8_t type;
    uint32_t timestamp;
    uint32_t streamId;
    std::vector<uint8_t> payload;
    bool operator==(const ReadMessage& other) const
    {
        return type == other.type && timestamp == other.timestamp && streamId == other.streamId && payload == other.payload;
    }
};

// Every message the reader completes from the pipe.
inline std::vector<ReadMessage> readAll(RtmpChunkReader& reader)
{
    std::vector<ReadMessage> read;
    for (int32_t guard = 0; guard < (1 << 22); ++guard) {
        bool more = false;
        MediaMessage* message = reader.readPump(more);
        if (!message)
            break;
        read.push_back({message->type(), message->timestamp(), message->streamId(), bytesOf(*message)});
        message->release();
    }
    return read;
}

} // namespace rtmptest
