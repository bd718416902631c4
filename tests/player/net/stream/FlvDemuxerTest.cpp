// The FLV demuxer over a byte source that a download fills: recognition,
// tags read whole or again later, the index and seeks through it or past
// it, configuration replay after a seek and the AVC end of sequence.

#include "player/net/stream/FlvDemuxer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/PagedMemoryStore.h"
#include "player/net/stream/FlvBytes.h"

namespace coreplayer {
namespace {

using vyr::test::FlvBytes;

// Builds FLV files in memory, feeds them to a demuxer through a paged store and checks what comes
// out. Bytes enter through the download's append, the demuxer reads them from the same store, and
// each message it emits lands in the recording sink, while index, cursor and saved read position
// stay on the demuxer and the store. Recognition has to succeed before tags are read, and reading
// fills the index that the seeks use. Tests that need an exact state append only part of the file,
// so offsets into the built bytes matter throughout.
struct ReadMessage {
    uint8_t type;
    uint32_t time;
    std::vector<uint8_t> payload;
};

class RecordingSink final : public DemuxMessageSink {
public:
    void putMessage(MediaMessage* message) override {
        messages.push_back({message->type(), message->timestamp(),
                            std::vector<uint8_t>(message->data(), message->data() + message->dataSize())});
        // The payload is copied out first, because the release gives up the sink's hold on the
        // message and its data may be gone afterwards.
        message->release();
    }
    std::vector<ReadMessage> messages;
};

// A download's store: the bytes arrive in pieces, the appender's way.
class Download {
public:
    // Appends the half-open range from..to of the source. Only the source side is chosen by from:
    // the bytes always land at the store's current end, so consecutive calls must continue where
    // the last one stopped. Seek and write share one lock, so that no reader taking the same lock
    // comes between them.
    void append(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
        store.lock(false);
        int64_t end = 0;
        store.seek(0, StreamByteSource::kFromEnd, end);
        store.write(bytes.data() + from, int64_t(to - from));
        store.unlock(false);
    }
    void appendAll(const std::vector<uint8_t>& bytes) { append(bytes, 0, bytes.size()); }

    PagedMemoryStore store;
};

class FlvDemuxerFixture : public ::testing::Test {
protected:
    FlvDemuxerFixture() : demuxer(download.store, sink) {}

    // Reads every whole tag there is.
    void readAll() {
        // A turn without a tag reports tagTime -1, which ends the loop both at the end of the file
        // and at a tag that is still incomplete. Each pass uses a new turn, so a time from an
        // earlier tag cannot keep the loop going.
        for (;;) {
            DemuxTurn turn;
            demuxer.readNext(turn);
            if (turn.tagTime == -1)
                return;
        }
    }
    void openWith(const FlvBytes& flv) {
        download.appendAll(flv.bytes);
        // A failed ASSERT here returns from this helper only; the calling test carries on and
        // fails at its own checks.
        ASSERT_EQ(demuxer.recognize(), FlvDemuxer::kFlvContainer);
    }
    std::vector<uint32_t> times() const {
        std::vector<uint32_t> out;
        for (const ReadMessage& m : sink.messages)
            out.push_back(m.time);
        return out;
    }

    Download download;
    RecordingSink sink;
    // Declared last because it is constructed on the store and the sink and goes on using them:
    // members are built in declaration order and destroyed in reverse, so both outlive it.
    FlvDemuxer demuxer;
};

TEST_F(FlvDemuxerFixture, RecognisesContainersByTheirFirstBytes)
{
    struct Case {
        std::string bytes;
        FlvDemuxer::Container expected;
    };
    // The explicit lengths keep the zero bytes that a plain C string would stop at. The split
    // literal before "ftypisom" ends the hex escape, since the f would otherwise be read as
    // another hex digit. Eight bytes of an FLV header are still one short of its nine, so the
    // answer stays open.
    const Case cases[] = {
        {std::string("FLV", 3), FlvDemuxer::kNotKnownYet},
        {std::string("FLV\x01\x05\0\0\0", 8), FlvDemuxer::kNotKnownYet},
        {std::string("\0\0\0\x18" "ftypisom", 12), FlvDemuxer::kMp4Container},
        {std::string("\0\0\0\x08" "wide", 8), FlvDemuxer::kMp4Container},
        {std::string("\0\0\0\x08" "moov", 8), FlvDemuxer::kMp4Container},
        {"#EXTM3U\n#EXT-X-VERSION:3\n", FlvDemuxer::kPlaylist},
        {"<html><body>", FlvDemuxer::kUnknownContainer},
    };
    for (const Case& c : cases) {
        PagedMemoryStore store;
        RecordingSink nothing;
        FlvDemuxer reader(store, nothing);
        store.write(c.bytes.data(), int64_t(c.bytes.size()));
        EXPECT_EQ(reader.recognize(), c.expected) << c.bytes;
        EXPECT_EQ(store.savedCursor(), -1) << "only a whole FLV header moves the reader";
    }
}

TEST_F(FlvDemuxerFixture, AnFlvHeaderIsRecognisedOnceWhole)
{
    FlvBytes flv;
    flv.video(0, true);
    // Eleven bytes hold the nine-byte header but only two of the four bytes of the first
    // previous-tag size. Recognition waits for that field too, which is why the cursor later
    // stands at 9 + 4 = 13.
    download.append(flv.bytes, 0, 11);
    EXPECT_EQ(demuxer.recognize(), FlvDemuxer::kNotKnownYet);
    download.append(flv.bytes, 11, flv.bytes.size());
    EXPECT_EQ(demuxer.recognize(), FlvDemuxer::kFlvContainer);
    EXPECT_EQ(download.store.savedCursor(), 13) << "at the first tag";
}

TEST_F(FlvDemuxerFixture, APartialTagIsReadAgainFromItsHeader)
{
    FlvBytes flv;
    flv.video(0, true, 1);
    // The first tag takes 11 + 4 + 4 = 19 bytes after the 13 of the header, so the second starts
    // at 32. Cutting at 32 + 13 leaves its header and two of its four body bytes.
    const int64_t second = flv.end();
    flv.video(40, false, 2).audio(40, 3);
    // The second tag's body has only partly arrived.
    download.append(flv.bytes, 0, size_t(second + 13));
    ASSERT_EQ(demuxer.recognize(), FlvDemuxer::kFlvContainer);
    DemuxTurn first;
    demuxer.readNext(first);
    EXPECT_EQ(first.tagTime, 0);
    EXPECT_TRUE(first.tagIsKeyframe);
    DemuxTurn partial;
    demuxer.readNext(partial);
    EXPECT_EQ(partial.tagTime, -1);
    EXPECT_TRUE(partial.parseError);
    EXPECT_EQ(download.store.savedCursor(), second);
    // So is a tag whose previous-tag size is missing.
    download.append(flv.bytes, size_t(second + 13), size_t(second + 15 + 2));
    // The store now ends at 32 + 17 = 49: header and body are whole, but two of the four bytes of
    // the previous-tag size are missing, and the tag still does not count as read.
    DemuxTurn noTail;
    demuxer.readNext(noTail);
    EXPECT_EQ(noTail.tagTime, -1);
    download.append(flv.bytes, size_t(second + 15 + 2), flv.bytes.size());
    readAll();
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[1].payload, (std::vector<uint8_t>{0x22, 2, 2, 2}));
    EXPECT_EQ(sink.messages[2].type, 8);
    ASSERT_EQ(demuxer.index().size(), 3u);
    EXPECT_EQ(demuxer.index()[1].offset, second);
    EXPECT_EQ(demuxer.index()[1].keyframe, 0);
}

TEST_F(FlvDemuxerFixture, TheEndIsReachedAtTheKnownTotal)
{
    FlvBytes flv;
    flv.audio(0).audio(20);
    // The total is 13 + 18 + 18 = 49 bytes. The turn that reads the tag ending there already
    // reports the end; no further empty turn is needed.
    demuxer.setExpectedTotal(flv.end());
    openWith(flv);
    DemuxTurn turn;
    demuxer.readNext(turn);
    EXPECT_FALSE(turn.endReached);
    demuxer.readNext(turn);
    EXPECT_TRUE(turn.endReached);
}

TEST_F(FlvDemuxerFixture, SeeksThroughTheIndex)
{
    FlvBytes flv;
    // The index positions the cases refer to are 0 (key, 0), 1 (inter, 40), 2 (key, 1000), 3 and 4
    // (audio, 1000), 5 (inter, 1040) and 6 (key, 1080).
    flv.video(0, true).video(40, false).video(1000, true).audio(1000).audio(1000).video(1040, false).video(1080, true);
    openWith(flv);
    readAll();
    ASSERT_EQ(demuxer.index().size(), 7u);
    struct Case {
        int32_t swf;
        int32_t target;
        int32_t cursor;
    };
    const Case cases[] = {
        {9, 0, 0},       // the first tag's time
        {9, 20, 0},      // the key frame before
        {9, 50, 2},      // 50 falls on an inter frame: on to the next key frame
        {9, 1000, 2},    // three tags at 1000: the first of them
        {9, 1079, 6},
        {9, 1080, 6},
        {7, 1000, 6},    // SWF 7 does not go back over equal times: the key frame after the last of them
    };
    for (const Case& c : cases) {
        demuxer.setSwfVersion(c.swf);
        DemuxTurn turn;
        EXPECT_EQ(demuxer.seekStep(c.target, turn), FlvDemuxer::kSeekDone) << c.target;
        EXPECT_EQ(demuxer.cursor(), c.cursor) << c.swf << " " << c.target;
        EXPECT_EQ(download.store.savedCursor(), demuxer.index()[size_t(c.cursor)].offset);
        // The return value is kSeekDone for both versions, but the turn's own flag is set only for
        // the cases with SWF 9, not for SWF 7.
        EXPECT_EQ(turn.seekDone, c.swf > 7);
    }
}

TEST_F(FlvDemuxerFixture, NoKeyframeAfterTheTargetScansForward)
{
    FlvBytes flv;
    flv.video(0, true).video(40, false).video(80, false);
    const int64_t fourth = flv.end();
    flv.video(120, true);
    download.append(flv.bytes, 0, size_t(fourth));
    ASSERT_EQ(demuxer.recognize(), FlvDemuxer::kFlvContainer);
    readAll();
    // These bytes arrive after readAll, so the key frame at 120 is in the store but not yet in the
    // index. The first seek step has to read it, and only the second step can land on it.
    download.append(flv.bytes, size_t(fourth), flv.bytes.size());
    demuxer.setSwfVersion(10);
    DemuxTurn scan;
    EXPECT_EQ(demuxer.seekStep(60, scan), FlvDemuxer::kSeekPending);
    EXPECT_EQ(scan.tagTime, 120) << "one more tag read, as an index entry only";
    EXPECT_TRUE(scan.tagIsKeyframe);
    EXPECT_EQ(demuxer.index().size(), 4u);
    EXPECT_EQ(sink.messages.size(), 3u);
    DemuxTurn hit;
    EXPECT_EQ(demuxer.seekStep(60, hit), FlvDemuxer::kSeekDone);
    EXPECT_EQ(demuxer.cursor(), 3);
}

TEST_F(FlvDemuxerFixture, ASeekBeyondTheDownloadFailsWithTheLastKeyframeTime)
{
    FlvBytes flv;
    flv.video(0, true).video(40, true).video(80, false);
    openWith(flv);
    readAll();
    demuxer.setSwfVersion(8);
    DemuxTurn turn;
    EXPECT_EQ(demuxer.seekStep(5000, turn), FlvDemuxer::kSeekFailed);
    EXPECT_TRUE(turn.seekFailed);
    // The time reported is that of the last key frame, 40, not of the last tag, 80.
    EXPECT_EQ(demuxer.invalidSeekTime(), 40);
    // SWF 7 keeps the seek pending instead.
    demuxer.setSwfVersion(7);
    DemuxTurn older;
    EXPECT_EQ(demuxer.seekStep(5000, older), FlvDemuxer::kSeekPending);
    EXPECT_FALSE(older.seekFailed);
}

TEST_F(FlvDemuxerFixture, AnAvcStreamWithoutItsEndOfSequenceGetsOne)
{
    FlvBytes flv;
    flv.avc(0, true, 0).avc(0, true, 1).avc(40, false, 1).aacHeader(0).avc(80, false, 1);
    demuxer.setExpectedTotal(flv.end());
    openWith(flv);
    readAll();
    EXPECT_TRUE(demuxer.endOfSequencePending());
    const size_t before = sink.messages.size();
    demuxer.setSwfVersion(11);
    demuxer.queueEndOfSequence();
    ASSERT_EQ(sink.messages.size(), before + 1);
    EXPECT_EQ(sink.messages.back().type, 9);
    // The added message comes one millisecond after the last tag: 80 + 1 = 81. Its body is the
    // five-byte AVC prefix with packet type 2 and nothing behind it.
    EXPECT_EQ(sink.messages.back().time, 81u);
    EXPECT_EQ(sink.messages.back().payload, (std::vector<uint8_t>{0x17, 2, 0, 0, 0}));
    EXPECT_FALSE(demuxer.endOfSequencePending());
}

TEST_F(FlvDemuxerFixture, EndOfSequenceOnlyFromSwfEleven)
{
    FlvBytes flv;
    flv.avc(0, true, 0).avc(0, true, 1);
    demuxer.setExpectedTotal(flv.end());
    openWith(flv);
    readAll();
    demuxer.setSwfVersion(10);
    const size_t before = sink.messages.size();
    demuxer.queueEndOfSequence();
    EXPECT_EQ(sink.messages.size(), before);
    // The request is used up even when the version is too old for a message to be queued.
    EXPECT_FALSE(demuxer.endOfSequencePending());
}

TEST_F(FlvDemuxerFixture, AStreamThatSendsItsEndOfSequenceGetsNoOther)
{
    FlvBytes flv;
    flv.avc(0, true, 0).avc(0, true, 1).avc(40, true, 2);
    demuxer.setExpectedTotal(flv.end());
    openWith(flv);
    readAll();
    EXPECT_FALSE(demuxer.endOfSequencePending());
}

TEST_F(FlvDemuxerFixture, TheConfigurationIsReplayedAtTheFirstKeyframeAfterASeek)
{
    FlvBytes flv;
    // The fill bytes tell the messages apart later: 1 marks the first AVC and AAC configurations,
    // 2 the later AVC one, 7 and 8 the pictures the two seeks land on.
    flv.avc(0, true, 0, 1).aacHeader(0, 1).avc(0, true, 1).avc(40, false, 1).avc(80, true, 1, 7);
    // A later configuration, after which seeks replay it instead.
    flv.avc(120, true, 0, 2).avc(120, true, 1).avc(160, true, 1, 8);
    openWith(flv);
    readAll();
    sink.messages.clear();
    demuxer.setSwfVersion(10);
    DemuxTurn seek;
    ASSERT_EQ(demuxer.seekStep(80, seek), FlvDemuxer::kSeekDone);
    DemuxTurn turn;
    // One read emits three messages here: AVC configuration, AAC configuration, then the picture.
    // The replayed ones carry the picture's time, 80, instead of their original 0, so time does
    // not jump back for the receiver.
    demuxer.readNext(turn);
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[0].payload, (std::vector<uint8_t>{0x17, 0, 0, 0, 0, 1}));
    EXPECT_EQ(sink.messages[1].payload, (std::vector<uint8_t>{0xaf, 0, 1}));
    EXPECT_EQ(times(), (std::vector<uint32_t>{80, 80, 80}));
    EXPECT_EQ(sink.messages[2].payload.back(), 7);
    // Only the first keyframe after the seek.
    demuxer.readNext(turn);
    // The next tag is the configuration at 120, which adds just itself: 3 + 1 = 4. A second replay
    // would have made the count larger.
    EXPECT_EQ(sink.messages.size(), 4u);
    sink.messages.clear();
    ASSERT_EQ(demuxer.seekStep(160, seek), FlvDemuxer::kSeekDone);
    demuxer.readNext(turn);
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[0].payload.back(), 2) << "the configuration in force at 160";
}

} // namespace
} // namespace coreplayer
