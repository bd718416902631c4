// The MP4 demuxer over movies ffmpeg makes at test time (H.264 and AAC, the
// movie box first so that a download can play before it is whole): the
// sample table against ffprobe's packets, the messages' prefixes, the
// metadata first, seeks to a sync sample with the configuration replayed,
// and files the movie reader refuses or finds nothing to play in.

#include "player/net/stream/Mp4Demuxer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/PagedMemoryStore.h"
#include "tests/StreamBytes.h"

namespace coreplayer {
namespace {

// Makes one short movie with ffmpeg for the whole suite and runs a fresh MP4 demuxer over it in
// each test, with ffprobe's packet counts as the independent measure. The movie's bytes are shared
// and read-only in the tests; load copies a growing prefix of them into the test's own store, open
// builds the sample table once enough has arrived, and readNext then turns samples into messages
// that the recorder keeps. The last test needs no movie: it writes small hand-made boxes to check
// how open refuses them.
struct Read {
    uint8_t type;
    uint32_t time;
    std::vector<uint8_t> payload;
};

class Recorder final : public DemuxMessageSink {
public:
    void putMessage(MediaMessage* message) override {
        messages.push_back({message->type(), message->timestamp(),
                            std::vector<uint8_t>(message->data(), message->data() + message->dataSize())});
        // Type, time and payload have been copied by now, so the record stays valid whatever
        // happens to the message after its release.
        message->release();
    }
    std::vector<Read> messages;
};

// Returns what the command writes to standard output. A pipe that cannot be opened gives an empty
// string, and the command's exit status is not looked at, so a failing ffprobe shows up as packet
// counts that do not match.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t got = std::fread(buffer, 1, sizeof(buffer), pipe))
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// Counts the lines that begin with start; a last line without a newline counts too. With
// "video\naudio\nvideo" and "video" the scan stands at 0, 6 and 12, finds two matches, and then
// jumps to the end of the text because no newline is left.
int32_t countLines(const std::string& text, const std::string& start) {
    int32_t count = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0)
            ++count;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return count;
}

bool startsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> prefix) {
    // The size is compared first, since std::equal would otherwise read past the end of a payload
    // shorter than the prefix.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// One movie for the whole suite: H.264 with a key frame every fifth picture
// and AAC, the movie box first.
class Mp4DemuxerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A folder of the process's own: the suite also runs beside itself (gc-stress).
        folder = new std::filesystem::path(std::filesystem::path(::testing::TempDir()) /
                                           ("mp4-demuxer-" + std::to_string(getpid())));
        std::filesystem::create_directories(*folder);
        const std::string movie = (*folder / "avc-aac.mp4").string();
        // One second at ten pictures per second gives ten pictures at 0, 100 ... 900 ms. With -g 5
        // the key frames fall on 0 and 500, and -bf 0 leaves out B-frames, so pictures are stored
        // in the order they are shown. The tests below rely on these times.
        const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
                                 "sine=frequency=440:sample_rate=44100 -t 1 -c:v libx264 -g 5 -bf 0 -pix_fmt yuv420p "
                                 "-c:a aac -movflags +faststart '" + movie + "'";
        // A failed or absent ffmpeg is only noted here; each test of the fixture asserts it first,
        // so the cause is reported before any demuxing starts.
        made = std::system(make.c_str()) == 0;
        std::ifstream in(movie, std::ios::binary);
        bytes = new std::vector<uint8_t>(vyr::test::streamBytes(in));
        const std::string packets = output("ffprobe -v error -show_entries packet=codec_type -of csv=p=0 '" + movie + "'");
        videoPackets = countLines(packets, "video");
        audioPackets = countLines(packets, "audio");
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder);
        delete folder;
        delete bytes;
    }

    // Brings the store up to count bytes in total, not count bytes more: the seek yields the
    // present size and only the difference is written. After load(200), load(1000) adds 800 bytes.
    // The count must not be smaller than what the store already holds.
    void load(size_t count) {
        store.lock(false);
        int64_t end = 0;
        store.seek(0, StreamByteSource::kFromEnd, end);
        store.write(bytes->data() + end, int64_t(count) - end);
        store.unlock(false);
    }
    void readAll() {
        // The number of turns is bounded by the table, one more than there are samples, so a
        // demuxer that stops advancing makes a check fail instead of hanging the test.
        for (size_t i = 0; i <= demuxer.samples().size(); ++i) {
            DemuxTurn turn;
            demuxer.readNext(turn);
        }
    }

    static inline std::filesystem::path* folder = nullptr;
    static inline std::vector<uint8_t>* bytes = nullptr;
    static inline bool made = false;
    static inline int32_t videoPackets = 0;
    static inline int32_t audioPackets = 0;
    PagedMemoryStore store;
    Recorder sink;
    // The store and the sink come before it, so they exist when it is built and are still there
    // when it is destroyed.
    Mp4Demuxer demuxer{store, sink, false};
};

TEST_F(Mp4DemuxerFixture, EverySampleBecomesAMessageWithItsPrefix)
{
    ASSERT_TRUE(made);
    load(bytes->size());
    ASSERT_EQ(demuxer.open(), Mp4Demuxer::kReady);
    int32_t avc = 0;
    int32_t aac = 0;
    for (const Mp4SampleRecord& sample : demuxer.samples()) {
        // Each comparison adds 0 or 1, which counts the samples by kind.
        avc += sample.kind == Mp4SampleKind::kAvc;
        aac += sample.kind == Mp4SampleKind::kAac;
    }
    EXPECT_EQ(avc, videoPackets);
    EXPECT_EQ(aac, audioPackets);
    readAll();
    ASSERT_FALSE(sink.messages.empty());
    const Read& meta = sink.messages[0];
    EXPECT_EQ(meta.type, 18);
    EXPECT_EQ(meta.time, 0u);
    // The payload opens as an AMF0 string: marker 2, the length 10 in two bytes, then the ten
    // letters of the name.
    EXPECT_TRUE(startsWith(meta.payload, {0x02, 0x00, 0x0a, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a'}));
    int32_t avcMessages = 0;
    int32_t keyMessages = 0;
    int32_t aacMessages = 0;
    bool avcConfiguration = false;
    bool aacConfiguration = false;
    for (const Read& m : sink.messages) {
        if (m.type == 9 && startsWith(m.payload, {0x17, 0, 0, 0, 0}))
            avcConfiguration = true;
        // The size check keeps the access to payload[1] in range and passes over messages that are
        // nothing but the five-byte prefix. A second byte of 1 marks pictures, so the
        // configuration, which has 0 there, is not counted.
        if (m.type == 9 && m.payload.size() > 5 && m.payload[1] == 1) {
            ++avcMessages;
            keyMessages += m.payload[0] == 0x17;
            EXPECT_TRUE(m.payload[0] == 0x17 || m.payload[0] == 0x27);
        }
        if (m.type == 8 && startsWith(m.payload, {0xaf, 0}))
            aacConfiguration = true;
        if (m.type == 8 && startsWith(m.payload, {0xaf, 1}))
            ++aacMessages;
    }
    EXPECT_TRUE(avcConfiguration);
    EXPECT_TRUE(aacConfiguration);
    EXPECT_EQ(avcMessages, videoPackets);
    EXPECT_EQ(keyMessages, 2) << "a key frame every fifth of ten pictures";
    EXPECT_EQ(aacMessages, audioPackets);
    // After the last sample the cursor stands one past the table's end.
    EXPECT_EQ(demuxer.cursor(), int32_t(demuxer.samples().size()));
}

TEST_F(Mp4DemuxerFixture, ASeekGoesToTheSyncSampleAndReplaysTheConfiguration)
{
    ASSERT_TRUE(made);
    load(bytes->size());
    ASSERT_EQ(demuxer.open(), Mp4Demuxer::kReady);
    readAll();
    sink.messages.clear();
    DemuxTurn seek;
    // 700 lies between the key frames at 0 and 500, so the seek goes back to 500. The result
    // values are the FLV demuxer's, shared by both.
    ASSERT_EQ(demuxer.seekStep(700, seek), FlvDemuxer::kSeekDone);
    EXPECT_TRUE(seek.seekDone);
    const Mp4SampleRecord& landed = demuxer.samples()[size_t(demuxer.cursor())];
    EXPECT_EQ(landed.kind, Mp4SampleKind::kAvc);
    EXPECT_NE(landed.flags & Mp4SampleRecord::kKeyFrame, 0);
    EXPECT_EQ(landed.timestamp, 500);
    DemuxTurn turn;
    demuxer.readNext(turn);
    // The configurations take the landed sample's time, 500, and go out before its picture in the
    // same read, because a decoder needs them before it can take the key frame.
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_TRUE(startsWith(sink.messages[0].payload, {0x17, 0, 0, 0, 0}));
    EXPECT_TRUE(startsWith(sink.messages[1].payload, {0xaf, 0}));
    EXPECT_EQ(sink.messages[0].time, 500u);
    EXPECT_EQ(sink.messages[1].time, 500u);
    EXPECT_TRUE(startsWith(sink.messages[2].payload, {0x17, 1}));
}

TEST_F(Mp4DemuxerFixture, ASeekPastTheLastSampleFailsWithItsTime)
{
    ASSERT_TRUE(made);
    load(bytes->size());
    ASSERT_EQ(demuxer.open(), Mp4Demuxer::kReady);
    DemuxTurn seek;
    EXPECT_EQ(demuxer.seekStep(60000, seek), FlvDemuxer::kSeekFailed);
    EXPECT_TRUE(seek.seekFailed);
    EXPECT_TRUE(seek.endReached);
    // The time handed back is the last sample's of any kind, not the last key frame's at 500. The
    // final picture is at 900 and the sound runs on past it, hence the lower bound that follows.
    EXPECT_EQ(demuxer.invalidSeekTime(), int32_t(demuxer.samples().back().timestamp));
    EXPECT_GT(demuxer.invalidSeekTime(), 900);
}

TEST_F(Mp4DemuxerFixture, ADownloadWaitsForItsSamplesAndSendsTheMetadataOnce)
{
    ASSERT_TRUE(made);
    load(200);
    EXPECT_EQ(demuxer.open(), Mp4Demuxer::kNotReadyYet) << "the movie box has not arrived";
    // The movie box is first: half the file holds it and the first samples.
    load(bytes->size() / 2);
    ASSERT_EQ(demuxer.open(), Mp4Demuxer::kReady);
    EXPECT_EQ(demuxer.open(), Mp4Demuxer::kReady) << "asked again, the table stays";
    const size_t count = demuxer.samples().size();
    int32_t read = 0;
    // Three turns more than there are samples, so running out of turns cannot explain a short
    // count: turns that find their sample's bytes missing report tagTime -1 and are not counted.
    for (size_t i = 0; i < count + 3; ++i) {
        DemuxTurn turn;
        demuxer.readNext(turn);
        read += turn.tagTime != -1;
    }
    EXPECT_GT(read, 0);
    EXPECT_LT(size_t(read), count) << "the samples past the download wait";
    load(bytes->size());
    readAll();
    EXPECT_EQ(demuxer.cursor(), int32_t(count));
    // The name starts at payload[3], after the string marker and its two length bytes. Reading
    // went on across two stages of the download, and still just one message carries it.
    int32_t metadata = 0;
    for (const Read& m : sink.messages)
        metadata += m.type == 18 && m.payload.size() > 3 && m.payload[3] == 'o' && m.payload[4] == 'n' &&
                    m.payload[5] == 'M';
    EXPECT_EQ(metadata, 1);
}

TEST(Mp4Demuxer, InvalidStructureAndNoSupportedTrack)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Mp4Demuxer::OpenResult expected;
    };
    // A movie box whose 64-bit size no file can have.
    const std::vector<uint8_t> broken = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0,
                                         0, 0, 0, 1, 'm', 'o', 'o', 'v', 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // A movie box with a movie header and no track.
    std::vector<uint8_t> empty = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0,
                                  0, 0, 0, 116, 'm', 'o', 'o', 'v', 0, 0, 0, 108, 'm', 'v', 'h', 'd'};
    // The 16 bytes of the file type box and the 116 of the movie box: 8 of box header plus the 108
    // of a version 0 movie header. The resize fills what the list leaves out with zeros.
    empty.resize(16 + 116, 0);
    // The offset skips the file type box (16), two box headers (8 + 8) and 12 bytes of version,
    // flags and times. Bytes 2 and 3 of the big-endian field there become 0x03e8 = 1000.
    empty[16 + 8 + 8 + 12 + 3] = 0xe8;  // time scale 1000
    empty[16 + 8 + 8 + 12 + 2] = 0x03;
    const Case cases[] = {{"broken", broken, Mp4Demuxer::kStructureInvalid},
                          {"empty", empty, Mp4Demuxer::kNoSupportedTrack}};
    for (const Case& c : cases) {
        PagedMemoryStore store;
        Recorder sink;
        Mp4Demuxer demuxer(store, sink, false);
        store.write(c.bytes.data(), int64_t(c.bytes.size()));
        EXPECT_EQ(demuxer.open(), c.expected) << c.name;
    }
}

} // namespace
} // namespace coreplayer
