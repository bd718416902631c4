/*
 * Checks MediaMessage down to its bytes: how the header is laid out, how the buffer grows, what
 * clone copies and how capacities are counted. Most messages sit in a MessagePtr; the byte counter
 * test holds a plain pointer, because it must choose the moment of the release. makeMessage builds
 * a message from type, payload, timestamp and stream id, and bytesOf reads the payload back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "RtmpDoubles.h"

namespace {

using namespace rtmptest;

TEST(MediaMessageTest, HeaderFieldsKeepTheirWireForm)
{
    MessagePtr message(MediaMessage::create(0));
    message->setTimestamp(0xA1B2C3D4);
    const uint8_t* tag = message->tagHeader();
    // The low 24 bits come first, in big-endian order, and the top byte follows them: 0xA1B2C3D4
    // is stored as B2 C3 D4 A1.
    EXPECT_EQ(tag[4], 0xB2);
    EXPECT_EQ(tag[5], 0xC3);
    EXPECT_EQ(tag[6], 0xD4);
    EXPECT_EQ(tag[7], 0xA1);
    EXPECT_EQ(message->timestamp(), 0xA1B2C3D4u);

    message->setStreamId(0x11223344);
    EXPECT_EQ(tag[8], 0x22);
    EXPECT_EQ(tag[9], 0x33);
    EXPECT_EQ(tag[10], 0x44);
    EXPECT_EQ(message->streamId(), 0x223344u);
    EXPECT_TRUE(message->hasStreamId());
    // Only 24 bits of the id are kept, so 0x01000000 is stored as zero, which counts as having no
    // stream.
    message->setStreamId(0x01000000);
    EXPECT_FALSE(message->hasStreamId());
}

TEST(MediaMessageTest, AppendGrowsAnEmptyBufferToTheDataSizeAndKeepsFourZerosBehind)
{
    MessagePtr message(MediaMessage::create(0));
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(message->append(bytes, 5));
    EXPECT_EQ(message->capacity(), 5u);
    EXPECT_EQ(message->dataSize(), 5u);
    EXPECT_EQ(std::memcmp(message->data(), bytes, 5), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(message->data()[5 + i], 0);
    ASSERT_TRUE(message->append(bytes, 2));
    // The capacity grows to just the 5 + 2 bytes needed, and the zeros move behind the new end.
    EXPECT_EQ(message->capacity(), 7u);
    EXPECT_EQ(message->data()[6], 2);
    EXPECT_EQ(message->data()[7], 0);
}

TEST(MediaMessageTest, KindsAndCodecIds)
{
    // Bit 0x20 leaves the kind alone: 0x28 is audio like 8, and 0x29 is video like 9. An audio
    // codec is the high four bits of the first byte (0xAF gives 0xA), a video codec the low four
    // (0x17 gives 7); the other kinds give -1.
    struct Case {
        uint8_t type;
        uint8_t firstByte;
        MediaMessageKind kind;
        int32_t codec;
    } cases[] = {
        {8, 0xAF, kMessageKindAudio, 0xA},   {0x28, 0x2F, kMessageKindAudio, 2}, {9, 0x17, kMessageKindVideo, 7},
        {0x29, 0x22, kMessageKindVideo, 2}, {18, 0x02, kMessageKindOther, -1}, {20, 0x02, kMessageKindOther, -1},
        {23, 0x00, kMessageKindType23, -1},
    };
    for (const Case& c : cases) {
        MessagePtr message(makeMessage(c.type, {c.firstByte}));
        EXPECT_EQ(message->kind(), c.kind) << int(c.type);
        EXPECT_EQ(message->codecId(), c.codec) << int(c.type);
    }
}

TEST(MediaMessageTest, CloneIntoALargerTargetKeepsItsCapacityAndCopiesTheHeaderButNotTheMarks)
{
    MessagePtr source(makeMessage(9, {1, 2, 3}, 0x01020304, 5));
    source->marks = 3;
    MessagePtr target(MediaMessage::create(64));
    // The fill shows how far clone writes: after three payload bytes the fourth still holds 0xEE.
    std::memset(target->data(), 0xEE, 64);
    ASSERT_EQ(source->clone(target.get()), target.get());
    EXPECT_EQ(target->capacity(), 64u);
    EXPECT_EQ(bytesOf(*target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(target->data()[3], 0xEE);
    EXPECT_EQ(target->timestamp(), 0x01020304u);
    EXPECT_EQ(target->streamId(), 5u);
    EXPECT_EQ(target->marks, 0);

    MessagePtr fresh(source->clone(nullptr));
    EXPECT_EQ(fresh->capacity(), source->capacity());
    EXPECT_EQ(bytesOf(*fresh), bytesOf(*source));
}

TEST(MediaMessageTest, ACapacityWhosePaddingPassesThirtyTwoBitsIsRefused)
{
    // With four bytes of padding 0xFFFFFFFC comes to 2^32, which wraps to 0 in 32 bits.
    EXPECT_EQ(MediaMessage::create(0xFFFFFFFC), nullptr);
    MessagePtr message(MediaMessage::create(4));
    // A refused size must leave the message as it was, with its capacity of 4 and no data.
    EXPECT_FALSE(message->setDataSize(0xFFFFFFFF));
    EXPECT_EQ(message->capacity(), 4u);
    EXPECT_EQ(message->dataSize(), 0u);
}

TEST(MediaMessageTest, TheByteCounterFollowsCapacities)
{
    // Only differences are compared, as other messages may be alive. The padding isn't counted: a
    // capacity of 100 adds 100, not 104.
    const int64_t before = MediaMessage::liveBytes();
    MediaMessage* message = MediaMessage::create(100);
    EXPECT_EQ(MediaMessage::liveBytes() - before, 100);
    ASSERT_TRUE(message->resize(250));
    EXPECT_EQ(MediaMessage::liveBytes() - before, 250);
    message->release();
    EXPECT_EQ(MediaMessage::liveBytes(), before);
}

} // namespace
