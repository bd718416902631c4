// The RTMP chunk writer and reader over ten interleaved streams (messages
// of 100 bytes and of 1 MB, chunk sizes 128 and 4096), against the anchor
// of the same bytes carried through a loopback TCP socket in the same
// program. Counters: bytes and messages per second, and the heap
// allocations per message (operator new: the message record; its buffer is
// one malloc more), all on wall time, so that the anchor counts both of its
// threads.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "HeapAllocationCount.h"
#include "player/net/rtmp/RtmpChunkReader.h"
#include "player/net/rtmp/RtmpChunkWriter.h"

namespace {

using namespace coreplayer;

constexpr int kStreams = 10;

// Time stands still at 1000, the same value writeChunks sets as the writer's base time, so nothing
// read from this clock varies between runs.
class FixedClock : public RtmpClock {
public:
    uint32_t nowMs() override { return 1000; }
};

struct Sink {
    std::vector<uint8_t> bytes;
    static int32_t write(void* context, const uint8_t* data, int32_t count)
    {
        auto* sink = static_cast<Sink*>(context);
        sink->bytes.insert(sink->bytes.end(), data, data + count);
        // Answering the full count tells the writer that all of it was taken, so it has no short
        // write to deal with.
        return count;
    }
};

struct Source {
    uint32_t size = 0;
    int32_t left = 0;
    uint32_t time = 1;
    static MediaMessage* next(void* context, int32_t, int32_t& streamId, int32_t& timestamp)
    {
        auto* source = static_cast<Source*>(context);
        // A null message says that the stream has nothing more to send; writeChunks sets left to
        // the number wanted.
        if (source->left == 0)
            return nullptr;
        --source->left;
        MediaMessage* message = MediaMessage::create(source->size);
        message->setType(9);
        message->setDataSize(source->size);
        message->setStreamId(1);
        // Time advances before it is stamped: the first message carries 34, and the timestamp
        // handed back beside it is 1034, offset by the writer's base time of 1000.
        source->time += 33;
        message->setTimestamp(source->time);
        streamId = 1;
        timestamp = int32_t(source->time + 1000);
        return message;
    }
};

// Writes messagesPerStream messages on each of the ten streams.
uint64_t writeChunks(Sink& sink, uint32_t messageSize, int32_t chunkSize, int32_t messagesPerStream, int64_t& messages)
{
    FixedClock clock;
    RtmpChunkWriter writer(clock);
    writer.setWriteFunction(Sink::write, &sink);
    writer.setBaseTime(1000);
    bool progress = false;
    // The handshake is driven by hand, with no server: the writer is pumped, told that a
    // zero-filled S1 of 1536 bytes has arrived, and pumped again. serverBytes relies on the sink
    // then starting with 1537 bytes and another 1536 ahead of the chunks.
    writer.writePump(progress);
    std::vector<uint8_t> s1(1536);
    RtmpReaderEvent event;
    event.kind = kReaderS1Complete;
    event.buffer = s1.data();
    writer.onReaderEvent(event);
    writer.writePump(progress);
    writer.onSetPeerBandwidth(100000000, 0);
    // The chunk size travels in the stream as a protocol message with a four-byte big-endian body.
    // It is queued before the streams are registered, and readChunks sets no chunk size itself, so
    // its reader has to learn it from these bytes.
    MediaMessage* size = MediaMessage::create(4);
    size->setType(kRtmpSetChunkSize);
    size->setDataSize(4);
    writeBigEndian32(size->data(), uint32_t(chunkSize));
    writer.queueControl(size);
    // The streams keep pointers into this array, so it has to outlive the pumping below.
    Source sources[kStreams];
    for (Source& source : sources) {
        source.size = messageSize;
        source.left = messagesPerStream;
        writer.registerStream(new ChunkStream(Source::next, &source, 0), 1, 0);
    }
    for (;;) {
        MediaMessage* done = writer.writePump(progress);
        if (done) {
            done->release();
            ++messages;
        }
        if (!progress) {
            // No progress can mean that the writer waits for the peer to acknowledge what it has
            // sent. No peer exists, so the loop acknowledges everything written so far and goes
            // on; without this it would stop with messages unsent. Below the limit, no progress
            // means the work is done.
            if (writer.bytesWritten() > writer.sendLimit()) {
                writer.onAcknowledgement(writer.bytesWritten());
                continue;
            }
            break;
        }
    }
    return sink.bytes.size();
}

// A window onto the bytes: at is the next byte to hand out and bufferEnd the end of the current
// buffer. read stops at bufferEnd, and more tells the reader whether the buffer still holds
// something.
struct Feed {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
    size_t bufferEnd = 0;
    // Hands the reader 4096-byte buffers, as the read thread does.
    static int32_t read(void* context, uint8_t* destination, int32_t count, bool& more)
    {
        auto* feed = static_cast<Feed*>(context);
        const size_t n = std::min(size_t(count), feed->bufferEnd - feed->at);
        std::memcpy(destination, feed->bytes->data() + feed->at, n);
        feed->at += n;
        more = feed->at < feed->bufferEnd;
        return int32_t(n);
    }
};

std::vector<uint8_t> serverBytes(uint32_t messageSize, int32_t chunkSize, int32_t messagesPerStream)
{
    Sink sink;
    int64_t messages = 0;
    writeChunks(sink, messageSize, chunkSize, messagesPerStream, messages);
    // The client's C0 and C1 stand for the server's S0 and S1; its C2 for S2.
    std::vector<uint8_t> bytes(sink.bytes.begin(), sink.bytes.begin() + 1537);
    // Zeros of the same length take the place of the writer's C2, so the chunks after them keep
    // their offset of 1537 + 1536 = 3073.
    bytes.insert(bytes.end(), 1536, 0);
    bytes.insert(bytes.end(), sink.bytes.begin() + 1537 + 1536, sink.bytes.end());
    return bytes;
}

int64_t readChunks(const std::vector<uint8_t>& bytes)
{
    FixedClock clock;
    RtmpChunkReader reader(clock);
    Feed feed{&bytes};
    reader.setReadFunction(Feed::read, &feed);
    int64_t messages = 0;
    while (feed.at < bytes.size()) {
        // The window starts where the reader stopped. If it drains each one, 10,000 bytes are
        // served up to 4096, 8192 and then 10,000.
        feed.bufferEnd = std::min(bytes.size(), feed.at + 4096);
        bool more = true;
        while (more) {
            MediaMessage* message = reader.readPump(more);
            // No message means that the current one is still incomplete, so the outer loop moves
            // the window on.
            if (!message)
                break;
            message->release();
            ++messages;
        }
        reader.maybeAcknowledge(1);
    }
    return messages;
}

int32_t messagesFor(uint32_t size)
{
    // Per stream, so with ten streams an iteration carries 30 MB of payload in large messages or 3
    // MB in small ones.
    return size >= 1000000 ? 3 : 3000;
}

void BM_ChunkWriter(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    const int32_t chunkSize = int32_t(state.range(1));
    int64_t bytes = 0;
    int64_t messages = 0;
    const uint64_t allocations = bench::heapAllocations();
    for (auto _ : state) {
        Sink sink;
        // Payload plus 2 % and 8192 bytes: 3,060,000 + 8192 for the 100-byte messages. This spares
        // the sink most of its regrowth, which would otherwise be timed with the writer; beyond it
        // the vector still grows by itself.
        sink.bytes.reserve(size_t(size) * kStreams * size_t(messagesFor(size)) * 102 / 100 + 8192);
        bytes += int64_t(writeChunks(sink, size, chunkSize, messagesFor(size), messages));
    }
    state.SetBytesProcessed(bytes);
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    state.counters["new/message"] = double(bench::heapAllocations() - allocations) / double(std::max<int64_t>(messages, 1));
}

void BM_ChunkReader(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    // Built before the allocation count is read and the loop starts, so the writer's work stays
    // out of the reader's figures.
    const std::vector<uint8_t> bytes = serverBytes(size, int32_t(state.range(1)), messagesFor(size));
    int64_t messages = 0;
    const uint64_t allocations = bench::heapAllocations();
    for (auto _ : state)
        messages += readChunks(bytes);
    state.SetBytesProcessed(int64_t(bytes.size()) * int64_t(state.iterations()));
    state.counters["messages/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    state.counters["new/message"] = double(bench::heapAllocations() - allocations) / double(std::max<int64_t>(messages, 1));
}

// The anchor: the same bytes written into a loopback TCP socket by one
// thread in 8192-byte pieces and read by another in 4096-byte ones.
void BM_LoopbackSocket(benchmark::State& state)
{
    const uint32_t size = uint32_t(state.range(0));
    const std::vector<uint8_t> bytes = serverBytes(size, int32_t(state.range(1)), messagesFor(size));
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at zero, so the system picks a free one at bind; this reads it back into
    // address for connect.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // A blocking connect to a listening loopback socket completes through the backlog, before
    // accept is called, so one thread can set up both ends.
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = accept(listener, nullptr, nullptr);
    std::vector<uint8_t> buffer(4096);
    for (auto _ : state) {
        // Sending needs its own thread: the socket's buffers need not hold megabytes, and a lone
        // thread would block in send with nobody receiving. Starting and joining the thread is
        // part of the time measured.
        std::thread writer([&] {
            for (size_t at = 0; at < bytes.size();) {
                const ssize_t n = send(client, bytes.data() + at, std::min<size_t>(8192, bytes.size() - at), 0);
                if (n <= 0)
                    return;
                at += size_t(n);
            }
        });
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = recv(server, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        writer.join();
    }
    state.SetBytesProcessed(int64_t(bytes.size()) * int64_t(state.iterations()));
    close(server);
    close(client);
    close(listener);
}

void chunkArguments(benchmark::internal::Benchmark* bench)
{
    // Four cases: range(0) is the message size and range(1) the chunk size. All three benchmarks
    // take the same set, so their rows can be compared.
    for (int64_t size : {100, 1000000})
        for (int64_t chunk : {128, 4096})
            bench->Args({size, chunk});
}

BENCHMARK(BM_ChunkWriter)->Apply(chunkArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChunkReader)->Apply(chunkArguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopbackSocket)->Apply(chunkArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
