#pragma once

// The 2-D matrix of the display: a..d in 16.16 fixed point (form 0) or as
// float32 bits (form 1), the translation integer twips in both. A point maps
// as x' = a·x + c·y + tx, y' = b·x + d·y + ty. The rounding of every
// operation is part of its contract: drawing, bounds and hit tests must agree
// to the twip. Operations that convert an operand in place say so.

#include <bit>
#include <cstdint>

#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;

struct FloatPoint {
    float x = 0;
    float y = 0;
};

struct MATRIX {
    enum Form : int32_t { kFixed = 0, kFloat = 1, kFixedInverting = 2 };
    static constexpr int32_t kOne = 0x10000;

    // Raw bits: 16.16 values or float32 bit patterns, by form.
    int32_t a = kOne;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = kOne;
    int32_t tx = 0;
    int32_t ty = 0;
    int32_t form = kFixed;

    bool isFloat() const { return form & 1; }
    float fa() const { return std::bit_cast<float>(a); }
    float fb() const { return std::bit_cast<float>(b); }
    float fc() const { return std::bit_cast<float>(c); }
    float fd() const { return std::bit_cast<float>(d); }
    void setFloats(float na, float nb, float nc, float nd);

    // New matrices are float when a player follows the rules of version 8
    // and later, else fixed.
    static bool playerUsesFloat(const CorePlayer* player);

    static void setIdentity(MATRIX& m, const CorePlayer* player);
    static void setScaleFixed(int32_t sx, int32_t sy, MATRIX& out);
    static void setScaleFloat(MATRIX& out, float sx, float sy);
    static void setTranslation(int32_t tx, int32_t ty, MATRIX& out, const CorePlayer* player);
    static void setRotationFixed(int32_t angle, MATRIX& out);
    static void setRotation(MATRIX& out, float degrees);
    static void setFromDoubles(MATRIX& m, int32_t tx, int32_t ty, double a, double b, double c, double d);
    static double getA(const MATRIX& m);
    static double getB(const MATRIX& m);
    static double getC(const MATRIX& m);
    static double getD(const MATRIX& m);
    static void setA(MATRIX& m, double value);
    static void setB(MATRIX& m, double value);
    static void setC(MATRIX& m, double value);
    static void setD(MATRIX& m, double value);
    static void toFloat(MATRIX& m);
    static void toFixed(MATRIX& m);

    static void transformPoint(const MATRIX& m, const SPOINT& p, SPOINT& out);
    static void deltaTransformPoint(const MATRIX& m, const SPOINT& p, SPOINT& out);
    static void transformFloatPoint(const MATRIX& m, const FloatPoint& p, FloatPoint& out);
    static void transformCorners(const MATRIX& m, const SRECT& r, SPOINT& out0, SPOINT& out1, SPOINT& out2);
    static void transformRect(const MATRIX& m, const SRECT& r, SRECT& out);

    // m1 first, then m2; out may be either. A fixed operand beside a float
    // one is converted to float in place.
    static void concat(MATRIX& m1, MATRIX& m2, MATRIX& out);
    static void concatFloat(const MATRIX& m1, const MATRIX& m2, MATRIX& out, bool roundHalfUp);
    // False, and the player's identity in out, for a singular m; out must
    // not be m.
    static bool invert(const MATRIX& m, MATRIX& out, const CorePlayer* player);

    static bool isIdentity(const MATRIX& m);
    static bool isRotatedOrSkewed(const MATRIX& m);
    static bool isUprightScale(const MATRIX& m);
    static bool isNearIdentity(const MATRIX& m);
    static bool equalWithinFixed(const MATRIX& m1, const MATRIX& m2, int32_t tolerance);
    static bool equalWithinFloat(const MATRIX& m1, const MATRIX& m2, double tolerance);
    // m2 takes m1's form in place.
    static bool equalWithin(const MATRIX& m1, MATRIX& m2, int32_t tolerance16);
    // Both take the player's form in place.
    static bool equalLinearWithin(MATRIX& m1, MATRIX& m2, double tolerance, const CorePlayer* player);

    static int32_t scaleLength(const MATRIX& m, int32_t n);
    static void mapRect(const SRECT& from, const SRECT& to, MATRIX& out, const CorePlayer* player);
    static void fromTriangles(const SPOINT t0[3], const SPOINT t1[3], MATRIX& out);
    // Scales and angle in 16.16; skewed when the matrix is more than a scale
    // and a rotation.
    static void decompose(const MATRIX& m, SPOINT& outScale, int32_t& outAngle, bool* outSkewed, int32_t swfVersion);
    // Both operands take the player's form in place.
    static void interpolate(MATRIX& m0, MATRIX& m1, int32_t ratio, MATRIX& out, const CorePlayer* player);
};

} // namespace coreplayer
