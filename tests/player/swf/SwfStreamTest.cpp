// The SWF record reader over hand-worked bytes: every read stays inside the
// data, a failure is sticky and yields zero.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/media/CSoundChannel.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {
namespace {

using Bytes = std::vector<uint8_t>;

// limit is how much of the data the header reader may treat as arrived, and is set apart from the
// size of bytes. lengthAfter counts for nothing when expected is a failure code.
struct TagHeaderCase {
    std::string name;
    Bytes bytes;
    int32_t limit;
    int expected;
    int32_t positionAfter;
    int32_t lengthAfter;
};

// GoogleTest finds this by argument type and prints the case's name instead of a dump of its
// bytes.
void PrintTo(const TagHeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class TagHeaderTest : public ::testing::TestWithParam<TagHeaderCase> {};

TEST_P(TagHeaderTest, AnswersCodeIncompleteOrBad)
{
    const TagHeaderCase& c = GetParam();
    SwfStream stream;
    stream.attachRaw(c.bytes.data(), 0, static_cast<int32_t>(c.bytes.size()));
    // No case expects -7, so a successful read that failed to store a length would show, even for
    // a tag of length 0.
    int32_t length = -7;
    EXPECT_EQ(stream.readTagHeader(c.limit, &length), c.expected);
    EXPECT_EQ(stream.position(), c.positionAfter);
    // The failure codes are negative and tag codes are not, so this leaves out the cases that have
    // no length or tag end to compare.
    if (c.expected >= 0) {
        EXPECT_EQ(length, c.lengthAfter);
        EXPECT_EQ(stream.tagEnd(), c.positionAfter + c.lengthAfter);
        EXPECT_EQ(stream.tagCode(), c.expected);
    }
}

// The header is a little-endian word with the code above six length bits: 43 02 is 0x0243, code 9
// and length 3. Six set bits, as in bf 00, mean a four-byte length follows, so that header takes 6
// bytes. An incomplete tag leaves the position at 0, where the same header can be read again once
// more data is in; a length with its top bit set is bad however much arrives.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagHeaderTest,
    ::testing::Values(
        // ShowFrame: code 1, length 0.
        TagHeaderCase{"HeaderStraddlesLimit", {0x40, 0x00}, 1, SwfStream::kTagIncomplete, 0, 0},
        TagHeaderCase{"SameHeaderWithinLimit", {0x40, 0x00}, 2, 1, 2, 0},
        // Code 9, length 3.
        TagHeaderCase{"BodyEndsAtLimit", {0x43, 0x02, 1, 2, 3}, 5, 9, 2, 3},
        TagHeaderCase{"BodyOneByteShort", {0x43, 0x02, 1, 2, 3}, 4, SwfStream::kTagIncomplete, 0, 0},
        // Code 2 in the long form.
        TagHeaderCase{"LongLengthWithTopBit", {0xbf, 0x00, 0x00, 0x00, 0x00, 0x80}, 6, SwfStream::kTagBad, 6, 0},
        TagHeaderCase{"LongLengthNotArrived", {0xbf, 0x00, 0x01, 0x00, 0x00}, 5, SwfStream::kTagIncomplete, 0, 0},
        TagHeaderCase{"LongLength", {0xbf, 0x00, 0x01, 0x00, 0x00, 0x00, 0xaa}, 7, 2, 6, 1},
        TagHeaderCase{"PositionPastData", {}, 4, SwfStream::kTagBad, 0, 0}),
    [](const auto& info) { return info.param.name; });

// Returns the stream so that a read or setTagEnd can follow in the same expression. The data
// starts at offset 0, so positions in the tests are plain indexes into bytes.
SwfStream& attach(SwfStream& stream, const Bytes& bytes)
{
    stream.attachRaw(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    return stream;
}

TEST(SwfStreamBits, ReadsFieldsMostSignificantBitFirst)
{
    const Bytes signedFive{0x80};
    SwfStream a;
    // The top five bits of 0x80 are 10000, whose sign bit alone is worth -16.
    EXPECT_EQ(attach(a, signedFive).readSBits(5), -16);

    const Bytes raw32{0x80, 0x00, 0x00, 0x01};
    SwfStream b;
    EXPECT_EQ(attach(b, raw32).readSBits(32), static_cast<int32_t>(0x80000001u));

    const Bytes byte{0xa5, 0x5a};
    SwfStream c;
    attach(c, byte);
    EXPECT_EQ(c.readUBits(0), 0u);
    EXPECT_EQ(c.position(), 0) << "a zero-bit read touches nothing";
    EXPECT_EQ(c.readUBits(4), 0xau);
    // This field straddles two bytes: the low half of a5 and the high half of 5a give 0x55. The
    // bits left are 1010, so the next single bit is 1.
    EXPECT_EQ(c.readUBits(8), 0x55u);
    EXPECT_EQ(c.readBit(), 1u);
    EXPECT_FALSE(c.error());
}

// expected lists xmin, xmax, ymin and ymax, the order in which the record stores them.
// positionAfter may lie beyond the end of bytes.
struct RectCase {
    std::string name;
    Bytes bytes;
    SRECT expected;
    int32_t positionAfter;
    bool error;
};

void PrintTo(const RectCase& c, std::ostream* os)
{
    *os << c.name;
}

class RectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectTest, ReadsFourSignedFieldsAndAligns)
{
    const RectCase& c = GetParam();
    SwfStream stream;
    SRECT rect;
    attach(stream, c.bytes).readRect(rect);
    EXPECT_EQ(rect.xmin, c.expected.xmin);
    EXPECT_EQ(rect.xmax, c.expected.xmax);
    EXPECT_EQ(rect.ymin, c.expected.ymin);
    EXPECT_EQ(rect.ymax, c.expected.ymax);
    EXPECT_EQ(stream.position(), c.positionAfter);
    EXPECT_EQ(stream.error(), c.error);
}

// Five bits give the field width and four fields follow. Width 1 takes 9 bits, so 2 bytes after
// aligning; 0b 80 holds 00001, then 0, 1, 1, 1, and a lone set bit is -1. Width 10 takes 45 bits,
// so the position ends at 6 even where the data has 3 or 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectTest,
    ::testing::Values(
        // nBits 1: nine bits in all.
        RectCase{"OneBitFields", {0x0b, 0x80}, {0, -1, -1, -1}, 2, false},
        // nBits 13: 0, 4000, -20, 2000.
        RectCase{"ThirteenBitFields", {0x68, 0x00, 0x1f, 0x41, 0xfe, 0xc3, 0xe8, 0x00}, {0, 4000, -20, 2000}, 8, false},
        // nBits 10 needs a second refill at the data's end: zeros, no error.
        RectCase{"RunsToTheDataEnd", {0x50, 0x00, 0x00, 0x7f}, {0, 0, -8, 0}, 6, false},
        // The same refill starting past the data sets the error.
        RectCase{"RefillPastTheData", {0x50, 0x00, 0x00}, {0, 0, 0, 0}, 6, true}),
    [](const auto& info) { return info.param.name; });

TEST(SwfStreamRecords, MatrixWithoutScaleOrRotationIsTranslationOnly)
{
    // 0, 0, nTranslateBits 5, tx 3, ty -1.
    const Bytes bytes{0x0a, 0x3f, 0x80};
    SwfStream stream;
    MATRIX m;
    // A stale value shows that the reader writes the scale itself when the record has none.
    m.a = 7;
    attach(stream, bytes).readMatrix(m);
    // 0x10000 is 1.0 in 16.16 fixed point, so a missing scale reads as identity and not as zero.
    EXPECT_EQ(m.a, 0x10000);
    EXPECT_EQ(m.d, 0x10000);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.tx, 3);
    EXPECT_EQ(m.ty, -1);
    EXPECT_EQ(m.form, MATRIX::kFixed);
    EXPECT_EQ(stream.position(), 3);
    EXPECT_FALSE(stream.error());
}

TEST(SwfStreamRecords, CheckedMatrixFailsPastTheTagEnd)
{
    const Bytes bytes{0x0a, 0x3f, 0x80, 0x00};
    SwfStream stream;
    // The matrix takes 17 bits, hence 3 bytes. The data has 4, so it is the tag end at 2 that
    // makes the read fail.
    attach(stream, bytes).setTagEnd(2);
    MATRIX m;
    stream.readMatrixChecked(m);
    EXPECT_TRUE(stream.error());
}

TEST(SwfStreamRecords, ColorTransformDefaultsWhatItDoesNotRead)
{
    // Multiply terms only, nBits 10, red 128, green 256, blue -1.
    const Bytes bytes{0x68, 0x80, 0x40, 0x3f, 0xf0};
    SwfStream stream;
    ColorTransform cx;
    attach(stream, bytes).readColorTransform(cx, false);
    EXPECT_EQ(cx.flags, 1);
    EXPECT_EQ(cx.red.multiplier, 128);
    EXPECT_EQ(cx.green.multiplier, 256);
    EXPECT_EQ(cx.blue.multiplier, -1);
    // With false passed there is no alpha term to read, and 256, which stands for 1.0, leaves
    // alpha unchanged.
    EXPECT_EQ(cx.alpha.multiplier, 256);
    EXPECT_EQ(cx.red.offset, 0);
    EXPECT_EQ(cx.alpha.offset, 0);
    EXPECT_FALSE(stream.error());
}

TEST(SwfStreamStrings, StringsEndAtTheirNulNotAtTheTagEnd)
{
    const Bytes unterminated{'a', 'b', 'c'};
    SwfStream a;
    EXPECT_EQ(attach(a, unterminated).readString(), nullptr);
    EXPECT_TRUE(a.error());
    EXPECT_EQ(a.readStringCopy(), nullptr) << "the error is sticky";

    const Bytes twoStrings{'a', 'b', 0, 'c', 0};
    SwfStream b;
    // The tag end falls inside the first string, yet the read runs on to the NUL at index 2 and
    // stops just after it.
    attach(b, twoStrings).setTagEnd(1);
    const char* first = b.readString();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "ab");
    EXPECT_EQ(b.position(), 3);
    EXPECT_FALSE(b.error());
}

TEST(SwfStreamBytes, ReadBytesStopsAtTheTagEnd)
{
    const Bytes bytes{1, 2, 3, 4, 5, 6};
    SwfStream stream;
    attach(stream, bytes).setTagEnd(4);
    stream.setPosition(1);
    uint8_t out[10] = {};
    // From position 1 to the tag end at 4 there are 3 bytes, although ten were asked for and the
    // data itself goes on to 6.
    EXPECT_EQ(stream.readBytes(out, 10), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 4);
    // At the tag end a read gives a count of 0 and sets no error, so a caller has to look at the
    // count.
    EXPECT_EQ(stream.readBytes(out, 10), 0);
    EXPECT_FALSE(stream.error());
}

TEST(SwfStreamBytes, FailedReadsAreStickyAndYieldZero)
{
    const Bytes bytes{0x12, 0x34, 0x56};
    SwfStream stream;
    attach(stream, bytes);
    EXPECT_EQ(stream.readU16(), 0x3412);
    EXPECT_EQ(stream.readU32(), 0u);
    EXPECT_TRUE(stream.error());
    EXPECT_EQ(stream.position(), 2) << "a failed read leaves the position";
    EXPECT_EQ(stream.readU8(), 0) << "one byte is left, but the error stays";
    // The colour parts read as zero after the failure, but the top byte is still 0xff: the result
    // is opaque black, not 0.
    EXPECT_EQ(stream.readRgb(false), 0xff000000u);
}

struct EncodedCase {
    Bytes bytes;
    uint32_t value;
    int32_t positionAfter;
    bool error;
};

TEST(SwfStreamBytes, EncodedU32)
{
    // Seven bits come from a byte, lowest group first, and a set top bit says another byte
    // follows: 80 01 is 0 + (1 << 7) = 128. Four bytes give 28 bits, which leaves room for four
    // from the fifth. When the data ends before the last byte, the position goes back to the
    // start.
    const std::vector<EncodedCase> cases{
        {{0x7f}, 127, 1, false},
        {{0x80, 0x01}, 128, 2, false},
        {{0xff, 0xff, 0xff, 0xff, 0x0f}, 0xffffffffu, 5, false},
        // The fifth byte gives four bits; its top bit is not looked at.
        {{0x80, 0x80, 0x80, 0x80, 0xff, 0x55}, 0xf0000000u, 5, false},
        {{0x80, 0x80}, 0, 0, true},
    };
    for (const EncodedCase& c : cases) {
        SwfStream stream;
        EXPECT_EQ(attach(stream, c.bytes).readEncodedU32(), c.value);
        EXPECT_EQ(stream.position(), c.positionAfter);
        EXPECT_EQ(stream.error(), c.error);
    }
}

TEST(SwfStreamRecords, SoundInfoKeepsEightEnvelopePointsAndTheCount)
{
    Bytes bytes{0x38, 10};  // stop, envelope
    // A point is 8 bytes: a four-byte position and two-byte left and right levels, all
    // little-endian. The largest level, 20 * 9 = 180, still fits the low byte.
    for (uint8_t i = 0; i < 10; ++i)
        bytes.insert(bytes.end(), {i, 0, 0, 0, static_cast<uint8_t>(10 * i), 0, static_cast<uint8_t>(20 * i), 0});
    SwfStream stream;
    CSoundChannel channel;
    attach(stream, bytes).readSoundInfo(&channel);
    // The sync flags are the high half of the first byte: 0x38 >> 4 is 3.
    EXPECT_EQ(channel.syncFlags, 3);
    // The count stays as the record gives it, so it can be larger than the number of points
    // stored.
    EXPECT_EQ(channel.envelopePointCount, 10);
    EXPECT_EQ(channel.envelope[7].position, 7u);
    EXPECT_EQ(channel.envelope[7].leftLevel, 70);
    EXPECT_EQ(channel.envelope[7].rightLevel, 140);
    // With a channel the reader stops after the eight points it stores, at 66. With null it passes
    // over all ten, to 82.
    EXPECT_EQ(stream.position(), 2 + 8 * 8);
    EXPECT_FALSE(stream.error());

    SwfStream skipping;
    attach(skipping, bytes).readSoundInfo(nullptr);
    EXPECT_EQ(skipping.position(), 2 + 10 * 8);
}

struct OffsetTableCase {
    std::string name;
    Bytes bytes;
    int32_t count;
    uint32_t fontFlags;
    bool sound;
};

// Offsets count from the start of the table and have to fall below the size of the data: in the
// 11-byte wide cases 9 passes and 11 does not. Entries take two bytes, or four with flag 0x08.
// 0x8000 is read as unsigned 32768, far past the end, not as a negative offset. The check leaves
// the position at the table, so the entries can be read afterwards.
TEST(SwfStreamRecords, GlyphOffsetTables)
{
    const std::vector<OffsetTableCase> cases{
        {"NarrowEntriesInside", {4, 0, 6, 0, 1, 2, 3, 4, 5}, 2, 0, true},
        {"EntryFarPastASmallTag", {4, 0, 0x00, 0x80, 1, 2, 3, 4, 5}, 2, 0, false},
        {"WideEntriesInside", {8, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3}, 2, 0x08, true},
        {"WideEntryPastTheTag", {8, 0, 0, 0, 0x0b, 0, 0, 0, 1, 2, 3}, 2, 0x08, false},
        {"TableItselfPastTheTag", {4, 0, 6, 0}, 3, 0, false},
        {"EmptyTableInside", {1}, 0, 0, true},
    };
    for (const OffsetTableCase& c : cases) {
        SwfStream stream;
        attach(stream, c.bytes);
        EXPECT_EQ(stream.checkOffsetTable(c.count, c.fontFlags), c.sound) << c.name;
        EXPECT_EQ(stream.position(), 0) << c.name;
        EXPECT_EQ(stream.error(), !c.sound) << c.name;
    }
}

TEST(SwfStreamAttach, BlocksAreSharedByCount)
{
    static const uint8_t bytes[] = {1, 2, 3, 4};
    SwfStream owner;
    owner.attachRaw(bytes, 0, -1);
    EXPECT_EQ(owner.block()->length, SwfDataBlock::kUnbounded);
    EXPECT_EQ(owner.tagEnd(), SwfStream::kOpenEnd);
    SwfDataBlock* block = SwfDataBlock::create(const_cast<uint8_t*>(bytes), 4);
    {
        // The inner scope ends the reader's life, and its destructor gives back the hold that
        // attachBlock took.
        SwfStream reader;
        // Reading starts at offset 1, so the first byte read is 2.
        reader.attachBlock(block, 1, -1);
        EXPECT_EQ(block->refCount, 2);
        EXPECT_EQ(reader.tagEnd(), 4) << "an open end is lowered to the block's length";
        EXPECT_EQ(reader.readU8(), 2);
    }
    EXPECT_EQ(block->refCount, 1);
    block->release();
}

} // namespace
} // namespace coreplayer
