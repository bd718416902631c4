// The protocol's variable-length integers and options.

#include <gtest/gtest.h>

#include <vector>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/Vlu.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

class VluTest : public TVgc::HeapFixture {};

TEST_F(VluTest, ValuesEncodeAndDecodeInGroupsOfSevenBits)
{
    // Groups go out highest first, with the top bit set on all but the last byte: 128 is 1 * 128 +
    // 0, so 0x81, 0x00. UINT64_MAX needs ten bytes, nine full groups and one leading bit.
    const struct {
        uint64_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {UINT64_MAX, {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        uint8_t encoded[kMaxVluBytes] = {};
        const uint32_t length = encodeVlu(c.value, encoded);
        EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + length), c.bytes) << c.value;
        // A null output only measures, and must give the same length as a real write.
        EXPECT_EQ(encodeVlu(c.value, nullptr), length);
        uint64_t decoded = 0;
        EXPECT_EQ(decodeVlu(c.bytes.data(), &decoded, c.bytes.data() + c.bytes.size()), c.bytes.size()) << c.value;
        EXPECT_EQ(decoded, c.value);
        EXPECT_EQ(decodeVlu(c.bytes.data(), nullptr, nullptr), c.bytes.size()) << "no limit";
    }
}

TEST_F(VluTest, DecodingFailsAtTheEndAndSaturatesPastSixtyFourBits)
{
    // The set top bit promises another byte, but the limit comes first.
    const uint8_t open[] = {0x81};
    uint64_t value = 5;
    EXPECT_EQ(decodeVlu(open, &value, open + 1), 0u);
    EXPECT_EQ(value, 5u) << "stored only on success";
    EXPECT_EQ(decodeVlu(nullptr, &value, nullptr), 0u);

    // Twelve groups are 84 bits. All twelve bytes are consumed and the value stops at the maximum
    // instead of wrapping.
    std::vector<uint8_t> long_(11, 0xFF);
    long_.push_back(0x7F);
    ASSERT_EQ(decodeVlu(long_.data(), &value, long_.data() + long_.size()), 12u);
    EXPECT_EQ(value, UINT64_MAX);

    // A length is accepted only if that many bytes follow it: 3 fails with two left, 2 passes, and
    // 0x81, 0x00 asks for 128 with one left. Failure reports 0 consumed and a count of 0.
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t consumed;
        uint32_t count;
    } lengths[] = {
        {{0x03, 0xAA, 0xBB}, 0, 0},
        {{0x02, 0xAA, 0xBB}, 1, 2},
        {{0x00}, 1, 0},
        {{0x81, 0x00, 0x00}, 0, 0},
    };
    for (const auto& l : lengths) {
        uint32_t count = 0;
        EXPECT_EQ(decodeVluLength(l.bytes.data(), &count, l.bytes.data() + l.bytes.size()), l.consumed);
        EXPECT_EQ(count, l.count);
    }
    const uint8_t two[] = {0x01, 0xAA};
    EXPECT_EQ(decodeVluLength(two + 1, nullptr, two), 0u) << "an end before the start";
}

TEST_F(VluTest, AnOptionIsItsLengthTypeAndValueAndAFailureLeavesTheBuffer)
{
    ByteBuffer buffer;
    const uint8_t value[] = {0x0A, 0x0B};
    // The length counts the type as well as the value, so two value bytes give 3. The number 300
    // is 2 * 128 + 44, hence 0x82, 0x2C.
    ASSERT_TRUE(appendOption(1, value, 2, &buffer));
    ASSERT_TRUE(appendVlu(300, &buffer));
    EXPECT_EQ(std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.length()),
              (std::vector<uint8_t>{0x03, 0x01, 0x0A, 0x0B, 0x82, 0x2C}));
    EXPECT_FALSE(appendVlu(1, nullptr));

    // Room for the length and the type, not the value.
    uint8_t room[3] = {};
    ByteBuffer bounded(room, 3, ByteBuffer::kWrap | ByteBuffer::kBounded);
    // One byte is in use and two are free, while the option needs four. What was written before
    // the failure must be taken back.
    ASSERT_TRUE(bounded.setLength(1));
    EXPECT_FALSE(appendOption(1, value, 2, &bounded));
    EXPECT_EQ(bounded.length(), 1u);
}

} // namespace
} // namespace coreplayer::rtmfp
