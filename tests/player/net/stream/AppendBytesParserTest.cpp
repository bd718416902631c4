// The parser of appended FLV bytes over a listener that records: the same
// messages and seek points whatever the chunks, the seek points of files
// with and without video, the rebase after a seek, the end of a sequence,
// bytes that are no FLV, and a copy that cannot be made.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/AppendBytesParser.h"
#include "player/net/stream/FlvBytes.h"

namespace nstest {
namespace {

using coreplayer::AppendBytesParser;
using coreplayer::MediaMessage;
using vyr::test::FlvBytes;

// Runs AppendBytesParser over FLV bytes built in memory and checks what reaches its listener. The
// listener turns each message into a line of type@time:size/last byte in hex, with "!" added when
// the lowest bit of marks is set, and each seek point into time@offset. So "8@80:0/00!" is an
// empty, marked audio message at 80 ms. The tests compare these lines after feeding whole files,
// single bytes, broken starts and tags that follow a reset.
class ListenerDouble final : public coreplayer::AppendBytesListener {
public:
    void pushAppended(MediaMessage* message) override
    {
        char line[64];
        // An empty message prints 00, because reading its last byte would index before the data.
        std::snprintf(line, sizeof line, "%u@%u:%u/%02x%s", message->type(), message->timestamp(), message->dataSize(),
                      message->dataSize() ? message->data()[message->dataSize() - 1] : 0,
                      message->marks & 1 ? "!" : "");
        messages.push_back(line);
        // The listener owns each message it is handed, so it must release it once the line is
        // made.
        message->release();
    }
    uint32_t appendedStreamId() const override { return 3; }
    void endOfAppendedData() override { ++ends; }
    void seekPoint(uint32_t timestamp, int64_t offset) override
    {
        seekPoints.push_back(std::to_string(timestamp) + "@" + std::to_string(offset));
    }

    std::vector<std::string> messages;
    std::vector<std::string> seekPoints;
    int32_t ends = 0;
};

using Lines = std::vector<std::string>;

// Audio, keyframes at 0 and 1000 with inter frames, and a data tag.
FlvBytes movie()
{
    // After the 13 bytes at the start, a tag takes 11 bytes of header, its body and 4 bytes of
    // size. The data tag fills 13 to 32, so the first keyframe starts at 32; adding 19, 18, 19 and
    // 18 puts the second at 106.
    FlvBytes flv;
    flv.tag(18, 0, {2, 0, 1, 'm'}).video(0, true, 1).audio(0, 2).video(40, false, 3).audio(40, 4).video(1000, true, 5);
    return flv;
}

TEST(AppendBytesParserTest, ByteByByteGivesWhatTheWholeFileGives)
{
    const FlvBytes flv = movie();
    ListenerDouble whole;
    AppendBytesParser wholeParser(whole);
    wholeParser.feed(flv.bytes.data(), flv.bytes.size());

    ListenerDouble bytewise;
    AppendBytesParser bytewiseParser(bytewise);
    for (uint8_t byte : flv.bytes)
        bytewiseParser.feed(&byte, 1);

    EXPECT_EQ(whole.messages, (Lines{"18@0:4/6d", "9@0:4/01", "8@0:3/02", "9@40:4/03", "8@40:3/04", "9@1000:4/05"}));
    EXPECT_EQ(whole.seekPoints, (Lines{"0@32", "1000@106"})) << "keyframes alone, at their tag headers";
    EXPECT_EQ(bytewise.messages, whole.messages);
    EXPECT_EQ(bytewise.seekPoints, whole.seekPoints);
}

TEST(AppendBytesParserTest, AFileWithoutVideoHasASeekPointAtEveryTagUntilItsFirstVideo)
{
    FlvBytes flv;
    // Byte 4 of an FLV header holds the flags, and 4 announces audio without video.
    flv.bytes[4] = 4;
    flv.audio(0).tag(18, 20, {2, 0, 0}).audio(40).video(80, false).video(120, true).audio(160);
    ListenerDouble listener;
    AppendBytesParser parser(listener);
    parser.feed(flv.bytes.data(), flv.bytes.size());
    // The inter frame at 80 already counts as video, so it gets no seek point and neither does the
    // audio at 160. The keyframe at 120 still does.
    EXPECT_EQ(listener.seekPoints, (Lines{"0@13", "20@31", "40@49", "120@86"}));
    EXPECT_EQ(listener.messages.size(), 6u);
}

TEST(AppendBytesParserTest, ASeekResetRebasesTheNextTagOntoTheLastTime)
{
    // Times before the first are played from 0.
    FlvBytes first;
    first.video(2000, true).audio(2040).video(2080, false);
    FlvBytes later;
    later.video(9000, true).audio(9040);
    ListenerDouble listener;
    AppendBytesParser parser(listener);
    parser.feed(first.bytes.data(), first.bytes.size());
    // With false the parser expects tags next, not a file header. It also pushes an empty marked
    // audio message at the last time, 80.
    parser.resetParserState(false);
    // A seek appends tags without the file header.
    const size_t header = 13;
    parser.feed(later.bytes.data() + header, later.bytes.size() - header);
    // The first tag's 2000 becomes 0, so 2040 is 40 and 2080 is 80. After the reset 9000 lands on
    // 80, and 9040 follows at 120.
    EXPECT_EQ(listener.messages,
              (Lines{"9@0:4/00", "8@40:3/00", "9@80:4/00", "8@80:0/00!", "9@80:4/00", "8@120:3/00"}));
    // Seek points keep the time written in the tag, 2000 and 9000, not the rebased one.
    EXPECT_EQ(listener.seekPoints, (Lines{"2000@13", "9000@0"})) << "offsets count from the reset";
    EXPECT_EQ(parser.lastTimestamp(), 120u);
}

TEST(AppendBytesParserTest, EndSequenceEndsAvcAndAudioAndNothingAfterAFailedStart)
{
    FlvBytes flv;
    flv.avc(0, true, 0).avc(0, true, 1, 9).avc(40, false, 1, 8);
    ListenerDouble listener;
    AppendBytesParser parser(listener);
    parser.feed(flv.bytes.data(), flv.bytes.size());
    // Clears the lines of the fed tags, so that only what endSequence pushes is compared.
    listener.messages.clear();
    parser.endSequence();
    EXPECT_EQ(listener.messages, (Lines{"9@40:6/00", "8@40:0/00!"}));
    EXPECT_EQ(listener.ends, 1);

    FlvBytes sorenson;
    sorenson.video(0, true);
    ListenerDouble plain;
    AppendBytesParser plainParser(plain);
    plainParser.feed(sorenson.bytes.data(), sorenson.bytes.size());
    plain.messages.clear();
    plainParser.endSequence();
    EXPECT_EQ(plain.messages, (Lines{"8@0:0/00!"})) << "no AVC end for Sorenson";

    ListenerDouble failed;
    AppendBytesParser failedParser(failed);
    // Nine bytes are a whole FLV header, enough for the parser to judge the wrong third letter.
    const uint8_t notFlv[] = {'F', 'L', 'X', 1, 5, 0, 0, 0, 9};
    failedParser.feed(notFlv, sizeof notFlv);
    EXPECT_TRUE(failedParser.failed());
    failedParser.endSequence();
    EXPECT_TRUE(failed.messages.empty());
    EXPECT_EQ(failed.ends, 0);
}

TEST(AppendBytesParserTest, BytesThatAreNoFlvSilenceTheParserUntilTheNextBegin)
{
    const FlvBytes flv = movie();
    ListenerDouble listener;
    AppendBytesParser parser(listener);
    const uint8_t shortStart[] = {'F', 'L', 'V', 1};
    parser.feed(shortStart, sizeof shortStart);
    EXPECT_FALSE(parser.failed()) << "too few bytes to judge";
    parser.resetParserState(true);
    const uint8_t junk[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    parser.feed(junk, sizeof junk);
    EXPECT_TRUE(parser.failed());
    // Good bytes do not revive a failed parser; only a reset does.
    parser.feed(flv.bytes.data(), flv.bytes.size());
    EXPECT_EQ(listener.messages, (Lines{"8@0:0/00!"})) << "the reset's mark alone";

    parser.resetParserState(true);
    EXPECT_FALSE(parser.failed());
    parser.feed(flv.bytes.data(), flv.bytes.size());
    // Two marks, one for each reset, and the movie's six messages.
    EXPECT_EQ(listener.messages.size(), 8u);
}

// Stands in for the parser's allocator and fails every request.
uint8_t* refuse(size_t) { return nullptr; }

TEST(AppendBytesParserTest, AChunkWhoseRestCannotBeKeptFailsTheParserAndIsDropped)
{
    const FlvBytes flv = movie();
    ListenerDouble listener;
    AppendBytesParser parser(listener, refuse);
    // The header and the first tag whole, then half of the next tag.
    parser.feed(flv.bytes.data(), 32 + 10);
    EXPECT_EQ(listener.messages, (Lines{"18@0:4/6d"}));
    EXPECT_TRUE(parser.failed());
    // These bytes would complete the cut tag, but a failed parser ignores them.
    parser.feed(flv.bytes.data() + 42, flv.bytes.size() - 42);
    EXPECT_EQ(listener.messages.size(), 1u);

    // A seek reset starts again at the next tag.
    parser.resetParserState(false);
    // The allocator still refuses, but this chunk ends on a tag boundary and leaves nothing to
    // keep. The count is the data tag, the reset's mark and the five remaining messages.
    parser.feed(flv.bytes.data() + 32, flv.bytes.size() - 32);
    EXPECT_EQ(listener.messages.size(), 7u);
}

} // namespace
} // namespace nstest
