// Ring positions: the modular arithmetic, arcs and fractions at the edges.

#include <gtest/gtest.h>

#include <cstring>

#include "player/net/rtmfp/base/RingPosition.h"

namespace coreplayer::rtmfp {
namespace {

RingPosition zero() { return RingPosition(); }
// The helpers return fresh copies, so a test can pass them straight in as operands without one
// operation spoiling the next.
RingPosition one()
{
    RingPosition p;
    p.setOne();
    return p;
}
RingPosition half()
{
    RingPosition p;
    p.setHalf();
    return p;
}
// The position one step below zero, with all 256 bits set.
RingPosition maximum()
{
    RingPosition p;
    p.setMaximum();
    return p;
}

TEST(RingPositionTest, ArithmeticModuloTheRing)
{
    RingPosition out;
    RingPosition::negate(zero(), out);
    EXPECT_TRUE(RingPosition::isZero(out));
    RingPosition::negate(one(), out);
    EXPECT_TRUE(RingPosition::equals(out, maximum()));
    RingPosition::add(maximum(), one(), out);
    EXPECT_TRUE(RingPosition::isZero(out)) << "wraps";
    RingPosition::subtract(zero(), one(), out);
    EXPECT_TRUE(RingPosition::equals(out, maximum()));
    RingPosition::add(half(), half(), out);
    EXPECT_TRUE(RingPosition::isZero(out));
    // Source and destination are the same object here. Halving 2^256 - 1 gives 2^255 - 1, one
    // below half: the top bit clears, and the last word stays full because a bit comes down from
    // the word above.
    RingPosition halved = maximum();
    RingPosition::halve(halved, halved);
    EXPECT_EQ(halved.word(0), 0x7FFFFFFFu);
    EXPECT_EQ(halved.word(7), 0xFFFFFFFFu) << "bits move down across words";
    EXPECT_TRUE(RingPosition::lessThan(halved, half()));
    EXPECT_TRUE(RingPosition::differs(halved, half()));

    // The distance is the shorter way round, in either direction. Zero and the maximum are
    // neighbours across the wrap, and half is the farthest two positions can be apart.
    RingPosition::ringDistance(zero(), maximum(), out);
    EXPECT_TRUE(RingPosition::equals(out, one()));
    RingPosition::ringDistance(maximum(), zero(), out);
    EXPECT_TRUE(RingPosition::equals(out, one()));
    RingPosition::ringDistance(zero(), half(), out);
    EXPECT_TRUE(RingPosition::equals(out, half()));

    // The arc runs upwards from the first argument to the second, and the third is the point
    // tested. From the maximum to one it passes zero, while from one to the maximum it covers
    // everything except zero.
    EXPECT_TRUE(RingPosition::onArc(maximum(), one(), zero())) << "the arc wraps";
    EXPECT_FALSE(RingPosition::onArc(one(), maximum(), zero()));
    EXPECT_TRUE(RingPosition::onArc(one(), maximum(), one())) << "both ends in";
    EXPECT_TRUE(RingPosition::onArc(one(), maximum(), maximum()));
    EXPECT_TRUE(RingPosition::onArc(half(), half(), half()));
}

TEST(RingPositionTest, BytesAndFractionsAtTheEdges)
{
    uint8_t bytes[32] = {};
    // The last byte is the least significant, so this spells the number 1.
    bytes[31] = 1;
    RingPosition p;
    p.fromBytes(bytes);
    EXPECT_TRUE(RingPosition::equals(p, one()));
    for (int i = 0; i < 32; ++i)
        bytes[i] = uint8_t(i * 9 + 1);
    p.fromBytes(bytes);
    // The first four bytes are 1, 10, 19 and 28, and word 0 takes them with the most significant
    // first.
    EXPECT_EQ(p.word(0), 0x010A131Cu);
    uint8_t back[32];
    p.toBytes(back);
    EXPECT_EQ(std::memcmp(back, bytes, 32), 0);

    RingPosition out;
    RingPosition::fromFraction(0.5, out);
    EXPECT_TRUE(RingPosition::equals(out, half()));
    EXPECT_EQ(RingPosition::toFraction(half()), 0.5);
    // 1.0 would be 2^256, which is zero on the ring, so the fraction is held at the maximum
    // instead. Negative fractions are held at zero.
    RingPosition::fromFraction(1.0, out);
    EXPECT_TRUE(RingPosition::equals(out, maximum()));
    RingPosition::fromFraction(-0.1, out);
    EXPECT_TRUE(RingPosition::isZero(out));
    EXPECT_EQ(RingPosition::toFraction(zero()), 0.0);
    // The maximum has more bits than a double can keep, so its fraction rounds up to exactly 1.0.
    EXPECT_EQ(RingPosition::toFraction(maximum()), 1.0);
    RingPosition::fromFraction(0.25, out);
    EXPECT_EQ(out.word(0), 0x40000000u);
    EXPECT_EQ(RingPosition::toFraction(out), 0.25) << "round trip";
    // 0.1 has no exact binary form, hence the tolerance. The fractions above are powers of two and
    // compare exactly.
    RingPosition::fromFraction(0.1, out);
    EXPECT_NEAR(RingPosition::toFraction(out), 0.1, 1e-15);
}

} // namespace
} // namespace coreplayer::rtmfp
