/*
 * Checks the RTMP chunk writer and reader byte by byte, without sockets or threads. The writer
 * pulls messages from test sources and puts chunks into one in-memory pipe; the reader takes
 * hand-built chunks from another and reports control events to a sink. The two are not joined:
 * where a round trip matters, the written bytes go to a fresh reader behind a server handshake.
 * Both sides need their handshake done before chunks flow, so most tests begin by passing it. Time
 * comes from a clock that the tests set by hand.
 */
#include <gtest/gtest.h>

#include "ChunkDoubles.h"

namespace {

using namespace rtmptest;

// Byte i is seed + 13 * i modulo 256, so payloadOf(3) is 1, 14, 27. As 13 is odd the pattern
// repeats only after 256 bytes, and a payload put together with a 128-byte chunk lost, doubled or
// swapped does not compare equal.
std::vector<uint8_t> payloadOf(size_t size, uint8_t seed = 1)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 13);
    return bytes;
}

// Holds one writer that fills out and one reader that drains in. A test that needs a second reader
// or another pipe makes its own.
class RtmpChunkStreamTest : public ::testing::Test {
protected:
    RtmpChunkStreamTest() : writer(clock), reader(clock)
    {
        writer.setWriteFunction(BytePipe::write, &out);
        reader.setReadFunction(BytePipe::read, &in);
        reader.setSink(&events);
    }

    // A reader that has passed the server's handshake.
    void feedHandshake()
    {
        // The handshake yields no message, hence the null. The pipe is then emptied and its read
        // position set back together; with the old position kept, the chunks fed next would be
        // skipped.
        in.bytes = serverHandshake();
        bool more = false;
        EXPECT_EQ(reader.readPump(more), nullptr);
        in.bytes.clear();
        in.readPosition = 0;
    }
    void feed(const std::vector<uint8_t>& bytes)
    {
        // Appends, so several chunks can be queued before the reader is pumped.
        in.bytes.insert(in.bytes.end(), bytes.begin(), bytes.end());
    }
    // The writer's chunk bytes read back by a fresh reader.
    std::vector<ReadMessage> readBack(const std::vector<uint8_t>& chunks)
    {
        // A new reader has no stored headers, so chunks must start with a format 0 header on their
        // stream. It also expects a server handshake first, which is why one is put in front.
        RtmpChunkReader back(clock);
        BytePipe pipe;
        pipe.bytes = join({serverHandshake(), chunks});
        back.setReadFunction(BytePipe::read, &pipe);
        auto read = readAll(back);
        EXPECT_FALSE(back.hasError());
        return read;
    }

    // The clock and the pipes come before the writer and the reader that refer to them: members
    // are built in this order and destroyed in reverse.
    TestClock clock;
    BytePipe out;
    BytePipe in;
    RecordingSink events;
    RtmpChunkWriter writer;
    RtmpChunkReader reader;
};

TEST_F(RtmpChunkStreamTest, BasicHeadersOfTheIdBoundariesAreWrittenAndReadBack)
{
    passHandshake(writer, out);
    std::vector<std::unique_ptr<TestSource>> sources;
    std::map<int32_t, TestSource*> byId;
    // Ids are handed out in order of registration, starting at 3 because 2 carries the protocol's
    // control messages. To reach id 320, all the streams before it have to be registered and kept
    // alive.
    for (int32_t id = 3; id <= 320; ++id) {
        sources.push_back(std::make_unique<TestSource>());
        ChunkStream* stream = sources.back()->stream();
        writer.registerStream(stream, 1, 0);
        ASSERT_EQ(stream->id, id);
        byId[id] = sources.back().get();
    }
    // Ids up to 63 fit in the first byte. From 64 to 319 a 0 byte is followed by id - 64, so 319
    // gives 0xFF. From 320 a 1 byte is followed by id - 64 in two bytes, low byte first: 320 - 64
    // = 256 gives 0x00, 0x01.
    struct Case {
        int32_t id;
        std::vector<uint8_t> header;
    } cases[] = {{63, {0x3F}}, {64, {0x00, 0x00}}, {319, {0x00, 0xFF}}, {320, {0x01, 0x00, 0x01}}};
    for (const Case& c : cases) {
        out.bytes.clear();
        byId[c.id]->messages.push_back(makeMessage(20, payloadOf(200), 5, 1));
        pumpAll(writer);
        ASSERT_GE(out.bytes.size(), c.header.size());
        EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + int(c.header.size())), c.header) << c.id;
        // The continuation chunk carries the same id in format 3.
        std::vector<uint8_t> continuation = c.header;
        continuation[0] |= 0xC0;
        // The 200 bytes split into 128 and 72. The first chunk is the basic header, 11 bytes of
        // message header and 128 of payload, so for id 63 the second starts at 1 + 11 + 128 = 140.
        const size_t second = c.header.size() + 11 + 128;
        EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + int(second), out.bytes.begin() + int(second + c.header.size())), continuation);
        auto read = readBack(out.bytes);
        ASSERT_EQ(read.size(), 1u) << c.id;
        EXPECT_EQ(read[0].payload, payloadOf(200));
    }
}

TEST_F(RtmpChunkStreamTest, TheLongestMessageIsAcceptedAndOneByteMoreIsAProtocolError)
{
    feedHandshake();
    // With the chunk size raised to 0xA00000 (10 MiB) the longest message fits in a single chunk.
    feed(chunk(0, 2, 0, 4, kRtmpSetChunkSize, 0, bigEndian(0xA00000)));
    const std::vector<uint8_t> payload = payloadOf(0xA00000);
    feed(chunk(0, 3, 0, 0xA00000, 9, 1, payload));
    auto read = readAll(reader);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].payload.size(), 0xA00000u);
    EXPECT_FALSE(reader.hasError());

    // No payload follows: the declared length in the header is enough to fail the reader.
    feed(chunk(0, 4, 0, 0xA00001, 9, 1, {}));
    EXPECT_TRUE(readAll(reader).empty());
    EXPECT_TRUE(reader.hasError());
}

TEST_F(RtmpChunkStreamTest, TimestampsFromTheExtendedMarkOnNeedTheExtendedFieldInEveryChunk)
{
    passHandshake(writer, out);
    TestSource source;
    ChunkStream* stream = source.stream();
    writer.registerStream(stream, 1, 0);
    // 0xFFFFFE is the last time that fits in the three-byte field, so no extended field follows
    // and the chunk is 1 + 11 + 10 = 22 bytes.
    source.messages.push_back(makeMessage(9, payloadOf(10), 0xFFFFFE, 1));
    pumpAll(writer);
    EXPECT_EQ(out.bytes.size(), 1u + 11 + 10);
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 1, out.bytes.begin() + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFE}));

    // A new stream, so that the next message is written with format 0 too.
    TestSource other;
    writer.registerStream(other.stream(), 1, 0);
    out.bytes.clear();
    other.messages.push_back(makeMessage(9, payloadOf(300), 0xFFFFFF, 1));
    pumpAll(writer);
    const std::vector<uint8_t> mark = {0x00, 0xFF, 0xFF, 0xFF};
    // 300 bytes split into 128, 128 and 44, and the four extended bytes are repeated in the format
    // 3 chunks. The chunks start at 0, 144 and 277, which puts the extended fields at 12, 145 and
    // 278.
    ASSERT_EQ(out.bytes.size(), (1 + 11 + 4 + 128) + (1 + 4 + 128) + (1 + 4 + 44));
    EXPECT_EQ(out.bytes[0] >> 6, 0);
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 12, out.bytes.begin() + 16), mark);
    EXPECT_EQ(out.bytes[144] >> 6, 3);
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 145, out.bytes.begin() + 149), mark);
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 278, out.bytes.begin() + 282), mark);
    auto read = readBack(out.bytes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].timestamp, 0xFFFFFFu);
    EXPECT_EQ(read[0].payload, payloadOf(300));
}

TEST_F(RtmpChunkStreamTest, HeaderFormatsFollowWhatTheStreamLastStored)
{
    passHandshake(writer, out);
    TestSource source;
    writer.registerStream(source.stream(), 1, 0);
    // Format 0 carries the absolute time and all the fields, 1 drops the stream id, 2 keeps just
    // the time delta and 3 repeats what is stored. The steps build on one another: 300 to 350 is a
    // delta of 50 where 100 was stored, so format 2; 400 repeats the 50, so format 3; 450 has that
    // delta but a new length, so format 1.
    struct Step {
        uint32_t timestamp;
        uint32_t length;
        int32_t format;
    } steps[] = {
        {100, 10, 0}, // the stream's last timestamp is 0
        {200, 10, 3}, // after format 0 the stored value is the absolute time 100
        {300, 10, 3}, {350, 10, 2}, // a new delta
        {400, 10, 3}, {450, 20, 1}, // a new length
        {0, 20, 0},   // a negative delta
        {10, 20, 0},  // after a message at time 0
    };
    std::vector<ReadMessage> expected;
    std::vector<uint8_t> all;
    for (const Step& step : steps) {
        out.bytes.clear();
        source.messages.push_back(makeMessage(9, payloadOf(step.length), step.timestamp, 1));
        pumpAll(writer);
        ASSERT_FALSE(out.bytes.empty());
        EXPECT_EQ(out.bytes[0] >> 6, step.format) << step.timestamp;
        // The chunks are gathered over all the steps, since a format 1, 2 or 3 header can be
        // decoded only after those before it.
        all.insert(all.end(), out.bytes.begin(), out.bytes.end());
        expected.push_back({9, step.timestamp, 1, payloadOf(step.length)});
    }
    EXPECT_EQ(readBack(all), expected);
}

TEST_F(RtmpChunkStreamTest, ServerVersionsAboveThreeStopTheReaderAndTwoSkipsS1)
{
    for (uint8_t version : {6, 9}) {
        RtmpChunkReader fresh(clock);
        BytePipe pipe;
        pipe.bytes = serverHandshake(version);
        fresh.setReadFunction(BytePipe::read, &pipe);
        bool more = false;
        EXPECT_EQ(fresh.readPump(more), nullptr);
        EXPECT_TRUE(fresh.hasError()) << int(version);
        // The reader stops at the version byte and leaves the rest of the handshake unread.
        EXPECT_EQ(pipe.readPosition, 1u);
    }
    in.bytes = {2};
    bool more = false;
    reader.readPump(more);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(events.kinds, (std::vector<int32_t>{kReaderVersion, kReaderOldVersion}));
    EXPECT_FALSE(reader.acknowledgementsEnabled());
    // What follows is read as chunks, not as S1.
    feed(chunk(0, 3, 0, 1, 20, 0, {7}));
    auto read = readAll(reader);
    ASSERT_EQ(read.size(), 1u);
    // The writer answers false both to the old-version event and to a version of 2, and true to
    // version 3.
    EXPECT_FALSE(writer.onReaderEvent(RtmpReaderEvent{kReaderOldVersion}));
    RtmpReaderEvent version;
    version.kind = kReaderVersion;
    version.value = 2;
    EXPECT_FALSE(writer.onReaderEvent(version));
    version.value = 3;
    EXPECT_TRUE(writer.onReaderEvent(version));
}

TEST_F(RtmpChunkStreamTest, C1CarriesTheClockAndItsFillerAndC2EchoesS1WithTheElapsedTime)
{
    clock.now = 0x01020384;
    bool progress = false;
    writer.writePump(progress);
    EXPECT_TRUE(progress);
    EXPECT_TRUE(writer.handshakeWritten());
    ASSERT_EQ(out.bytes.size(), 1u + 1536);
    EXPECT_EQ(out.bytes[0], 3);
    const uint8_t* c1 = out.bytes.data() + 1;
    EXPECT_EQ(readBigEndian32(c1), 0x01020384u);
    EXPECT_EQ(readBigEndian32(c1 + 4), 0u);
    // The filler starts from the clock's low byte, and each value is the one before times 117 plus
    // 1, modulo 256. 0x84 is 132, and 132 * 117 + 1 = 15445 leaves 85, the byte expected at offset
    // 8. The loop looks at the even offsets.
    uint8_t filler = uint8_t(0x84 * 117 + 1);
    for (int offset = 8; offset <= 1534; offset += 2) {
        ASSERT_EQ(c1[offset], filler) << offset;
        filler = uint8_t(filler * 117 + 1);
    }
    // No C2 before S1.
    out.bytes.clear();
    writer.writePump(progress);
    EXPECT_FALSE(progress);

    RecordingSink sink;
    // The reader has one sink, so this one passes events on to both: the writer needs them to
    // learn of S1 and build C2, and the record lets the test check their order.
    struct Forward : RtmpReaderSink {
        RtmpChunkWriter* writer;
        RecordingSink* record;
        void onReaderEvent(const RtmpReaderEvent& event) override
        {
            record->onReaderEvent(event);
            writer->onReaderEvent(event);
        }
    } forward;
    forward.writer = &writer;
    forward.record = &sink;
    reader.setSink(&forward);
    const std::vector<uint8_t> server = serverHandshake();
    // The version byte is read at 1000 and the rest at 1007. The difference, 7, is what C2 must
    // carry in its second four bytes.
    clock.now = 1000;
    feed({server[0]});
    bool more = false;
    reader.readPump(more);
    clock.now = 1007;
    feed(std::vector<uint8_t>(server.begin() + 1, server.end()));
    reader.readPump(more);
    EXPECT_EQ(sink.kinds, (std::vector<int32_t>{kReaderVersion, kReaderS1Complete, kReaderS2Complete}));
    writer.writePump(progress);
    ASSERT_EQ(out.bytes.size(), 1536u);
    // S1 is the 1536 bytes after the version byte. C2 repeats it except for bytes 4 to 7, which
    // hold the elapsed time, big-endian.
    std::vector<uint8_t> expected(server.begin() + 1, server.begin() + 1537);
    expected[4] = 0;
    expected[5] = 0;
    expected[6] = 0;
    expected[7] = 7;
    EXPECT_EQ(out.bytes, expected);
    EXPECT_EQ(writer.handshakeState(), 3);
}

TEST_F(RtmpChunkStreamTest, AGrownChunkSizeAppliesOnlyAfterItsAnnouncement)
{
    passHandshake(writer, out);
    TestSource source;
    writer.registerStream(source.stream(), 1, 0);
    source.messages.push_back(makeMessage(8, payloadOf(2000), 10, 1));
    pumpAll(writer);
    EXPECT_EQ(writer.chunkSize(), 1024);
    // 128 bytes, the announcement on chunk stream 2, then 1024 and 848.
    ASSERT_EQ(out.bytes.size(), (12u + 128) + (12 + 4) + (1 + 1024) + (1 + 848));
    EXPECT_EQ(out.bytes[140], 0x02);
    EXPECT_EQ(out.bytes[147], kRtmpSetChunkSize);
    EXPECT_EQ(readBigEndian32(out.bytes.data() + 152), 1024u);
    auto read = readBack(out.bytes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].payload, payloadOf(2000));
}

TEST_F(RtmpChunkStreamTest, ClosingAStreamMidMessageAbortsItAndAnIdleOneQuietly)
{
    passHandshake(writer, out);
    TestSource idle;
    ChunkStream* idleStream = idle.stream();
    writer.registerStream(idleStream, 1, 0);
    writer.markClosed(idleStream);
    // Nothing of a message had been sent on this stream, so the peer has nothing to drop and no
    // abort is written.
    EXPECT_EQ(pumpAll(writer), 0);
    EXPECT_TRUE(out.bytes.empty());

    TestSource busy;
    ChunkStream* stream = busy.stream();
    writer.registerStream(stream, 1, 0);
    const int32_t id = stream->id;
    busy.messages.push_back(makeMessage(9, payloadOf(300), 10, 1));
    bool progress = false;
    // One pump writes one chunk, which leaves the 300-byte message with 172 bytes to go when its
    // stream is closed.
    writer.writePump(progress);
    ASSERT_EQ(out.bytes.size(), 12u + 128);
    writer.markClosed(stream);
    pumpAll(writer);
    // The abort names the chunk stream in four big-endian bytes. Comparing up to the end of the
    // output also shows that the rest of the message is not sent.
    const std::vector<uint8_t> abort = join({chunk(0, 2, 0, 4, kRtmpAbortMessage, 0, bigEndian(uint32_t(id)))});
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 140, out.bytes.end()), abort);
}

TEST_F(RtmpChunkStreamTest, WithoutAcknowledgementsTheWriterStopsPastElevenWindows)
{
    passHandshake(writer, out);
    TestSource source;
    // Makes a new message at each call, so it is the window that stops the writer and not a lack
    // of data.
    source.endless = [] { return makeMessage(9, std::vector<uint8_t>(100000, 1), 10, 1); };
    writer.registerStream(source.stream(), 1, 0);
    const uint32_t start = writer.bytesWritten();
    pumpAll(writer);
    const uint32_t written = writer.bytesWritten();
    // Eleven windows of 250,000 bytes are 2,750,000. The writer may pass that by the chunk that
    // crosses it, at most 12 + 128 bytes here.
    EXPECT_GT(written, 2750000u);
    EXPECT_LE(written, 2750000u + 12 + 128);
    EXPECT_GT(written - start, 2700000u);
    bool progress = true;
    writer.writePump(progress);
    EXPECT_FALSE(progress);

    // An acknowledgement waiting to go keeps the gate open until it went.
    RtmpReaderEvent ack;
    ack.kind = kReaderSendAcknowledgement;
    ack.message = makeMessage(0, bigEndian(5000));
    ASSERT_TRUE(writer.onReaderEvent(ack));
    EXPECT_TRUE(writer.acknowledgementPending());
    out.bytes.clear();
    pumpAll(writer, 3);
    EXPECT_FALSE(writer.acknowledgementPending());
    ASSERT_GE(out.bytes.size(), 16u);
    // The event's message came in with type 0, so it is the writer that puts the acknowledgement
    // type on the wire.
    EXPECT_EQ(out.bytes[7], kRtmpAcknowledgement);
    writer.writePump(progress);
    EXPECT_FALSE(progress);

    // The peer's acknowledgement of everything opens the window again.
    writer.onAcknowledgement(writer.bytesWritten());
    writer.writePump(progress);
    EXPECT_TRUE(progress);
}

TEST_F(RtmpChunkStreamTest, TheReaderAcknowledgesPastHalfItsWindow)
{
    feedHandshake();
    feed(chunk(0, 2, 0, 4, kRtmpSetChunkSize, 0, bigEndian(4096)));
    // The 16 bytes are the Set Chunk Size message just fed, 12 of header and 4 of payload, which
    // the reader has not read yet.
    const uint32_t handshake = reader.bytesReceived() + 16;
    // 121,440 bytes in 1000-byte messages (with their 12 header bytes each).
    for (int i = 0; i < 120; ++i)
        feed(chunk(0, 3, 0, 1000, 9, 1, payloadOf(1000)));
    readAll(reader);
    reader.maybeAcknowledge(1);
    EXPECT_TRUE(events.acknowledged.empty());
    // 120 messages of 1012 bytes were not enough for an acknowledgement. Five more bring the media
    // to 126,500 bytes and pass the mark.
    for (int i = 0; i < 5; ++i)
        feed(chunk(0, 3, 0, 1000, 9, 1, payloadOf(1000)));
    readAll(reader);
    reader.maybeAcknowledge(1);
    ASSERT_EQ(events.acknowledged.size(), 1u);
    EXPECT_EQ(events.acknowledged[0], handshake + 125 * 1012u);

    // A smaller window acknowledges at once when it is passed already.
    feed(chunk(0, 3, 0, 3000, 9, 1, payloadOf(3000)));
    feed(chunk(0, 2, 0, 4, kRtmpWindowAckSize, 0, bigEndian(4000)));
    readAll(reader);
    EXPECT_EQ(reader.window(), 4000u);
    ASSERT_EQ(events.acknowledged.size(), 2u);
    EXPECT_EQ(events.acknowledged[1], reader.bytesReceived());
}

TEST_F(RtmpChunkStreamTest, PeerBandwidthHardSoftAndDynamic)
{
    std::vector<uint32_t> announced;
    // Takes the waiting messages whole, without cutting them into chunks, so no handshake is
    // needed. Each one must be a window size announcement, and the test releases it.
    auto drain = [&] {
        void* context = nullptr;
        while (MediaMessage* message = writer.takeWholeMessage(context)) {
            EXPECT_EQ(message->type(), kRtmpWindowAckSize);
            announced.push_back(readBigEndian32(message->data()));
            message->release();
        }
    };
    // The rows run in order on one writer, and each starts from the window and limit type left by
    // those before it. Soft 100 against 500000 takes the smaller, 100, and is then raised to 1000;
    // the dynamic 5000 after it changes nothing because the last limit was soft.
    struct Case {
        uint32_t value;
        uint8_t type;
        uint32_t window;
        bool announces;
    } cases[] = {
        {0, 0, 250000, false},        // below 1: ignored
        {500000, 0, 500000, true},    // hard
        {2000000, 1, 500000, false},  // soft keeps the smaller
        {100, 1, 1000, true},         // soft, raised to the floor of 1000
        {5000, 2, 1000, false},       // dynamic after a soft limit: ignored
        {3000, 0, 3000, true},        // hard
        {7000, 2, 7000, true},        // dynamic after a hard limit
        {7000, 2, 7000, false},       // unchanged
    };
    for (const Case& c : cases) {
        const uint32_t limit = writer.sendLimit();
        announced.clear();
        writer.onSetPeerBandwidth(c.value, c.type);
        drain();
        EXPECT_EQ(writer.peerBandwidth(), c.window) << c.value;
        EXPECT_EQ(announced.size(), c.announces ? 1u : 0u) << c.value;
        if (c.announces) {
            EXPECT_EQ(announced[0], c.window);
            // An announcement also moves the send limit up by the new window, so the row with 3000
            // allows 3000 bytes more than before it.
            EXPECT_EQ(writer.sendLimit(), limit + c.window);
        }
    }
}

TEST_F(RtmpChunkStreamTest, WeightsShareThePicksOverEveryHundred)
{
    TestSource heavy;
    TestSource light;
    heavy.endless = [] { return makeMessage(9, {1}, 10, 1); };
    light.endless = [] { return makeMessage(9, {2}, 10, 1); };
    writer.registerStream(heavy.stream(), 100, 0);
    writer.registerStream(light.stream(), 1, 0);
    std::vector<int> picks;
    for (int i = 0; i < 1000; ++i) {
        void* context = nullptr;
        MessagePtr message(writer.takeWholeMessage(context));
        ASSERT_TRUE(message);
        picks.push_back(context == &light ? 1 : 0);
    }
    // Slides over each run of 100 picks in a row. By weight the light stream is due 100 / 101 of a
    // pick in such a run, so more than 2 would mean that its turns bunch up.
    for (size_t start = 0; start + 100 <= picks.size(); ++start) {
        int light = 0;
        for (size_t i = start; i < start + 100; ++i)
            light += picks[i];
        ASSERT_GE(light, 0);
        ASSERT_LE(light, 2) << start;
    }
    int total = 0;
    for (int pick : picks)
        total += pick;
    // A share of 1 in 101 is about 10 picks in 1000; the bounds leave 5 on either side.
    EXPECT_GE(total, 5);
    EXPECT_LE(total, 15);
}

TEST_F(RtmpChunkStreamTest, OneByteACallGivesWhatAWholeFeedGives)
{
    // Writes 18 messages from three weighted streams through a pipe that takes step bytes a call,
    // with 0 for no limit. The output must not depend on the step: a write cut short has to resume
    // where it stopped, without a new choice of stream.
    auto run = [this](int32_t step) {
        RtmpChunkWriter w(clock);
        BytePipe pipe;
        pipe.step = step;
        w.setWriteFunction(BytePipe::write, &pipe);
        passHandshake(w, pipe);
        TestSource audio;
        TestSource video;
        TestSource data;
        w.registerStream(audio.stream(), 5, 0);
        w.registerStream(video.stream(), 3, 0);
        w.registerStream(data.stream(), 1, 0);
        for (uint32_t i = 0; i < 6; ++i) {
            audio.messages.push_back(makeMessage(8, payloadOf(300 + i, 3), 10 + 20 * i, 1));
            // Video sizes alternate between 7 and 1507 bytes, which mixes messages of one chunk
            // with longer ones.
            video.messages.push_back(makeMessage(9, payloadOf(1500 * (i % 2) + 7, 5), 10 + 33 * i, 1));
            data.messages.push_back(makeMessage(18, payloadOf(40, 9), 10 + 100 * i, 1));
        }
        pumpAll(w);
        return pipe.bytes;
    };
    const std::vector<uint8_t> whole = run(0);
    EXPECT_EQ(run(1), whole);

    auto read = [this, &whole](int32_t step) {
        RtmpChunkReader r(clock);
        BytePipe pipe;
        pipe.bytes = join({serverHandshake(), whole});
        pipe.step = step;
        r.setReadFunction(BytePipe::read, &pipe);
        std::vector<ReadMessage> messages;
        bool more = true;
        // The first null ends the loop, so with one byte a call the pump has to go on until a
        // message is whole. If it returned null in the middle of one, the count of 18 would not be
        // reached.
        while (more || !messages.empty()) {
            MediaMessage* message = r.readPump(more);
            if (!message)
                break;
            messages.push_back({message->type(), message->timestamp(), message->streamId(), bytesOf(*message)});
            message->release();
        }
        EXPECT_FALSE(r.hasError());
        return messages;
    };
    const auto messages = read(0);
    EXPECT_EQ(messages.size(), 18u);
    EXPECT_EQ(read(1), messages);
}

// Set Chunk Size was applied unchecked: 0 stalled every stream and bit 31
// made the counts negative.
TEST_F(RtmpChunkStreamTest, AChunkSizeBelowOneOrWithBitThirtyOneIsAProtocolError)
{
    for (uint32_t size : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        RtmpChunkReader fresh(clock);
        BytePipe pipe;
        pipe.bytes = join({serverHandshake(), chunk(0, 2, 0, 4, kRtmpSetChunkSize, 0, bigEndian(size))});
        fresh.setReadFunction(BytePipe::read, &pipe);
        readAll(fresh);
        EXPECT_TRUE(fresh.hasError()) << size;
    }
    feedHandshake();
    // The largest value with bit 31 clear is still accepted.
    feed(chunk(0, 2, 0, 4, kRtmpSetChunkSize, 0, bigEndian(0x7FFFFFFF)));
    readAll(reader);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(reader.chunkSize(), 0x7FFFFFFF);
}

// The reader allocated every declared length at the first chunk, up to
// 10 MiB on each of 65,599 chunk streams at once.
TEST_F(RtmpChunkStreamTest, DeclaredBytesInProgressAreCappedAndBuffersGrowAsChunksCome)
{
    feedHandshake();
    // The live byte count is shared by all messages, so the test looks at its growth and not at
    // its value.
    const int64_t before = MediaMessage::liveBytes();
    feed(chunk(0, 3, 0, 0xA00000, 9, 1, payloadOf(128)));
    EXPECT_TRUE(readAll(reader).empty());
    EXPECT_FALSE(reader.hasError());
    EXPECT_LE(MediaMessage::liveBytes() - before, int64_t(RtmpChunkReader::kInitialBufferLimit));
    // Progress counts the declared length, 10 MiB here, although just 128 bytes have come and the
    // buffer is still small.
    EXPECT_EQ(reader.bytesInProgress(), 0xA00000u);
    // 0xA00000 + 0x600000 is 0x1000000, exactly 16 MiB, and is accepted. The 0x100 declared next
    // goes over the cap, and the reader fails.
    feed(chunk(0, 4, 0, 0x600000, 9, 1, payloadOf(128)));
    readAll(reader);
    EXPECT_FALSE(reader.hasError());
    feed(chunk(0, 5, 0, 0x100, 9, 1, payloadOf(128)));
    readAll(reader);
    EXPECT_TRUE(reader.hasError());
}

TEST_F(RtmpChunkStreamTest, TimestampsWrapAroundThirtyTwoBits)
{
    feedHandshake();
    // The first time needs the extended field. The format 2 chunk adds 0x20 and wraps to 0x10, and
    // the format 3 chunk repeats that delta and gives 0x30.
    feed(chunk(0, 3, 0xFFFFFFF0, 1, 9, 1, {1}, true));
    feed(chunk(2, 3, 0x20, 0, 0, 0, {2}));
    feed(chunk(3, 3, 0, 0, 0, 0, {3}));
    auto read = readAll(reader);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].timestamp, 0xFFFFFFF0u);
    EXPECT_EQ(read[1].timestamp, 0x10u);
    EXPECT_EQ(read[2].timestamp, 0x30u);

    passHandshake(writer, out);
    TestSource source;
    writer.registerStream(source.stream(), 1, 0);
    // The two times are 0x20 apart, on either side of bit 31, where signed 32-bit times would turn
    // negative.
    source.messages.push_back(makeMessage(9, {1}, 0x7FFFFFF0, 1));
    source.messages.push_back(makeMessage(9, {2}, 0x80000010, 1));
    pumpAll(writer);
    read = readBack(out.bytes);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].timestamp, 0x80000010u);
}

TEST_F(RtmpChunkStreamTest, AShortPeerBandwidthMessageReadsZerosPastItsEnd)
{
    RtmpReaderEvent event;
    event.kind = kReaderSetPeerBandwidth;
    // Four bytes hold the window but not the limit type after it, which then reads as 0, a hard
    // limit, so 5000 applies. The empty message below reads as a window of 0, which is ignored and
    // leaves 5000 in place.
    MessagePtr shortMessage(makeMessage(kRtmpSetPeerBandwidth, bigEndian(5000)));
    event.message = shortMessage.get();
    EXPECT_TRUE(writer.onReaderEvent(event));
    EXPECT_EQ(writer.peerBandwidth(), 5000u);
    MessagePtr empty(makeMessage(kRtmpSetPeerBandwidth, {}));
    event.message = empty.get();
    EXPECT_TRUE(writer.onReaderEvent(event));
    EXPECT_EQ(writer.peerBandwidth(), 5000u);
}

TEST_F(RtmpChunkStreamTest, AnAbortDropsThePartlyReadMessage)
{
    feedHandshake();
    feed(chunk(0, 3, 0, 300, 9, 1, payloadOf(128)));
    // The abort's payload is the id of the chunk stream to drop, 3.
    feed(chunk(0, 2, 0, 4, kRtmpAbortMessage, 0, bigEndian(3)));
    EXPECT_TRUE(readAll(reader).empty());
    EXPECT_EQ(reader.bytesInProgress(), 0u);
    // Stream 3 starts again with a format 0 header. The five bytes must form a message of their
    // own and not continue the 300-byte one.
    feed(chunk(0, 3, 50, 5, 9, 1, payloadOf(5)));
    auto read = readAll(reader);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].payload, payloadOf(5));
    EXPECT_EQ(reader.bytesInProgress(), 0u);
}

// The chunk with its basic header in the three-byte form, which carries
// every id from 64 up (and, unusually, smaller ones too).
std::vector<uint8_t> withLongId(std::vector<uint8_t> bytes, int32_t id)
{
    const int32_t format = bytes[0] >> 6;
    // One byte is taken off, so the chunk must come with a one-byte basic header. Its format is
    // kept and its id replaced: for id 300 in format 0 the new header is 0x01, 0xEC, 0x00, as 300
    // - 64 = 236.
    bytes.erase(bytes.begin());
    const uint8_t header[] = {uint8_t(format << 6 | 1), uint8_t((id - 64) & 0xFF), uint8_t((id - 64) >> 8)};
    bytes.insert(bytes.begin(), std::begin(header), std::end(header));
    return bytes;
}

// Messages interleaved over short and long ids each resume on their own
// chunk stream, and an abort names the one it drops by its long id.
TEST_F(RtmpChunkStreamTest, InterleavedMessagesResumeOnTheirOwnChunkStreamsShortOrLong)
{
    feedHandshake();
    const std::vector<uint8_t> first = payloadOf(200, 1);
    const std::vector<uint8_t> second = payloadOf(200, 2);
    const std::vector<uint8_t> aborted = payloadOf(200, 3);
    const auto head = [](const std::vector<uint8_t>& payload) { return std::vector<uint8_t>(payload.begin(), payload.begin() + 128); };
    const auto rest = [](const std::vector<uint8_t>& payload) { return std::vector<uint8_t>(payload.begin() + 128, payload.end()); };
    feed(chunk(0, 5, 10, 200, 9, 1, head(first)));
    feed(withLongId(chunk(0, 0, 20, 200, 9, 1, head(second)), 300));
    feed(withLongId(chunk(0, 0, 30, 200, 9, 1, head(aborted)), 65599));
    EXPECT_EQ(reader.bytesInProgress(), 0u) << "nothing read yet";
    EXPECT_TRUE(readAll(reader).empty());
    // Three messages of 200 declared bytes are open, with 128 bytes of each read.
    EXPECT_EQ(reader.bytesInProgress(), 600u);
    // 65599 is the highest id the three-byte form can carry, 64 + 65535.
    feed(chunk(0, 2, 0, 4, kRtmpAbortMessage, 0, bigEndian(65599)));
    feed(withLongId(chunk(3, 0, 0, 0, 0, 0, rest(second)), 300));
    feed(chunk(3, 5, 0, 0, 0, 0, rest(first)));
    auto read = readAll(reader);
    ASSERT_EQ(read.size(), 2u);
    // Messages come out in the order in which they are completed, so the second, with time 20, is
    // ahead of the first.
    EXPECT_EQ(read[0].timestamp, 20u);
    EXPECT_EQ(read[0].payload, second);
    EXPECT_EQ(read[1].timestamp, 10u);
    EXPECT_EQ(read[1].payload, first);
    EXPECT_EQ(reader.bytesInProgress(), 0u);
    EXPECT_FALSE(reader.hasError());
}

// While the peer reads nothing, acknowledgements and ping replies must not
// pile up: only the latest acknowledgement and the newest replies wait.
TEST_F(RtmpChunkStreamTest, ControlWaitingForAPeerThatStopsReadingStaysBounded)
{
    passHandshake(writer, out);
    // With no room the pipe takes nothing, so what is queued below has to wait in the writer.
    // Setting room to -1 later lifts the limit.
    out.room = 0;
    for (uint32_t sequence = 1000; sequence <= 5000; sequence += 1000) {
        RtmpReaderEvent ack;
        ack.kind = kReaderSendAcknowledgement;
        ack.message = makeMessage(0, bigEndian(sequence));
        ASSERT_TRUE(writer.onReaderEvent(ack));
    }
    // Ten replies more than the writer keeps. Their last byte is their number, so when the oldest
    // ten are dropped, the first one to arrive must be number 10.
    const int32_t pings = RtmpChunkWriter::kMaxUserControlMessages + 10;
    for (int32_t i = 0; i < pings; ++i) {
        // A user control message: two bytes of event type, where 7 is a ping response, then four
        // bytes of value.
        const uint8_t reply[6] = {0, 7, 0, 0, 0, uint8_t(i)};
        writer.queueUserControl(reply, sizeof reply);
    }
    out.room = -1;
    pumpAll(writer);
    EXPECT_FALSE(writer.acknowledgementPending());

    struct Seen : RtmpReaderSink {
        void onReaderEvent(const RtmpReaderEvent& event) override
        {
            if (event.kind == kReaderAcknowledgement)
                acknowledged.push_back(readBigEndian32(event.message->data()));
            if (event.kind == kReaderUserControl)
                replies.push_back(event.message->data()[5]);
        }
        std::vector<uint32_t> acknowledged;
        std::vector<uint8_t> replies;
    } seen;
    RtmpChunkReader back(clock);
    BytePipe pipe;
    pipe.bytes = join({serverHandshake(), out.bytes});
    back.setReadFunction(BytePipe::read, &pipe);
    back.setSink(&seen);
    readAll(back);
    EXPECT_FALSE(back.hasError());
    // Of the sequence numbers 1000 to 5000 the last alone is sent. It covers the earlier ones,
    // because an acknowledgement gives the total received so far.
    EXPECT_EQ(seen.acknowledged, std::vector<uint32_t>{5000});
    ASSERT_EQ(int32_t(seen.replies.size()), RtmpChunkWriter::kMaxUserControlMessages);
    EXPECT_EQ(seen.replies.front(), 10);
    EXPECT_EQ(seen.replies.back(), uint8_t(pings - 1));
}

} // namespace
