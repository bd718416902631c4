// Parsing an MP4 movie box of 1.4 million samples and handing out every
// sample through the movie reader, against libavformat's demuxer opening the
// same file from memory and walking its index of the same samples, in the
// same binary. The reader's table memory is reported as a counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "player/media/mp4/Mp4MovieReader.h"
#include "tests/player/media/mp4/SpanSourceReader.h"
#include "tools/mp4/Mp4MovieWriter.h"

namespace {

// Divides evenly by both 10 and 30, giving 139,800 full chunks and 46,600 key frames.
constexpr size_t kSamples = 1398000;

// One AVC-less video track: a sample a byte, ten to a chunk, a key frame in
// thirty, and a composition offset on every other sample.
const std::vector<uint8_t>& movie()
{
    static const std::vector<uint8_t> bytes = [] {
        mp4build::TrackPlan track;
        track.descriptions = {mp4build::videoEntry("VP6F", 320, 240, {})};
        track.timeScale = 30000;
        track.samples.resize(kSamples);
        // Sizes go 1, 2, 3 and round again, so the track cannot be described by one common size
        // and needs an entry for each sample. The media data comes to 466,000 * 6 = 2,796,000
        // bytes.
        for (size_t i = 0; i < kSamples; ++i) {
            mp4build::SamplePlan& sample = track.samples[i];
            sample.size = 1 + uint32_t(i % 3);
            // 1001 ticks at 30000 a second is the 29.97 frame rate. Every sample has the same
            // duration, so the durations form one single run.
            sample.duration = 1001;
            sample.sync = i % 30 == 0;
            // Alternates between 0 and 2002, two frame durations. Neighbours never share an
            // offset, so runs of equal offsets are one sample long and this table gets as large as
            // it can.
            sample.composition = int32_t(i % 2) * 2002;
        }
        track.samplesPerChunk = 10;
        track.syncTable = track.compositionTable = true;
        mp4build::MoviePlan plan;
        plan.tracks = {track};
        plan.movieFirst = true;
        return mp4build::writeMovie(plan).bytes;
    }();
    return bytes;
}

// Uses capacity and not size, so the figure is the memory the tables really hold, spare room
// included.
size_t tableBytes(const coreplayer::Mp4Track& track)
{
    return track.chunkOffsets.capacity() * sizeof(int64_t) +
           track.chunkRuns.capacity() * sizeof(coreplayer::Mp4ChunkRun) +
           track.timeRuns.capacity() * sizeof(coreplayer::Mp4TimeRun) +
           track.compositionRuns.capacity() * sizeof(coreplayer::Mp4TimeRun) +
           track.syncSamples.capacity() * sizeof(coreplayer::Mp4SyncSample) +
           track.sampleSizes.capacity() * sizeof(uint32_t);
}

void movieReader(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = movie();
    size_t tables = 0;
    for (auto _ : state) {
        coreplayer::SpanSourceReader source(bytes);
        coreplayer::Mp4MovieReader reader;
        if (reader.parse(source) != coreplayer::Mp4MovieReader::Status::kDone) {
            state.SkipWithError("the movie was not read");
            return;
        }
        coreplayer::Mp4SampleRecord record;
        int64_t total = 0;
        size_t count = 0;
        // Goes through the samples once, in the reader's order, until it reports that there are no
        // more. Offset and size both go into the total, so the compiler has to keep the work that
        // produces them.
        while (reader.nextSample(record)) {
            total += record.offset + record.size;
            ++count;
        }
        benchmark::DoNotOptimize(total);
        // A reader that dropped samples would look faster, so a wrong count fails the benchmark.
        if (count != kSamples) {
            state.SkipWithError("a sample went missing");
            return;
        }
        // Taken while the reader still exists, from the movie's only track. Each pass overwrites
        // the value, so the counter shows the last one.
        tables = tableBytes(reader.tracks()[0]);
    }
    state.counters["table_bytes"] = double(tables);
    state.SetItemsProcessed(int64_t(state.iterations() * kSamples));
}

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    int64_t position = 0;
};

// Hands out what is left when that is less than asked for: with 1000 bytes remaining, a request
// for 65536 returns 1000. At or past the end it returns AVERROR_EOF, because libavformat does not
// take 0 as the end of the file.
int readMemory(void* opaque, uint8_t* buffer, int size)
{
    MemoryFile& file = *static_cast<MemoryFile*>(opaque);
    const int64_t left = int64_t(file.bytes->size()) - file.position;
    const int count = int(std::min<int64_t>(size, left));
    if (count <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, file.bytes->data() + file.position, size_t(count));
    file.position += count;
    return count;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence)
{
    MemoryFile& file = *static_cast<MemoryFile*>(opaque);
    // With this flag libavformat asks for the file's size, and the position must not move.
    if (whence == AVSEEK_SIZE)
        return int64_t(file.bytes->size());
    // The mask keeps the two bits that tell SEEK_SET, SEEK_CUR and SEEK_END apart and drops flags
    // such as AVSEEK_FORCE. A position past the end is accepted; the next read then reports the
    // end.
    const int64_t base = (whence & 3) == SEEK_CUR ? file.position : (whence & 3) == SEEK_END ? int64_t(file.bytes->size()) : 0;
    file.position = base + offset;
    return file.position;
}

void demuxerIndex(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = movie();
    size_t indexBytes = 0;
    for (auto _ : state) {
        MemoryFile file{&bytes};
        // Has to come from av_malloc, since libavformat may free this buffer and put another in
        // its place.
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(65536));
        AVIOContext* io = avio_alloc_context(buffer, 65536, 0, &file, readMemory, nullptr, seekMemory);
        AVFormatContext* format = avformat_alloc_context();
        format->pb = io;
        // No name or format is given, so the demuxer is chosen by probing the bytes. Opening also
        // reads the movie box and builds the index walked below.
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) {
            state.SkipWithError("libavformat did not open the movie");
            return;
        }
        AVStream* stream = format->streams[0];
        const int entries = avformat_index_get_entries_count(stream);
        int64_t total = 0;
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            total += entry->pos + entry->size;
        }
        benchmark::DoNotOptimize(total);
        if (size_t(entries) != kSamples) {
            state.SkipWithError("the index is not every sample");
            return;
        }
        // Counts the entries in use, while the reader's table_bytes counts reserved capacity.
        indexBytes = size_t(entries) * sizeof(AVIndexEntry);
        // The format goes first, while its I/O context still exists. Closing it leaves a context
        // supplied by the caller alone, so that is freed here, its buffer first and through
        // io->buffer, because the local pointer may be out of date.
        avformat_close_input(&format);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    state.counters["index_bytes"] = double(indexBytes);
    state.SetItemsProcessed(int64_t(state.iterations() * kSamples));
}

BENCHMARK(movieReader)->Unit(benchmark::kMillisecond);
BENCHMARK(demuxerIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
