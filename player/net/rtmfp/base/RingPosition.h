#pragma once

// A position on the group overlay's ring of 2^256 (typically the digest of
// an identity) with the modular arithmetic the overlay needs: distances
// either way round, arcs, halving, and fractions of the ring for estimates
// such as a group's size from its neighbours' spacing.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class RingPosition : public RefObject {
public:
    static constexpr int kWords = 8;

    RingPosition() = default;
    RingPosition(const RingPosition& other) : RefObject() { assign(other); }
    void assign(const RingPosition& other);

    // The 32 bytes as one big-endian number.
    void fromBytes(const uint8_t bytes[32]);
    void toBytes(uint8_t bytes[32]) const;
    void setZero();
    void setOne();
    // 2^255, the point opposite 0.
    void setHalf();
    void setMaximum();

    uint32_t word(int index) const { return m_words[index]; }

    static void add(const RingPosition& a, const RingPosition& b, RingPosition& out);
    // 2^256 - a; 0 stays 0.
    static void negate(const RingPosition& a, RingPosition& out);
    static void subtract(const RingPosition& a, const RingPosition& b, RingPosition& out);
    // One bit right; out may be a.
    static void halve(const RingPosition& a, RingPosition& out);
    static bool lessThan(const RingPosition& a, const RingPosition& b);
    static bool equals(const RingPosition& a, const RingPosition& b);
    static bool differs(const RingPosition& a, const RingPosition& b) { return !equals(a, b); }
    static bool isZero(const RingPosition& a);
    // The shorter way round, 0 to 2^255.
    static void ringDistance(const RingPosition& a, const RingPosition& b, RingPosition& out);
    // Whether p lies on the arc going up from from to to, both ends in.
    static bool onArc(const RingPosition& from, const RingPosition& to, const RingPosition& p);
    // a / 2^256, in [0, 1].
    static double toFraction(const RingPosition& a);
    // x <= 0 gives 0, x >= 1 the maximum.
    static void fromFraction(double x, RingPosition& out);

private:
    // Most significant first.
    uint32_t m_words[kWords] = {};
};

} // namespace coreplayer::rtmfp
