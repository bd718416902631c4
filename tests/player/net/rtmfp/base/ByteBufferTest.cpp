// ByteBuffer's storage modes and edits, its texts, order and hash, and
// BitVector's bits across resizes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/net/rtmfp/base/BitVector.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Comparing the copied vector checks the length and the bytes in one step. A buffer of length 0
// gives an empty vector.
std::vector<uint8_t> bytesOf(const ByteBuffer& buffer)
{
    return {buffer.data(), buffer.data() + buffer.length()};
}

// The length is passed explicitly, so a zero byte in the contents would not end the text early.
std::string textOf(const ByteBuffer& buffer)
{
    return {reinterpret_cast<const char*>(buffer.data()), buffer.length()};
}

class ByteBufferTest : public TVgc::HeapFixture {};

TEST_F(ByteBufferTest, InitCopiesWrapsOrAdoptsAsItsOptionsSay)
{
    uint8_t caller[4] = {1, 2, 3, 4};

    ByteBuffer copied(caller, 4, ByteBuffer::kCopy);
    EXPECT_NE(copied.data(), caller);
    ASSERT_TRUE(copied.appendBytes(caller, 2)) << "copied storage grows";
    EXPECT_EQ(bytesOf(copied), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2}));

    ByteBuffer wrapped(caller, 4, ByteBuffer::kWrap);
    EXPECT_EQ(wrapped.data(), caller);
    // Shortening a wrap only moves its length. Bytes 3 and 4 stay where they are and come back
    // when the length returns to 4.
    EXPECT_TRUE(wrapped.setLength(2));
    EXPECT_TRUE(wrapped.setLength(4)) << "back within the caller's bytes";
    EXPECT_EQ(bytesOf(wrapped), (std::vector<uint8_t>{1, 2, 3, 4})) << "a wrap never zeroes the caller's bytes";
    EXPECT_FALSE(wrapped.setLength(5)) << "never past the storage it was given";
    EXPECT_FALSE(wrapped.appendBytes(caller, 1));
    // Both refused calls left the length alone.
    EXPECT_EQ(wrapped.length(), 4u);

    // Adopted blocks are the buffer's to free; with growth, to reallocate.
    auto* block = static_cast<uint8_t*>(clibAlloc(4));
    std::memcpy(block, caller, 4);
    // The block comes from clibAlloc because the buffer takes over freeing it; the caller's array
    // on the stack could not be adopted.
    ByteBuffer adopted(block, 4, ByteBuffer::kAdopt);
    EXPECT_EQ(adopted.data(), block);
    EXPECT_FALSE(adopted.extendBy(1));
    auto* growing = static_cast<uint8_t*>(clibAlloc(4));
    std::memcpy(growing, caller, 4);
    ByteBuffer adoptedGrowable(growing, 4, ByteBuffer::kAdoptGrowable);
    // 4 + 2000 gives 2004 bytes. data()[3] is the last adopted byte, carried along by the
    // reallocation, and data()[2003] is the last new one.
    ASSERT_TRUE(adoptedGrowable.extendBy(2000));
    EXPECT_EQ(adoptedGrowable.data()[3], 4);
    EXPECT_EQ(adoptedGrowable.data()[2003], 0) << "grown bytes are zero";

    ByteBuffer twice;
    // An init with no bytes still counts as the buffer's one init, so the second init below is
    // refused.
    EXPECT_TRUE(twice.init(nullptr, 0, ByteBuffer::kCopy));
    EXPECT_NE(twice.data(), nullptr) << "a zero length still has storage";
    EXPECT_FALSE(twice.init(caller, 4, ByteBuffer::kCopy)) << "storage once";
    ByteBuffer nothingToWrap;
    EXPECT_FALSE(nothingToWrap.init(nullptr, 4, ByteBuffer::kWrap));

    ByteBuffer empty;
    // A buffer that was never given storage can grow from nothing, and its new bytes are zero.
    EXPECT_TRUE(empty.setLength(3));
    EXPECT_EQ(bytesOf(empty), (std::vector<uint8_t>{0, 0, 0}));
    // In 32 bits 3 + UINT32_MAX wraps round to 2, which would pass for a shorter length if the sum
    // were not checked.
    EXPECT_FALSE(empty.extendBy(UINT32_MAX)) << "the sum overflows";
    EXPECT_FALSE(empty.appendBuffer(nullptr));
}

TEST_F(ByteBufferTest, ABoundedWrapShortensAndGrowsBackButNotPastItsBound)
{
    uint8_t sixteen[16] = {};
    ByteBuffer bounded(sixteen, 16, ByteBuffer::kWrap | ByteBuffer::kBounded);
    EXPECT_TRUE(bounded.setLength(4));
    EXPECT_TRUE(bounded.setLength(16));
    EXPECT_FALSE(bounded.setLength(17));
    EXPECT_EQ(bounded.length(), 16u);

    // Copied storage would normally grow, as the first test shows. With kBounded the starting
    // length of 8 is the limit, so even one more byte is refused.
    ByteBuffer boundedCopy(nullptr, 8, ByteBuffer::kCopy | ByteBuffer::kBounded);
    EXPECT_FALSE(boundedCopy.appendBytes(sixteen, 1)) << "growable, but bounded";
}

TEST_F(ByteBufferTest, HexTextAppendsPairsAndAFailureLeavesTheLength)
{
    // The digits may be of either case, and a null text appends nothing and succeeds. An odd
    // number of digits fails. In "00g0" the first pair is good and the second is not, so nothing
    // of the first may remain.
    const struct {
        const char* text;
        bool appended;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0aFf", true, {0x7E, 0x0A, 0xFF}},
        {"", true, {0x7E}},
        {nullptr, true, {0x7E}},
        {"abc", false, {0x7E}},
        {"0g", false, {0x7E}},
        {"00g0", false, {0x7E}},
    };
    for (const auto& c : cases) {
        // The byte already in the buffer shows that the text is appended after it and that a
        // failure leaves it in place.
        const uint8_t lead = 0x7E;
        ByteBuffer buffer(&lead, 1);
        EXPECT_EQ(buffer.appendHexText(c.text), c.appended) << (c.text ? c.text : "(null)");
        EXPECT_EQ(bytesOf(buffer), c.bytes) << (c.text ? c.text : "(null)");
    }

    ByteBuffer hex;
    const uint8_t bytes[] = {0x00, 0xAB};
    ASSERT_TRUE(hex.appendAsHex(bytes, 2));
    // A null source counts as zero bytes, here one, written as "00". It is the middle pair of the
    // expected text, between two copies of "00ab".
    ASSERT_TRUE(hex.appendAsHex(nullptr, 1));
    ByteBuffer source(bytes, 2);
    ASSERT_TRUE(hex.appendAsHex(source));
    EXPECT_EQ(textOf(hex), "00ab0000ab");
}

TEST_F(ByteBufferTest, ComparisonIsBytewiseThenByLengthAndTheHashIsTheContentsHash)
{
    const auto text = [](const char* t) { return reinterpret_cast<const uint8_t*>(t); };
    // Bytes compare as unsigned: 0xFF sorts after 0x01, though as a signed char it would be -1 and
    // sort before it. When one text starts the other, as "ab" does "abc", the shorter comes first.
    const struct {
        const char* ours;
        const char* theirs;
        uint32_t theirLength;
        int order;
    } cases[] = {
        {"ab", "abc", 3, -1}, {"abd", "abc", 3, 1}, {"abc", "abc", 3, 0},
        {"", "", 0, 0},       {"\xFF", "\x01", 1, 1}, {"ab", nullptr, 1, 1},
    };
    for (const auto& c : cases) {
        ByteBuffer ours(text(c.ours), uint32_t(std::strlen(c.ours)));
        EXPECT_EQ(ours.compare(text(c.theirs), c.theirLength), c.order) << c.ours << " against " << c.theirs;
    }
    ByteBuffer some(text("ab"), 2);
    // A null buffer sorts after this one, whereas null bytes with a length of 1 sorted before "ab"
    // in the table above.
    EXPECT_EQ(some.compare(nullptr), -1);
    EXPECT_FALSE(some.equals(nullptr));
    ByteBuffer same(text("ab"), 2);
    EXPECT_TRUE(some.equals(&same));
    EXPECT_TRUE(some.equalsBytes(text("ab"), 2));

    // Each step is h * 65587 + b, so {1, 2} gives 65587 + 2 = 65589. The byte is taken as signed:
    // 0xFF adds -1, which is 0xFFFFFFFF in 32 bits.
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t hash;
    } hashes[] = {
        {{}, 0},
        {{0x01}, 1},
        {{0xFF}, 0xFFFFFFFF},
        {{0x01, 0x02}, 65589},
        // Past one eight-byte turn: 1..9 folded by hand as h * 65587 + b.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, [] {
             uint32_t h = 0;
             for (uint32_t b = 1; b <= 9; ++b)
                 h = h * 65587u + b;
             return h;
         }()},
    };
    for (const auto& h : hashes) {
        EXPECT_EQ(contentHash(h.bytes.data(), uint32_t(h.bytes.size())), h.hash);
        ByteBuffer buffer(h.bytes.data(), uint32_t(h.bytes.size()));
        EXPECT_EQ(buffer.hash(), h.hash);
    }
    // With a null pointer the length is ignored and the hash is that of empty contents.
    EXPECT_EQ(contentHash(nullptr, 5), 0u);
}

TEST_F(ByteBufferTest, BitsPastACutReadClearWhenTheVectorGrowsAgain)
{
    BitVector bits(12);
    for (uint64_t i = 0; i < 12; ++i)
        ASSERT_TRUE(bits.setBit(true, i));
    EXPECT_FALSE(bits.setBit(true, 12));
    EXPECT_FALSE(bits.testBit(12));
    // Ten bits still need two bytes, so bits 10 and 11 stay in storage beside bits 8 and 9.
    // Lowering the count alone would bring their old ones back at the next resize.
    ASSERT_TRUE(bits.setBitCount(10));
    ASSERT_TRUE(bits.setBitCount(12));
    EXPECT_TRUE(bits.testBit(9));
    EXPECT_FALSE(bits.testBit(10));
    EXPECT_FALSE(bits.testBit(11));
    EXPECT_EQ(bits.byteCount(), 2u);

    ASSERT_TRUE(bits.setBitCount(40));
    EXPECT_EQ(bits.byteCount(), 5u);
    EXPECT_FALSE(bits.testBit(39)) << "grown bytes are zero";
    ASSERT_TRUE(bits.setBit(false, 0));
    // Bit 0 is the lowest of its byte: clearing it while bits 1 to 7 are set leaves 0xFE.
    EXPECT_EQ(bits.data()[0], 0xFE);

    const uint8_t bytes[] = {0x81, 0x00};
    // 0x81 has bits 0 and 7 set, and bit 8 is the first of the second byte, which is zero.
    BitVector fromBytes(bytes, 2);
    EXPECT_EQ(fromBytes.bitCount(), 16u);
    EXPECT_TRUE(fromBytes.testBit(0));
    EXPECT_TRUE(fromBytes.testBit(7));
    EXPECT_FALSE(fromBytes.testBit(8));
    // Null bytes are refused for any length but 0, which empties the vector.
    EXPECT_FALSE(fromBytes.assignBytes(nullptr, 1));
    EXPECT_TRUE(fromBytes.assignBytes(nullptr, 0));
    EXPECT_EQ(fromBytes.bitCount(), 0u);
}

} // namespace
} // namespace coreplayer::rtmfp
