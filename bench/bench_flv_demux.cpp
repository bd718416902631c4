// FLV tags a second through file playback's FLV demuxer from an in-memory
// paged store, and through the parser of a script's appended bytes fed in
// 64 KiB chunks, against libavformat's FLV demuxer reading the same file
// from memory in the same binary; a seek that hits the demuxer's index against
// one that scans forward past it. The index memory a two-hour file of 25
// video and 43 audio tags a second would take is reported as a counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/AppendBytesParser.h"
#include "player/net/stream/FlvDemuxer.h"
#include "player/net/stream/PagedMemoryStore.h"
#include "tests/player/net/stream/FlvBytes.h"

namespace {

using coreplayer::DemuxTurn;
using coreplayer::FlvDemuxer;

constexpr int32_t kTags = 100000;

// Audio and video tags in turn, 40 ms apart, a key frame every 25 videos;
// the audio is PCM, which libavformat hands on tag by tag (it parses MP3).
const std::vector<uint8_t>& file()
{
    static const std::vector<uint8_t> bytes = [] {
        vyr::test::FlvBytes flv;
        for (int32_t i = 0; i < kTags / 2; ++i) {
            flv.tag(8, i * 40, std::vector<uint8_t>(200, 0x3f));
            std::vector<uint8_t> picture(1500, uint8_t(i));
            picture[0] = i % 25 == 0 ? 0x12 : 0x22;
            flv.tag(9, i * 40, picture);
        }
        return flv.bytes;
    }();
    return bytes;
}

class DroppingSink final : public coreplayer::DemuxMessageSink {
public:
    void putMessage(coreplayer::MediaMessage* message) override
    {
        ++count;
        message->release();
    }
    int64_t count = 0;
};

coreplayer::PagedMemoryStore& store()
{
    static coreplayer::PagedMemoryStore* filled = [] {
        auto* source = new coreplayer::PagedMemoryStore();
        source->write(file().data(), int64_t(file().size()));
        return source;
    }();
    return *filled;
}

void readAll(FlvDemuxer& demuxer)
{
    for (;;) {
        DemuxTurn turn;
        demuxer.readNext(turn);
        if (turn.tagTime == -1 || turn.endReached)
            return;
    }
}

void flvDemuxer(benchmark::State& state)
{
    coreplayer::PagedMemoryStore& source = store();
    for (auto _ : state) {
        DroppingSink sink;
        // A fresh reader's cursor: the saved one is the last reader's.
        source.lock(false);
        source.unlock(false);
        FlvDemuxer demuxer(source, sink);
        demuxer.setExpectedTotal(int64_t(file().size()));
        if (demuxer.recognize() != FlvDemuxer::kFlvContainer) {
            state.SkipWithError("not recognised");
            return;
        }
        readAll(demuxer);
        if (sink.count != kTags) {
            state.SkipWithError("a tag went missing");
            return;
        }
    }
    // What a two-hour file's index takes, grown as the demuxer grows it.
    const size_t entries = size_t(2 * 3600) * (25 + 43);
    size_t capacity = FlvDemuxer::kFirstIndexCapacity;
    while (capacity < entries)
        capacity *= 2;
    state.counters["two_hour_index_bytes"] = double(capacity * sizeof(coreplayer::FlvIndexEntry));
    state.SetItemsProcessed(int64_t(state.iterations()) * kTags);
}

class CountingListener final : public coreplayer::AppendBytesListener {
public:
    void pushAppended(coreplayer::MediaMessage* message) override
    {
        ++count;
        message->release();
    }
    uint32_t appendedStreamId() const override { return 1; }
    void endOfAppendedData() override {}
    void seekPoint(uint32_t, int64_t) override { ++seekPoints; }

    int64_t count = 0;
    int64_t seekPoints = 0;
};

void appendBytesParser(benchmark::State& state)
{
    constexpr size_t kChunk = 65536;
    const std::vector<uint8_t>& bytes = file();
    for (auto _ : state) {
        CountingListener listener;
        coreplayer::AppendBytesParser parser(listener);
        for (size_t at = 0; at < bytes.size(); at += kChunk)
            parser.feed(bytes.data() + at, std::min(kChunk, bytes.size() - at));
        // The start's empty audio is not pushed: nothing reset the parser.
        if (listener.count != kTags) {
            state.SkipWithError("a tag went missing");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTags);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    int64_t position = 0;
};

int readMemory(void* opaque, uint8_t* buffer, int size)
{
    MemoryFile& memory = *static_cast<MemoryFile*>(opaque);
    const int count = int(std::min<int64_t>(size, int64_t(memory.bytes->size()) - memory.position));
    if (count <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, memory.bytes->data() + memory.position, size_t(count));
    memory.position += count;
    return count;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence)
{
    MemoryFile& memory = *static_cast<MemoryFile*>(opaque);
    if (whence == AVSEEK_SIZE)
        return int64_t(memory.bytes->size());
    const int64_t base = (whence & 3) == SEEK_CUR   ? memory.position
                         : (whence & 3) == SEEK_END ? int64_t(memory.bytes->size())
                                                    : 0;
    memory.position = base + offset;
    return memory.position;
}

void avformatDemuxer(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryFile memory{&file()};
        auto* buffer = static_cast<uint8_t*>(av_malloc(65536));
        AVIOContext* io = avio_alloc_context(buffer, 65536, 0, &memory, readMemory, nullptr, seekMemory);
        AVFormatContext* format = avformat_alloc_context();
        format->pb = io;
        if (avformat_open_input(&format, nullptr, av_find_input_format("flv"), nullptr) < 0) {
            state.SkipWithError("libavformat did not open the file");
            return;
        }
        AVPacket* packet = av_packet_alloc();
        int64_t count = 0;
        while (av_read_frame(format, packet) >= 0) {
            ++count;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
        av_freep(&io->buffer);
        avio_context_free(&io);
        if (count != kTags) {
            state.SkipWithError("libavformat lost a tag");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTags);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file().size()));
}

// Seeks to times across the file once the whole file is indexed.
void seekIndexHit(benchmark::State& state)
{
    coreplayer::PagedMemoryStore& source = store();
    DroppingSink sink;
    source.lock(false);
    source.unlock(false);
    FlvDemuxer demuxer(source, sink);
    demuxer.recognize();
    readAll(demuxer);
    int32_t target = 0;
    for (auto _ : state) {
        DemuxTurn turn;
        target = (target + 777777) % (kTags / 2 * 40);
        benchmark::DoNotOptimize(demuxer.seekStep(target, turn));
    }
}

// A seek to the file's middle from a reader that indexed nothing: a tag a
// step until the target is inside the index.
void seekForwardScan(benchmark::State& state)
{
    coreplayer::PagedMemoryStore& source = store();
    for (auto _ : state) {
        DroppingSink sink;
        FlvDemuxer demuxer(source, sink);
        demuxer.recognize();
        for (;;) {
            DemuxTurn turn;
            if (demuxer.seekStep(kTags / 4 * 40, turn) != FlvDemuxer::kSeekPending)
                break;
        }
    }
}

} // namespace

BENCHMARK(flvDemuxer)->Unit(benchmark::kMillisecond);
BENCHMARK(appendBytesParser)->Unit(benchmark::kMillisecond);
BENCHMARK(avformatDemuxer)->Unit(benchmark::kMillisecond);
BENCHMARK(seekIndexHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(seekForwardScan)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
