/*
 * Lays out a planned movie in memory and returns its bytes with the places of its samples.
 * writeMovie fills the media data first and notes where each chunk and sample begins, builds the
 * movie box once to learn its size, and builds it again with the final file offsets. Below it,
 * trackBox and sampleTable turn each track plan into nested boxes, the innermost first. The media
 * layout and the chunk tables both take their chunks from chunksOf, and must go on doing so, or
 * the offsets would not match the tables. The entry functions at the end make sample descriptions
 * for a plan.
 */
#include "tools/mp4/Mp4MovieWriter.h"

#include <algorithm>

namespace mp4build {

namespace {

Bytes identityMatrix()
{
    // Row by row; the first two columns are 16.16 and the third is 2.30, so 0x10000 and 0x40000000
    // both stand for one.
    return ByteWriter().u32(0x10000).u32(0).u32(0).u32(0).u32(0x10000).u32(0).u32(0).u32(0).u32(0x40000000).take();
}

// The sum is in the track's own time scale; movieBox converts it to the movie's.
uint64_t trackDuration(const TrackPlan& track)
{
    uint64_t total = 0;
    for (const SamplePlan& sample : track.samples)
        total += sample.duration;
    return total;
}

// Samples stored back to back. The first sample is an index from 0 into the track's samples, while
// the description keeps the plan's count from 1.
struct Chunk {
    size_t first;
    size_t count;
    uint32_t description;
};

// Consecutive samples of one description, samplesPerChunk at most.
std::vector<Chunk> chunksOf(const TrackPlan& track)
{
    std::vector<Chunk> chunks;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        const uint32_t description = track.samples[i].description;
        // With samplesPerChunk 2 and descriptions 1 1 1 2, the chunks hold 2, 1 and 1 samples. A
        // new chunk begins with count 0 and the increment below adds the sample that opened it, so
        // no chunk is empty; a samplesPerChunk of 0 works as 1 does.
        if (chunks.empty() || chunks.back().count >= track.samplesPerChunk ||
            chunks.back().description != description)
            chunks.push_back({i, 0, description});
        ++chunks.back().count;
    }
    return chunks;
}

// Run-length codes the values: 100 100 50 becomes the run count 2, then whatever write puts out
// for (2, 100) and (1, 50). The runs are gathered first because their count stands ahead of them.
// No values give a table with the count 0.
template <typename Value, typename Write>
Bytes runTable(std::string_view type, const std::vector<Value>& values, Write write)
{
    std::vector<std::pair<uint32_t, Value>> runs;
    for (const Value& value : values) {
        if (!runs.empty() && runs.back().second == value)
            ++runs.back().first;
        else
            runs.push_back({1, value});
    }
    ByteWriter out;
    out.u32(runs.size());
    for (const auto& run : runs)
        write(out, run.first, run.second);
    return fullBox(type, 0, 0, out.take());
}

Bytes sampleTable(const TrackPlan& track, const std::vector<int64_t>& chunkOffsets)
{
    // Keyed by type, so that a plan's replacement can take the place of a built box before the
    // order of writing is settled at the end.
    std::map<std::string, Bytes> boxes;
    ByteWriter descriptions;
    descriptions.u32(track.descriptions.size());
    for (const Bytes& entry : track.descriptions)
        descriptions.bytes(entry);
    boxes["stsd"] = fullBox("stsd", 0, 0, descriptions.take());

    std::vector<uint32_t> durations;
    std::vector<int32_t> compositions;
    ByteWriter sizes;
    ByteWriter syncs;
    uint32_t syncCount = 0;
    // The first field is a size common to all samples; zero there says that a size for each sample
    // follows the count.
    sizes.u32(0).u32(track.samples.size());
    for (size_t i = 0; i < track.samples.size(); ++i) {
        const SamplePlan& sample = track.samples[i];
        durations.push_back(sample.duration);
        compositions.push_back(sample.composition);
        sizes.u32(sample.size);
        if (sample.sync) {
            // Sample numbers in this table count from 1, so index 0 is written as 1.
            syncs.u32(i + 1);
            ++syncCount;
        }
    }
    boxes["stts"] = runTable("stts", durations, [](ByteWriter& out, uint32_t count, uint32_t delta) {
        out.u32(count).u32(delta);
    });
    boxes["stsz"] = fullBox("stsz", 0, 0, sizes.take());
    if (track.compositionTable)
        boxes["ctts"] = runTable("ctts", compositions, [](ByteWriter& out, uint32_t count, int32_t offset) {
            out.u32(count).u32(uint32_t(offset));
        });
    // Written on request, even with no entries: an empty table says that no sample is a sync
    // sample, while a missing one says that all of them are.
    if (track.syncTable)
        boxes["stss"] = fullBox("stss", 0, 0, ByteWriter().u32(syncCount).bytes(syncs.bytes()).take());

    const std::vector<Chunk> chunks = chunksOf(track);
    ByteWriter runs;
    uint32_t runCount = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // An entry holds for all chunks up to the next entry's first chunk, so a chunk like the
        // one before it needs none. Chunks of 2, 2 and 1 samples give entries for chunks 1 and 3
        // only.
        if (i > 0 && chunks[i].count == chunks[i - 1].count && chunks[i].description == chunks[i - 1].description)
            continue;
        runs.u32(i + 1).u32(chunks[i].count).u32(chunks[i].description);
        ++runCount;
    }
    boxes["stsc"] = fullBox("stsc", 0, 0, ByteWriter().u32(runCount).bytes(runs.bytes()).take());
    ByteWriter offsets;
    offsets.u32(chunkOffsets.size());
    for (int64_t offset : chunkOffsets) {
        // The 32-bit form keeps only the low 32 bits, so a plan whose media lies beyond 4 GiB has
        // to ask for large offsets.
        if (track.largeOffsets)
            offsets.u64(uint64_t(offset));
        else
            offsets.u32(uint64_t(offset));
    }
    const std::string offsetType = track.largeOffsets ? "co64" : "stco";
    boxes[offsetType] = fullBox(offsetType, 0, 0, offsets.take());

    // Comes after every built box, so the plan's bytes win. They are written as they stand and
    // must bring their own box header. A replacement can also add a box that was not built, such
    // as "co64" beside "stco".
    for (const auto& [type, bytes] : track.replaced)
        boxes[type] = bytes;
    ByteWriter table;
    // Fixes the order of the boxes; a type that is not in this list is not written, even if the
    // plan replaces it. Omission is tested here, last, so a type both replaced and omitted is left
    // out.
    for (const char* type : {"stsd", "stts", "ctts", "stss", "stsc", "stsz", "stco", "co64"}) {
        const auto found = boxes.find(type);
        if (found != boxes.end() &&
            std::find(track.omitted.begin(), track.omitted.end(), type) == track.omitted.end())
            table.bytes(found->second);
    }
    return box("stbl", table.take());
}

Bytes trackBox(const TrackPlan& track, uint32_t id, const std::vector<int64_t>& chunkOffsets)
{
    const uint64_t duration = trackDuration(track);
    // Flags 1 and 2 together mark the track as enabled and as part of the movie's presentation.
    const Bytes header = fullBox("tkhd", 0, 3,
                                 ByteWriter().u32(0).u32(0).u32(id).u32(0).u32(duration).zeros(8).u16(0).u16(0)
                                     .u16(0).u16(0).bytes(identityMatrix()).u32(0).u32(0).take());
    Bytes media = fullBox("mdhd", 0, 0,
                          ByteWriter().u32(0).u32(0).u32(track.timeScale).u32(duration).u16(track.language).u16(0)
                              .take());
    const Bytes handler =
        fullBox("hdlr", 0, 0, ByteWriter().u32(0).code(track.handler).zeros(12).u8(0).take());
    const Bytes information = box("minf", sampleTable(track, chunkOffsets));
    ByteWriter trak;
    trak.bytes(header).bytes(box("mdia", concat({media, handler, information})));
    for (const Bytes& extra : track.trackBoxes)
        trak.bytes(extra);
    return box("trak", trak.take());
}

Bytes movieBox(const MoviePlan& movie, const std::vector<std::vector<int64_t>>& chunkOffsets)
{
    uint64_t duration = 0;
    // The longest track decides, in the movie's time scale: 3000 units at 1500 a second become
    // 2000 at 1000 a second, rounded down. A track time scale of zero is divided as 1.
    for (const TrackPlan& track : movie.tracks)
        duration = std::max(duration, trackDuration(track) * movie.timeScale / std::max<uint32_t>(track.timeScale, 1));
    ByteWriter moov;
    // The last field is the next free track id. Ids are given from 1 in plan order, so two tracks
    // leave 3.
    moov.bytes(fullBox("mvhd", 0, 0,
                       ByteWriter().u32(0).u32(0).u32(movie.timeScale).u32(duration).u32(0x10000).u16(0x100)
                           .zeros(10).bytes(identityMatrix()).zeros(24).u32(movie.tracks.size() + 1).take()));
    for (size_t i = 0; i < movie.tracks.size(); ++i)
        moov.bytes(trackBox(movie.tracks[i], uint32_t(i + 1), chunkOffsets[i]));
    for (const Bytes& extra : movie.movieBoxes)
        moov.bytes(extra);
    return movie.largeSizes ? largeBox("moov", moov.take()) : box("moov", moov.take());
}

} // namespace

// Track 1, sample 2 holds 31 + 14 + 1 = 46. The value wraps at 256; as 7 is odd, any 256 samples
// in a row of one track still have different fills.
uint8_t sampleFill(size_t track, size_t sample) { return uint8_t(track * 31 + sample * 7 + 1); }

// Positions are first counted from the start of the media payload, because the payload's place in
// the file depends on the size of a movie box that itself holds those positions.
WrittenMovie writeMovie(const MoviePlan& movie)
{
    const Bytes fileType = box("ftyp", ByteWriter().code("isom").u32(0x200).code("isom").code("mp42").take());
    // The media data: each track's chunks in turn.
    ByteWriter media;
    std::vector<std::vector<int64_t>> relativeChunks(movie.tracks.size());
    std::vector<std::vector<int64_t>> relativeSamples(movie.tracks.size());
    for (size_t t = 0; t < movie.tracks.size(); ++t) {
        const TrackPlan& track = movie.tracks[t];
        for (const Chunk& chunk : chunksOf(track)) {
            relativeChunks[t].push_back(int64_t(media.bytes().size()));
            for (size_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
                relativeSamples[t].push_back(int64_t(media.bytes().size()));
                for (uint32_t b = 0; b < track.samples[i].size; ++b)
                    media.u8(sampleFill(t, i));
            }
        }
    }
    const Bytes mediaBytes = media.take();
    const Bytes mediaBox = movie.largeSizes ? largeBox("mdat", mediaBytes) : box("mdat", mediaBytes);
    // The difference is the header's length: 8 bytes, or 16 with large sizes.
    const int64_t mediaHeader = int64_t(mediaBox.size() - mediaBytes.size());

    int64_t beforeSize = int64_t(fileType.size());
    for (const Bytes& extra : movie.before)
        beforeSize += int64_t(extra.size());
    int64_t afterSize = 0;
    for (const Bytes& extra : movie.after)
        afterSize += int64_t(extra.size());
    // The movie box's size does not hang on the offsets it holds.
    const int64_t movieSize = int64_t(movieBox(movie, relativeChunks).size());
    // Only what stands ahead of the media counts. With the movie box last and no extra boxes, the
    // 24 bytes of "ftyp" and an 8-byte header put the first media byte at 32.
    const int64_t mediaStart =
        (movie.movieFirst ? beforeSize + movieSize + afterSize : beforeSize) + mediaHeader;

    WrittenMovie written;
    // Takes the offsets by value and returns the shifted copy, so the relative lists stay as they
    // were.
    auto place = [&](std::vector<std::vector<int64_t>> offsets) {
        for (auto& track : offsets)
            for (int64_t& offset : track)
                offset += mediaStart;
        return offsets;
    };
    const Bytes moov = movieBox(movie, place(relativeChunks));
    written.sampleOffsets = place(relativeSamples);
    ByteWriter file;
    file.bytes(fileType);
    for (const Bytes& extra : movie.before)
        file.bytes(extra);
    if (!movie.movieFirst)
        file.bytes(mediaBox);
    // Read off the bytes written so far, so it is right with the media on either side.
    written.moovPosition = int64_t(file.bytes().size());
    file.bytes(moov);
    for (const Bytes& extra : movie.after)
        file.bytes(extra);
    if (movie.movieFirst)
        file.bytes(mediaBox);
    written.bytes = file.take();
    return written;
}

// Each parameter set is preceded by its 16-bit length, 4 for both, which must change with the set.
Bytes defaultAvcConfiguration()
{
    // Version 1, High profile, level 3.1, one parameter set of each kind.
    return ByteWriter().u8(1).u8(0x64).u8(0).u8(0x1F).u8(0xFF).u8(0xE1).u16(4).u32(0x6764001F).u8(1).u16(4)
        .u32(0x68EE3C80).take();
}

Bytes videoEntry(std::string_view code, uint16_t width, uint16_t height, const std::vector<Bytes>& children)
{
    ByteWriter entry;
    // Six reserved bytes and data reference 1 open the entry, as they do the other entries here.
    // 0x480000 is 72 dots an inch in 16.16, and 0x18 a depth of 24 bits. The child boxes follow
    // these fixed fields directly.
    entry.zeros(6).u16(1).zeros(16).u16(width).u16(height).u32(0x480000).u32(0x480000).u32(0).u16(1).zeros(32)
        .u16(0x18).u16(0xFFFF);
    for (const Bytes& child : children)
        entry.bytes(child);
    return box(code, entry.take());
}

Bytes avcEntry(uint16_t width, uint16_t height, const Bytes& configuration)
{
    return videoEntry("avc1", width, height, {box("avcC", configuration)});
}

Bytes aacEntry(uint16_t channels, uint32_t rate)
{
    static constexpr uint32_t kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    uint32_t index = 0;
    // The position in the list is the rate's code, so the order of the list must stay. For 44100
    // Hz stereo the index is 4, and the two bytes below become 2 << 11 | 4 << 7 | 2 << 3 = 0x1210.
    while (index < 12 && kRates[index] != rate)
        ++index;
    // AAC LC (2), the rate's index, the channel configuration.
    const uint16_t specific = uint16_t(2 << 11 | index << 7 | channels << 3);
    // Descriptors are a tag byte, a length byte and the content, and an outer length counts the
    // inner ones whole, so they are built from the innermost out. This one has 4 bytes, which
    // makes the next length 13 + 4 = 17 and the outermost 3 + 19 + 3 = 25. All stay below 128,
    // where one length byte is enough.
    const Bytes info = ByteWriter().u8(5).u8(2).u16(specific).take();
    const Bytes config = ByteWriter().u8(4).u8(13 + info.size()).u8(0x40).u8(0x15).u24(0).u32(0).u32(0).bytes(info)
                             .take();
    const Bytes sl = ByteWriter().u8(6).u8(1).u8(2).take();
    const Bytes stream =
        ByteWriter().u8(3).u8(3 + config.size() + sl.size()).u16(1).u8(0).bytes(config).bytes(sl).take();
    const Bytes esds = fullBox("esds", 0, 0, stream);
    return box("mp4a", ByteWriter().zeros(6).u16(1).zeros(8).u16(channels).u16(16).u16(0).u16(0).u32(rate << 16)
                           .bytes(esds).take());
}

Bytes plainEntry(std::string_view code) { return box(code, ByteWriter().zeros(6).u16(1).take()); }

Bytes timedTextEntry(const std::vector<TimedTextFont>& fonts)
{
    ByteWriter table;
    table.u16(fonts.size());
    // The name's length has one byte, so a name can have up to 255 bytes.
    for (const TimedTextFont& font : fonts)
        table.u16(font.id).u8(font.name.size()).text(font.name);
    ByteWriter entry;
    // Display flags, justifications, background, text box, default style.
    entry.zeros(6).u16(1).u32(0x20000000).u8(1).u8(0xFF).u32(0x000000FF).u16(0).u16(0).u16(60).u16(400);
    // An empty character range, font id 1, plain face, size 18 and opaque white. The id refers to
    // the font table that follows, so the style finds its font only if the list has one with id 1.
    entry.u16(0).u16(0).u16(1).u8(0).u8(18).u32(0xFFFFFFFF);
    entry.bytes(box("ftab", table.take()));
    return box("tx3g", entry.take());
}

} // namespace mp4build
