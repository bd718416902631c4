// The movie reader over the box writer's movies: which tracks are read, the
// order of their samples, the records around AVC and AAC samples, the
// tables' limits, and the files that would make it read past its tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/player/media/mp4/Mp4Movies.h"

namespace coreplayer {
namespace {

using mp4build::box;
using mp4build::ByteWriter;
using mp4build::fullBox;
using mp4build::MoviePlan;
using mp4build::TrackPlan;
using Kind = Mp4SampleKind;

// A record without its file offset and composition offset, so that a test can write down the
// expected sequence without knowing how the writer laid out the file.
struct SampleView {
    Kind kind;
    int32_t track;
    int64_t timestamp;
    int64_t size;
    uint8_t flags;
    bool operator==(const SampleView&) const = default;
};

// The flags are cast because a stream prints a uint8_t as a character.
void PrintTo(const SampleView& s, std::ostream* out)
{
    *out << "{kind " << int(s.kind) << ", track " << s.track << ", " << s.timestamp << " ms, size " << s.size
         << ", flags " << int(s.flags) << "}";
}

// Keeps the order in which the reader gave the records, which is part of what the tests compare.
std::vector<SampleView> viewsOf(const std::vector<Mp4SampleRecord>& samples)
{
    std::vector<SampleView> views;
    for (const Mp4SampleRecord& s : samples)
        views.push_back({s.kind, s.track, s.timestamp, s.size, s.flags});
    return views;
}

// A track that lacks a needed table is left out without an error: the status stays kDone and only
// the samples are gone. The empty name is the control case, with nothing omitted.
TEST(Mp4MovieReaderTest, ATrackNeedsItsSixTablesAndARecognisedEntry)
{
    const struct {
        const char* omitted;
        size_t samples;
    } cases[] = {
        {"", 3}, {"stsz", 0}, {"stts", 0}, {"stsc", 0}, {"stco", 0}, {"stsd", 0},
        // Optional tables.
        {"stss", 3}, {"ctts", 3},
    };
    for (const auto& c : cases) {
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(3, 100)};
        if (*c.omitted)
            movie.tracks[0].omitted = {c.omitted};
        const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
        EXPECT_EQ(read.status, Mp4MovieReader::Status::kDone) << c.omitted;
        EXPECT_EQ(read.samples.size(), c.samples) << "without " << c.omitted;
    }
    MoviePlan unknown;
    unknown.tracks = {plainVideoTrack(3, 100)};
    // All tables are present here; the entry's type alone makes the track unusable.
    unknown.tracks[0].descriptions = {mp4build::plainEntry("zzzz")};
    EXPECT_TRUE(readMovie(mp4build::writeMovie(unknown).bytes).samples.empty());

    // A zero duration or time scale in "mdhd" leaves the track out too.
    MoviePlan silent;
    silent.tracks = {plainVideoTrack(3, 0)};
    EXPECT_TRUE(readMovie(mp4build::writeMovie(silent).bytes).samples.empty());
}

// The merge must compare times and not raw units: 2250 units at 9000 a second are 250 ms, so the
// second track gives two samples before the first track's 500 ms. At 0, 500 and 1000 ms both have
// one, and track 0 goes first.
TEST(Mp4MovieReaderTest, SamplesComeInDecodingOrderAndEqualTimesGoToTheEarlierTrack)
{
    MoviePlan movie;
    // 0, 500, 1000 ms against 0, 250, 500, 750, 1000 ms on another scale.
    movie.tracks = {plainVideoTrack(3, 500), plainVideoTrack(5, 2250, 9000)};
    const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
    std::vector<std::pair<int32_t, int64_t>> order;
    for (const Mp4SampleRecord& s : read.samples)
        order.push_back({s.track, s.timestamp});
    const std::vector<std::pair<int32_t, int64_t>> expected = {{0, 0},   {1, 0},   {1, 250}, {0, 500},
                                                               {1, 500}, {1, 750}, {0, 1000}, {1, 1000}};
    EXPECT_EQ(order, expected);
}

// Seven samples at three to a chunk make chunks of 3, 3 and 1. Inside a chunk an offset is the
// chunk's own plus the sizes before it, so the third sample lies 10 + 11 = 21 bytes after the
// first.
TEST(Mp4MovieReaderTest, SampleOffsetsAndSizesFollowTheChunksWith32And64BitSizes)
{
    for (bool large : {false, true}) {
        MoviePlan movie;
        movie.largeSizes = large;
        movie.tracks = {plainVideoTrack(7, 100)};
        movie.tracks[0].samplesPerChunk = 3;
        movie.tracks[0].largeOffsets = large;
        // Every size is different, from 10 to 16, so a size taken from the wrong sample shows in
        // the size and in the offsets after it.
        for (size_t i = 0; i < 7; ++i)
            movie.tracks[0].samples[i].size = uint32_t(10 + i);
        // Swapping the order of movie box and media data changes the chunk offsets, and with them
        // what the tables must hold.
        for (bool movieFirst : {true, false}) {
            movie.movieFirst = movieFirst;
            const mp4build::WrittenMovie written = mp4build::writeMovie(movie);
            Mp4MovieReader reader;
            const ReadMovie read = readMovie(reader, written.bytes);
            // Fatal, because the loop below indexes seven records.
            ASSERT_EQ(read.samples.size(), 7u);
            EXPECT_EQ(reader.moovPosition(), written.moovPosition);
            for (size_t i = 0; i < 7; ++i) {
                EXPECT_EQ(read.samples[i].offset, written.sampleOffsets[0][i]) << i;
                EXPECT_EQ(read.samples[i].size, int64_t(10 + i));
                // Reads the byte at the reader's offset as well, so the check doesn't rest only on
                // the offsets the writer reports.
                EXPECT_EQ(written.bytes[size_t(read.samples[i].offset)], mp4build::sampleFill(0, i));
            }
        }
    }
}

// A configuration precedes the first sample and comes again when the description changes, at 80
// ms; the AAC track has one and no end record. The AVC end comes at 4 x 40 = 160 ms, the end of
// the last sample and not its start.
TEST(Mp4MovieReaderTest, AvcConfigurationsComeFirstAndOnEachChangeAndTheEndOfSequenceLast)
{
    TrackPlan video;
    mp4build::Bytes second = mp4build::defaultAvcConfiguration();
    // One extra byte makes the second configuration avcSize + 1 long, which is how the expected
    // list tells the two apart.
    second.push_back(0);
    video.descriptions = {mp4build::avcEntry(64, 32), mp4build::avcEntry(64, 32, second)};
    video.samples = evenSamples(4, 40);
    // Descriptions are counted from 1, so 2 is the second entry; the samples before keep the
    // first.
    video.samples[2].description = video.samples[3].description = 2;
    video.samples[0].sync = video.samples[2].sync = true;
    video.syncTable = true;
    TrackPlan audio;
    audio.handler = "soun";
    audio.descriptions = {mp4build::aacEntry(2, 44100)};
    audio.timeScale = 44100;
    // 4410 units at 44100 a second put the second audio sample at 100 ms, between the video
    // samples at 80 and 120 ms.
    audio.samples = evenSamples(2, 4410);
    audio.samples[0].sync = true;
    // With a sync table that lists only the first sample, the second audio sample must come out
    // with flags 0.
    audio.syncTable = true;
    MoviePlan movie;
    movie.tracks = {video, audio};
    const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
    ASSERT_EQ(read.status, Mp4MovieReader::Status::kDone);
    const int64_t avcSize = int64_t(mp4build::defaultAvcConfiguration().size());
    const std::vector<SampleView> expected = {
        {Kind::kAvcConfiguration, 0, 0, avcSize, 1},
        {Kind::kAvc, 0, 0, 16, 1},
        {Kind::kAacConfiguration, 1, 0, 2, 2},
        {Kind::kAac, 1, 0, 16, 2},
        {Kind::kAvc, 0, 40, 16, 0},
        {Kind::kAvcConfiguration, 0, 80, avcSize + 1, 1},
        {Kind::kAvc, 0, 80, 16, 1},
        {Kind::kAac, 1, 100, 16, 0},
        {Kind::kAvc, 0, 120, 16, 0},
        {Kind::kAvcEndOfSequence, 0, 160, 0, 1},
    };
    EXPECT_EQ(viewsOf(read.samples), expected);
}

// The AVC samples lie at 0, 40 and 80 ms and the others at 0 and 60 ms, which gives the
// interleaving below. The VP6 track has no table either, and not even its first sample is marked.
TEST(Mp4MovieReaderTest, WithoutASyncTableOnlyTheFirstAvcSampleIsAKeyFrame)
{
    TrackPlan video;
    video.descriptions = {mp4build::avcEntry(64, 32)};
    video.samples = evenSamples(3, 40);
    TrackPlan plain = plainVideoTrack(2, 60);
    MoviePlan movie;
    movie.tracks = {video, plain};
    std::vector<std::pair<Kind, uint8_t>> flags;
    // The loop runs over a member of a temporary; binding the range to it keeps the whole
    // temporary alive until the loop ends.
    for (const Mp4SampleRecord& s : readMovie(mp4build::writeMovie(movie).bytes).samples)
        flags.push_back({s.kind, s.flags});
    const std::vector<std::pair<Kind, uint8_t>> expected = {
        {Kind::kAvcConfiguration, 1}, {Kind::kAvc, 1}, {Kind::kVp6, 0}, {Kind::kAvc, 0},
        {Kind::kVp6, 0},              {Kind::kAvc, 0}, {Kind::kAvcEndOfSequence, 1}};
    EXPECT_EQ(flags, expected);
}

// The third sample shows the rounding. It decodes at 6000 / 90 = 66.67 ms, given as 67, and is
// shown at 7500 / 90 = 83.33 ms, rounded to 83, so its offset is 83 - 67 = 16. Rounding 1500 / 90
// = 16.67 by itself would give 17.
TEST(Mp4MovieReaderTest, CompositionOffsetsAreInMillisecondsBesideTheDecodeTime)
{
    MoviePlan movie;
    movie.tracks = {plainVideoTrack(3, 3000, 90000)};
    movie.tracks[0].compositionTable = true;
    const int32_t offsets[] = {6000, 0, 1500};
    for (size_t i = 0; i < 3; ++i)
        movie.tracks[0].samples[i].composition = offsets[i];
    const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
    std::vector<std::pair<int64_t, int64_t>> times;
    for (const Mp4SampleRecord& s : read.samples)
        times.push_back({s.timestamp, s.compositionOffset});
    // 33.3 ms a frame: the sums round as they stand, not their parts.
    const std::vector<std::pair<int64_t, int64_t>> expected = {{0, 67}, {33, 0}, {67, 16}};
    EXPECT_EQ(times, expected);
}

// head, then entry until head and count - 1 entries.
mp4build::Bytes repeated(const mp4build::Bytes& head, const mp4build::Bytes& entry, uint32_t count)
{
    // The head already contains the first entry, hence one entry less: a count of 3 with entries
    // of 8 bytes adds 16. A count of 0 is treated as 1, which keeps the subtraction from wrapping
    // around and returns the head alone.
    mp4build::Bytes out(head.size() + entry.size() * std::max<uint32_t>(count, 1) - entry.size());
    std::memcpy(out.data(), head.data(), head.size());
    // Ends exactly at the buffer's end, because the room after the head is a whole number of
    // entries.
    for (size_t at = head.size(); at < out.size(); at += entry.size())
        std::memcpy(out.data() + at, entry.data(), entry.size());
    return out;
}

// Each limit is tried at its exact value and at one more. The extra entries are really in the
// file, so what turns the table down is its count and not missing bytes.
TEST(Mp4MovieReaderTest, TablesAboveTheirLimitsAreNotUsed)
{
    const uint32_t limit = Mp4MovieReader::kMaxTableEntries;
    // A run of 0 samples: it lengthens the table without adding to the track, so the usable case
    // still has three samples.
    const mp4build::Bytes oneSample = ByteWriter().u32(0).u32(100).take();
    const struct {
        const char* type;
        uint32_t count;
        mp4build::Bytes entry;
        bool usable;
    } cases[] = {
        // The first run holds the track's three samples; the others hold none.
        {"stts", limit, ByteWriter().u32(3).u32(100).take(), true},
        {"stts", limit + 1, ByteWriter().u32(3).u32(100).take(), false},
        {"stts", 0, {}, false},
    };
    for (const auto& c : cases) {
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(3, 100)};
        movie.tracks[0].replaced[c.type] =
            fullBox(c.type, 0, 0, repeated(ByteWriter().u32(c.count).bytes(c.entry).take(), oneSample, c.count));
        const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
        EXPECT_EQ(read.samples.size(), c.usable ? 3u : 0u) << c.type << " of " << c.count;
    }

    for (uint32_t count : {Mp4MovieReader::kMaxDescriptions, Mp4MovieReader::kMaxDescriptions + 1}) {
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(3, 100)};
        // Only the first entry is of a known type and it is the one the samples use; the rest fill
        // the table. At the limit the track is read, with one entry more it is dropped.
        const mp4build::Bytes first = ByteWriter().u32(count).bytes(mp4build::videoEntry("VP6F", 32, 16, {})).take();
        movie.tracks[0].replaced["stsd"] = fullBox("stsd", 0, 0, repeated(first, mp4build::plainEntry("zzzz"), count));
        const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
        EXPECT_EQ(read.samples.size(), count == Mp4MovieReader::kMaxDescriptions ? 3u : 0u) << count;
    }
}

// The tables state the count in a few bytes: one time run, and one size shared by all samples. A
// file of this many samples therefore stays small, and its sample data need not exist, since only
// records are asked for.
TEST(Mp4MovieReaderTest, AMovieOfMoreThan0xFFFFFFSamplesIsRefused)
{
    for (uint32_t samples : {0xFFFFFFu, 0x1000000u}) {
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(1, 1)};
        TrackPlan& track = movie.tracks[0];
        // One run that covers all the samples, each lasting 1 unit.
        track.replaced["stts"] = fullBox("stts", 0, 0, ByteWriter().u32(1).u32(samples).u32(1).take());
        // A shared size other than 0 means that no list of sizes follows, so the count can be
        // large without the bytes to back it.
        track.replaced["stsz"] = fullBox("stsz", 0, 0, ByteWriter().u32(1).u32(samples).take());
        // Two chunks: the runs' sum stays within the limit.
        track.replaced["stsc"] = fullBox("stsc", 0, 0, ByteWriter().u32(1).u32(1).u32(0x800000).u32(1).take());
        // Two chunks of 0x800000 samples hold 0x1000000, enough for both counts; the second offset
        // follows from the sample size of 1 byte.
        track.replaced["stco"] = fullBox("stco", 0, 0, ByteWriter().u32(2).u32(0).u32(0x800000).take());
        Mp4MovieReader reader;
        const mp4build::Bytes bytes = mp4build::writeMovie(movie).bytes;
        SpanSourceReader source(bytes);
        const Mp4MovieReader::Status status = reader.parse(source);
        EXPECT_EQ(status, samples == 0xFFFFFF ? Mp4MovieReader::Status::kDone : Mp4MovieReader::Status::kRefused);
        Mp4SampleRecord record;
        // Asks for one record instead of walking through millions. After a refusal there must be
        // none.
        EXPECT_EQ(reader.nextSample(record), samples == 0xFFFFFF);
    }
}

// The sample-to-chunk table names chunks and descriptions the file may not
// have: the samples it places there are not read.
TEST(Mp4MovieReaderTest, TheSampleToChunkTableIsCheckedAgainstTheChunksAndDescriptions)
{
    const struct {
        const char* name;
        mp4build::Bytes runs;
        size_t samples;
    } cases[] = {
        {"a description past the entries", ByteWriter().u32(2).u32(1).u32(1).u32(1).u32(3).u32(1).u32(2).take(), 2},
        {"description 0", ByteWriter().u32(1).u32(1).u32(1).u32(0).take(), 0},
        {"a first chunk past the offsets", ByteWriter().u32(2).u32(1).u32(1).u32(1).u32(9).u32(5).u32(1).take(), 4},
        {"no run for the first chunk", ByteWriter().u32(1).u32(2).u32(1).u32(1).take(), 0},
        {"more samples than the chunks hold", ByteWriter().u32(1).u32(1).u32(1).u32(1).take(), 4},
    };
    for (const auto& c : cases) {
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(6, 100)};
        // Four chunks of offsets for six samples.
        movie.tracks[0].replaced["stco"] =
            fullBox("stco", 0, 0, ByteWriter().u32(4).u32(100).u32(200).u32(300).u32(400).take());
        movie.tracks[0].replaced["stsc"] = fullBox("stsc", 0, 0, c.runs);
        const ReadMovie read = readMovie(mp4build::writeMovie(movie).bytes);
        // A bad run shortens the track; it doesn't fail the movie.
        EXPECT_EQ(read.status, Mp4MovieReader::Status::kDone) << c.name;
        EXPECT_EQ(read.samples.size(), c.samples) << c.name;
    }
}

// The status tells the cases apart: a header or version that can't be right is kInvalid, a table
// that announces more than its box holds is kShortRead, and a file without a movie box stays at
// kReading. For example, 5 time runs of 8 bytes need 40 bytes, and none follow the count.
TEST(Mp4MovieReaderTest, MalformedBoxesMarkTheFileInvalidOrShort)
{
    const struct {
        const char* name;
        mp4build::Bytes file;
        Mp4MovieReader::Status status;
    } cases[] = {
        {"a box of 4 bytes", ByteWriter().u32(4).code("free").take(), Mp4MovieReader::Status::kInvalid},
        {"a negative 64-bit size", ByteWriter().u32(1).code("free").u64(0x8000000000000000ull).take(),
         Mp4MovieReader::Status::kInvalid},
        {"a table past its box",
         box("moov", box("trak", box("mdia", box("minf", box("stbl", fullBox("stts", 0, 0, ByteWriter().u32(5).take())))))),
         Mp4MovieReader::Status::kShortRead},
        {"a sample-size table past its box",
         box("moov", box("trak", box("mdia", box("minf", box("stbl",
             fullBox("stsz", 0, 0, ByteWriter().u32(0).u32(0xFFFFFF).u32(16).take())))))),
         Mp4MovieReader::Status::kShortRead},
        {"a chunk-offset table past its box",
         box("moov", box("trak", box("mdia", box("minf", box("stbl",
             fullBox("co64", 0, 0, ByteWriter().u32(1398101).u64(16).take())))))),
         Mp4MovieReader::Status::kShortRead},
        {"an avcC of another version",
         box("moov", box("trak", box("mdia", box("minf", box("stbl", fullBox("stsd", 0, 0,
             ByteWriter().u32(1).bytes(mp4build::avcEntry(8, 8, ByteWriter().u8(2).u8(0).u8(0).u8(0).take())).take())))))),
         Mp4MovieReader::Status::kInvalid},
        {"no movie box", box("free", {}), Mp4MovieReader::Status::kReading},
    };
    for (const auto& c : cases) {
        // A new reader for each case, so no status carries over.
        Mp4MovieReader reader;
        SpanSourceReader source(c.file);
        EXPECT_EQ(reader.parse(source), c.status) << c.name;
    }
}

// After the movie box the search passes over other uuid boxes but ends at the first box of another
// type, so the packet behind "free" isn't found.
TEST(Mp4MovieReaderTest, TheXmpPacketIsFoundBeforeTheMovieBoxOrRightAfterIt)
{
    const mp4build::Bytes xmpId = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                   0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
    // The 16 bytes after the header tell this uuid box from others. They aren't part of the text
    // that xmp() returns.
    const mp4build::Bytes packet = box("uuid", ByteWriter().bytes(xmpId).text("<x:xmpmeta/>").take());
    const mp4build::Bytes otherUuid = box("uuid", ByteWriter().zeros(16).text("other").take());
    const struct {
        const char* name;
        std::vector<mp4build::Bytes> before;
        std::vector<mp4build::Bytes> after;
        bool found;
    } cases[] = {
        {"before the movie box", {packet}, {}, true},
        {"right after it", {}, {packet}, true},
        {"after another uuid after it", {}, {otherUuid, packet}, true},
        {"after a further box", {}, {box("free", {}), packet}, false},
    };
    for (const auto& c : cases) {
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(1, 100)};
        movie.before = c.before;
        movie.after = c.after;
        const mp4build::Bytes bytes = mp4build::writeMovie(movie).bytes;
        Mp4MovieReader reader;
        SpanSourceReader source(bytes);
        EXPECT_EQ(reader.findXmp(source), c.found) << c.name;
        EXPECT_EQ(reader.xmp(), c.found ? "<x:xmpmeta/>" : "") << c.name;
    }
}

// Two fonts with different ids and names show that the reader steps correctly from one
// variable-length record to the next.
TEST(Mp4MovieReaderTest, TheTimedTextFontCountFollowsTheFontTableHeader)
{
    MoviePlan movie;
    movie.tracks = {plainVideoTrack(1, 100)};
    movie.tracks[0].handler = "text";
    movie.tracks[0].descriptions = {mp4build::timedTextEntry({{1, "Serif"}, {2, "Sans"}})};
    Mp4MovieReader reader;
    const ReadMovie read = readMovie(reader, mp4build::writeMovie(movie).bytes);
    ASSERT_EQ(read.samples.size(), 1u);
    EXPECT_EQ(read.samples[0].kind, Kind::kTimedText);
    const Mp4SampleDescription& description = reader.tracks()[0].descriptions[0];
    // Fatal, because the next lines index both fonts.
    ASSERT_EQ(description.fonts.size(), 2u);
    EXPECT_EQ(description.fonts[0].id, 1);
    EXPECT_EQ(description.fonts[0].name, "Serif");
    EXPECT_EQ(description.fonts[1].name, "Sans");
    // The style and text box lie in fields ahead of the font table; their values come from the
    // builder's entry, not from this test.
    EXPECT_EQ(description.styleFontSize, 18);
    EXPECT_EQ(description.textBox[3], 400);
}

// The limit shortens a sample and doesn't drop it: 300 becomes 100, while the first sample stays
// at its 16 bytes.
TEST(Mp4MovieReaderTest, TheLargestSampleSizeLimitsEachSample)
{
    MoviePlan movie;
    movie.tracks = {plainVideoTrack(2, 100)};
    movie.tracks[0].samples[1].size = 300;
    Mp4MovieReader reader;
    const mp4build::Bytes bytes = mp4build::writeMovie(movie).bytes;
    SpanSourceReader source(bytes);
    reader.parse(source);
    // Set after parsing and before the first record is taken, so the limit acts on the records as
    // they are handed out.
    reader.setLargestSampleSize(100);
    const std::vector<Mp4SampleRecord> samples = allSamples(reader);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].size, 16);
    EXPECT_EQ(samples[1].size, 100);
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

// What follows a sample entry's fields is read as boxes only while it is
// boxes: another version's fields end the walk, not the movie.
TEST(Mp4MovieReaderTest, BytesAfterASampleEntrysFieldsThatAreNoBoxesLeaveTheMovieReadable)
{
    // Read as a box, this states a size of 2, less than the 8 bytes of a header, so no box walk
    // can go on from it.
    const mp4build::Bytes junk = ByteWriter().u32(2).u32(0x01020304).take();
    mp4build::Bytes text = mp4build::timedTextEntry({});
    // Without its font table, and with junk in its place.
    text.resize(text.size() - 10);
    text.insert(text.end(), junk.begin(), junk.end());
    // The last byte of the entry's 32-bit big-endian size, corrected for the bytes removed and
    // added. This works only while the entry stays under 256 bytes.
    text[3] = uint8_t(text.size());
    const struct {
        const char* name;
        mp4build::Bytes entry;
    } cases[] = {
        {"tx3g", text},
        {"mp4a", mp4build::concat({mp4build::aacEntry(2, 44100), junk})},
        {"avc1", mp4build::videoEntry("avc1", 8, 8, {junk})},
        {"avc1 ending in what reads as a 64-bit size",
         mp4build::videoEntry("avc1", 8, 8, {ByteWriter().u32(1).u32(0x01020304).u32(0).take()})},
    };
    for (const auto& c : cases) {
        mp4build::Bytes entry = c.entry;
        // Here the junk was joined on behind a finished entry, whose size doesn't count it yet.
        // Without this the junk would lie outside the entry and be taken for what follows it. The
        // other entries already include theirs.
        if (std::string(c.name) == "mp4a")
            entry[3] = uint8_t(entry[3] + junk.size());
        MoviePlan movie;
        movie.tracks = {plainVideoTrack(2, 100)};
        movie.tracks[0].descriptions = {entry};
        Mp4MovieReader reader;
        const ReadMovie read = readMovie(reader, mp4build::writeMovie(movie).bytes);
        EXPECT_EQ(read.status, Mp4MovieReader::Status::kDone) << c.name;
        // The samples must still come out: the fields before the junk are enough to use the entry.
        EXPECT_FALSE(read.samples.empty()) << c.name;
        EXPECT_TRUE(reader.tracks()[0].descriptions[0].fonts.empty());
    }
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

// A file that arrives in two steps is parsed again from its start once the
// rest is there: what the first parse collected is not counted twice.
TEST(Mp4MovieReaderTest, AMovieParsedAgainAsMoreArrivesHoldsItsRecordsOnce)
{
    // The count of 2 is followed by a start time, a length byte and the text for each chapter, so
    // the length bytes 5 and 3 must match "Start" and "End".
    const mp4build::Bytes chapters =
        fullBox("chpl", 0, 0, ByteWriter().u8(2).u64(0).u8(5).text("Start").u64(1500).u8(3).text("End").take());
    // The length of 8 takes in the literal's terminating zero after its 7 characters, so the title
    // is stored zero-terminated.
    const mp4build::Bytes title = fullBox(
        "titl", 0, 0, ByteWriter().u16(mp4build::packedLanguage("eng")).text(std::string("A title", 8)).take());
    MoviePlan movie;
    movie.tracks = {plainVideoTrack(2, 100)};
    // Two pairs of 32-bit values, the rate first in each; the check below looks at the second
    // pair's 16000.
    movie.before = {fullBox("pdin", 0, 0, ByteWriter().u32(8000).u32(2).u32(16000).u32(1).take()),
                    box("udta", mp4build::concat({title, chapters}))};
    const mp4build::WrittenMovie written = mp4build::writeMovie(movie);
    // The first step either ends right where the movie box would begin, so none has been seen, or
    // 200 bytes into it, so its contents are cut off.
    const struct {
        const char* name;
        size_t firstStep;
        Mp4MovieReader::Status firstStatus;
    } cases[] = {
        {"up to the movie box", size_t(written.moovPosition), Mp4MovieReader::Status::kReading},
        {"into the movie box", size_t(written.moovPosition) + 200, Mp4MovieReader::Status::kShortRead},
    };
    for (const auto& c : cases) {
        Mp4MovieReader reader;
        // Shows the reader only the first bytes of the same file, as if the rest had not arrived.
        SpanSourceReader firstStep(written.bytes.data(), c.firstStep);
        ASSERT_EQ(reader.parse(firstStep), c.firstStatus) << c.name;
        // The same reader goes on with the whole file; a new one here would leave nothing from the
        // first parse to count twice.
        const ReadMovie read = readMovie(reader, written.bytes);
        ASSERT_EQ(read.status, Mp4MovieReader::Status::kDone) << c.name;
        EXPECT_EQ(read.samples.size(), 2u) << c.name;
        ASSERT_EQ(reader.tracks().size(), 1u) << c.name;
        ASSERT_EQ(reader.downloadRates().size(), 2u) << c.name;
        EXPECT_EQ(reader.downloadRates()[1].rate, 16000u) << c.name;
        EXPECT_EQ(reader.tags().size(), 1u) << c.name;
        ASSERT_EQ(reader.chapters().size(), 2u) << c.name;
        EXPECT_EQ(reader.chapters()[1].title, "End") << c.name;
    }
}

} // namespace
} // namespace coreplayer
