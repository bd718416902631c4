// Movies that ffmpeg makes from its test sources, read by the movie reader
// and by libavformat's demuxer: every track's samples (offset, size, time in
// milliseconds, key flag) equal the demuxer's packets of its stream, and the
// configurations handed out hold the stream's extradata.

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/media/mp4/ScriptDataWriter.h"
#include "tests/player/media/mp4/Amf0Judge.h"
#include "tests/player/media/mp4/Mp4Movies.h"

namespace coreplayer {
namespace {

// One sample reduced to what both sides can report. The defaulted comparison covers all four
// fields, so a single EXPECT_EQ on two vectors checks the count, the order and the values
// together.
struct Packet {
    int64_t offset;
    int64_t size;
    int64_t milliseconds;
    bool key;
    bool operator==(const Packet&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Packet; without it a mismatch prints raw bytes.
void PrintTo(const Packet& p, std::ostream* out)
{
    *out << "{at " << p.offset << ", " << p.size << " bytes, " << p.milliseconds << " ms" << (p.key ? ", key" : "")
         << "}";
}

// The place in Judged::streams is the stream's index in the file, which the test also uses as the
// reader's track number.
struct JudgedStream {
    std::vector<Packet> packets;
    std::vector<uint8_t> extradata;
    bool discarded = false;
};

// Stays empty when the file can't be opened; an empty title means the container has none, and the
// title check is then skipped.
struct Judged {
    std::vector<JudgedStream> streams;
    std::string title;
};

// The demuxer's packets by stream, with the file's own times: edit lists
// shift what a player shows, not where the samples lie.
Judged demux(const std::string& path)
{
    Judged judged;
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "ignore_editlist", "1", 0);
    const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it didn't consume in the dictionary, so it is freed
    // before the result is looked at, on success and on failure alike.
    av_dict_free(&options);
    // A failed open has already freed the context, so nothing is left to close here.
    if (opened < 0)
        return judged;
    avformat_find_stream_info(format, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        JudgedStream judgedStream;
        // av_read_frame gives no packets for a stream marked this way. The mark is kept so that
        // the test doesn't compare the reader's samples with an empty list.
        judgedStream.discarded = stream->discard == AVDISCARD_ALL;
        const AVCodecParameters* codec = stream->codecpar;
        judgedStream.extradata.assign(codec->extradata, codec->extradata + codec->extradata_size);
        judged.streams.push_back(judgedStream);
    }
    if (const AVDictionaryEntry* title = av_dict_get(format->metadata, "title", nullptr, 0))
        judged.title = title->value;
    // Probing for stream information may have read ahead; the seek puts the demuxer back at the
    // start, so that the loop below sees the packets from the first one on.
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        const AVRational base = format->streams[packet->stream_index]->time_base;
        // The decode time, not the presentation time, because the reader's timestamps run in
        // decoding order. With a time base of 1/12800, a dts of 512 gives 0.04 s, so 40 ms.
        const int64_t milliseconds = std::lrint(double(packet->dts) * base.num / base.den * 1000.0);
        judged.streams[size_t(packet->stream_index)].packets.push_back(
            {packet->pos, packet->size, milliseconds, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        // The same packet object is filled again on the next turn; its reference to the payload
        // must be dropped first or each payload leaks.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return judged;
}

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mp4JudgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vyr-mp4-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // ffmpeg is started. The two lines are looked for again, word for word, at the end of the
        // test.
        std::ofstream(folder + "/subtitles.srt") << "1\n00:00:00,200 --> 00:00:00,900\nFirst line\n\n"
                                                    "2\n00:00:01,000 --> 00:00:01,600\nSecond line\n";
        // Times are in thousandths of a second, so the two chapters cover the clip's two seconds.
        // The title above the first [CHAPTER] belongs to the whole file and is the one demux()
        // returns.
        std::ofstream(folder + "/chapters.txt") << ";FFMETADATA1\ntitle=Judged clip\n"
                                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n";
    }

    // Runs after a fatal assertion too, so a test that stops early still removes its folder.
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // ffmpeg's inputs and outputs for one clip of two seconds; false when it fails.
    std::string make(const std::string& name, const std::string& arguments)
    {
        const std::string path = folder + "/" + name + ".mp4";
        // The limit of two seconds stands after the inputs and before the output path, which makes
        // it an output option: it ends the generated sources, which have no end of their own.
        const std::string command = std::string(FFMPEG_PROGRAM) + " -v error -nostdin -y " + arguments + " -t 2 '" +
                                    path + "'";
        // Gives the path on exit status 0 and an empty string otherwise, which the test's
        // assertion on path.empty() catches.
        return std::system(command.c_str()) == 0 ? path : "";
    }

    std::string folder;
};

// These pieces are joined as plain text, so each keeps its trailing space.
constexpr const char* kVideo = "-f lavfi -i testsrc=size=96x64:rate=25 ";
constexpr const char* kAudio = "-f lavfi -i sine=frequency=440:sample_rate=44100 ";
// A key frame at least every 12 frames: the 50 frames of a clip at 25 frames a second then hold
// several, and the key flags of later samples are tested as well as the first.
constexpr const char* kH264 = "-c:v libx264 -preset veryfast -g 12 -pix_fmt yuv420p ";

TEST_F(Mp4JudgeTest, EveryTracksSamplesAreTheDemuxersPackets)
{
    const struct {
        const char* name;
        std::string arguments;
    } clips[] = {
        {"moov-last", std::string(kVideo) + kAudio + kH264 + "-c:a aac"},
        {"moov-first", std::string(kVideo) + kAudio + kH264 + "-c:a aac -movflags +faststart"},
        {"two-video", std::string(kVideo) + "-f lavfi -i testsrc2=size=64x48:rate=30 -map 0:v -map 1:v " + kH264},
        {"timed-text", std::string(kVideo) + "-i SUBTITLES " + kH264 + "-c:s mov_text -movflags +faststart"},
        {"chapters-and-tags", std::string(kVideo) + kAudio + "-i CHAPTERS -map 0:v -map 1:a -map_metadata 2 "
                                                             "-map_chapters 2 " + kH264 + "-c:a aac"},
    };
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip.name);
        std::string arguments = clip.arguments;
        // Puts the quoted path of the fixture's file in place of the mark, once per mark; a clip
        // without the mark is left as it is.
        for (const auto& [mark, file] : {std::pair{"SUBTITLES", "subtitles.srt"}, std::pair{"CHAPTERS", "chapters.txt"}}) {
            const size_t at = arguments.find(mark);
            if (at != std::string::npos)
                arguments.replace(at, std::string(mark).size(), "'" + folder + "/" + file + "'");
        }
        const std::string path = make(clip.name, arguments);
        ASSERT_FALSE(path.empty());
        const Judged judged = demux(path);
        const std::vector<uint8_t> bytes = fileBytes(path);

        Mp4MovieReader reader;
        const ReadMovie read = readMovie(reader, bytes);
        ASSERT_EQ(read.status, Mp4MovieReader::Status::kDone);
        // Fatal, because the loop below indexes judged.streams with the reader's track numbers.
        ASSERT_EQ(reader.tracks().size(), judged.streams.size());

        std::vector<std::vector<Packet>> samples(reader.tracks().size());
        int64_t last = 0;
        for (const Mp4SampleRecord& s : read.samples) {
            // The end of a sequence comes after every sample, at its track's end.
            if (s.kind == Mp4SampleKind::kAvcEndOfSequence)
                continue;
            EXPECT_GE(s.timestamp, last) << "in decoding order";
            last = s.timestamp;
            const JudgedStream& stream = judged.streams[size_t(s.track)];
            if (s.kind == Mp4SampleKind::kAvcConfiguration || s.kind == Mp4SampleKind::kAacConfiguration) {
                // A configuration record points into the file like a sample does, so its bytes are
                // cut from there and must equal the extradata exactly. It isn't added to the
                // samples, since the demuxer has no packet for it.
                const std::vector<uint8_t> configuration(bytes.begin() + s.offset, bytes.begin() + s.offset + s.size);
                EXPECT_EQ(configuration, stream.extradata) << "track " << s.track;
                continue;
            }
            // The flag's value differs between kinds of track, so any value but 0 counts as a key
            // frame.
            samples[size_t(s.track)].push_back({s.offset, s.size, s.timestamp, s.flags != 0});
        }
        for (size_t t = 0; t < samples.size(); ++t) {
            const JudgedStream& stream = judged.streams[t];
            if (stream.discarded)
                continue;
            std::vector<Packet> expected = stream.packets;
            // Without a sync-sample table every packet is a key frame to the
            // demuxer; the reader marks only an AVC track's first.
            if (!reader.tracks()[t].hasSyncTable) {
                for (size_t i = 0; i < expected.size(); ++i)
                    expected[i].key = reader.tracks()[t].video && i == 0;
            }
            // Two empty lists would compare equal, so an empty one is a failure of its own.
            EXPECT_FALSE(expected.empty()) << "track " << t;
            EXPECT_EQ(samples[t], expected) << "track " << t;
        }
        for (size_t t = 0; t < reader.tracks().size(); ++t) {
            const Mp4Track& track = reader.tracks()[t];
            if (!track.timedText)
                continue;
            // ffmpeg's timed-text entries name their font in a font table,
            // and its samples carry the subtitles' lines.
            ASSERT_FALSE(track.descriptions.empty());
            EXPECT_FALSE(track.descriptions[0].fonts.empty());
            // The bodies one after the other, judged in one run.
            std::vector<uint8_t> bodies;
            ScriptDataWriter writer(reader, false);
            for (const Packet& sample : samples[t]) {
                // The sample's offset and size were recorded from the reader, so the writer gets
                // the very bytes of the file.
                const std::vector<uint8_t> body =
                    writer.buildTextData(int32_t(t), bytes.data() + sample.offset, sample.size);
                bodies.insert(bodies.end(), body.begin(), body.end());
            }
            const std::string texts = amf0Judged(bodies);
            const std::string id = "trackid=n" + std::to_string(t);
            // The number after s is the text's length: 10 for "First line", 11 for "Second line".
            // The texts are searched for and not compared whole, so bodies of other samples may
            // stand around them.
            EXPECT_NE(texts.find("a#0[0;" + id + ",text=s10:First line]"), std::string::npos) << texts;
            EXPECT_NE(texts.find("a#0[0;" + id + ",text=s11:Second line]"), std::string::npos) << texts;
        }
        if (!judged.title.empty()) {
            bool found = false;
            // The reader can hold several tags; one of them must match in both code and text.
            for (const Mp4Tag& tag : reader.tags())
                found |= tag.code == 0xA96E616D && tag.text == judged.title;
            EXPECT_TRUE(found) << "the title tag " << judged.title;
        }
    }
}

} // namespace
} // namespace coreplayer
