/*
 * Does matrix arithmetic on entries kept as 32-bit words that hold either 16.16 numbers or float
 * bits, as the form field says. The player's version picks the form for new matrices; operations
 * on two matrices bring both to one form first, and several do so in the caller's own objects.
 * Translations stay integers in both forms. Points are mapped as x' = a * x + c * y + tx and y' =
 * b * x + d * y + ty, and a product applies its first matrix first. Anything that reads entries
 * through fa() to fd() needs the float form in place beforehand.
 */
#include "player/geom/Matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/FixedTrig.h"
#include "player/geom/FixedPoint.h"

namespace coreplayer {

namespace {

constexpr float kFixedToFloat = 1.0f / 65536.0f;
constexpr double kNearZero = 1.0 / 4096.0;
// The same limit as kNearZero, since 16 / 65536 is 1 / 4096.
constexpr int32_t kNearZeroFixed = 16;
// The first version whose matrices are float.
constexpr int32_t kFirstFloatVersion = 8;

// Sums of 32-bit coordinates wrap.
int32_t wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t roundToInt(float value)
{
    return static_cast<int32_t>(std::lrintf(value));
}

int32_t toFixedBits(double value)
{
    return static_cast<int32_t>(std::lrintf(static_cast<float>(value) * 65536.0f));
}

// Cuts towards zero, where toFixedBits rounds: 0.3 gives 19660 here and 19661 there. The clamp
// comes before the cast because converting a double outside the int32 range is undefined.
int32_t saturatingFixed(double value)
{
    return static_cast<int32_t>(std::clamp(std::trunc(value * 65536.0), double{INT32_MIN}, double{INT32_MAX}));
}

// (x·y + 0x8000) >> 16 on 64 bits, for the morph interpolation.
int64_t fixedMul64(int64_t x, int64_t y)
{
    return (x * y + 0x8000) >> 16;
}

// True for zero of either sign and for denormals, whose reciprocal can overflow to infinity.
bool exponentIsZero(float value)
{
    return (std::bit_cast<uint32_t>(value) & 0x7f800000u) == 0;
}

// A float matrix with a float translation, for triangle mapping.
struct FloatAffine {
    float a, b, c, d, tx, ty;
};

// The matrix that takes (0, 0), (1, 0) and (0, 1) to the three corners in order.
FloatAffine triangleMatrix(const SPOINT t[3])
{
    return FloatAffine{static_cast<float>(t[1].x - t[0].x), static_cast<float>(t[1].y - t[0].y), static_cast<float>(t[2].x - t[0].x),
                       static_cast<float>(t[2].y - t[0].y), static_cast<float>(t[0].x), static_cast<float>(t[0].y)};
}

FloatAffine invertAffine(const FloatAffine& m)
{
    if (m.b == 0 && m.c == 0) {
        const float a = 1 / m.a;
        const float d = 1 / m.d;
        return FloatAffine{a, 0, 0, d, -(m.tx * a), -(m.ty * d)};
    }
    const float ad = m.a * m.d;
    const float bc = m.b * m.c;
    const float det = ad - bc;
    if (det == 0)
        return FloatAffine{1, 0, 0, 1, 0, 0};
    const float a = m.d / det;
    const float b = -m.b / det;
    const float c = -m.c / det;
    const float d = m.a / det;
    return FloatAffine{a, b, c, d, -(m.tx * a + m.ty * c), -(m.tx * b + m.ty * d)};
}

// Bit number of the highest set bit: 16 for 0x10000, and -1 for 0.
int32_t highestBit(uint32_t value)
{
    return 31 - std::countl_zero(value);
}

// Shifts left for k of 0 or more and right otherwise. The left shift is done unsigned, so bits
// pushed out at the top are dropped without signed overflow.
int32_t scaleElement(int32_t e, int32_t k)
{
    return k >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(e) << k) : e >> -k;
}

} // namespace

// Stores the bit patterns and marks the form together, so the two cannot disagree. The translation
// is left as it was.
void MATRIX::setFloats(float na, float nb, float nc, float nd)
{
    a = std::bit_cast<int32_t>(na);
    b = std::bit_cast<int32_t>(nb);
    c = std::bit_cast<int32_t>(nc);
    d = std::bit_cast<int32_t>(nd);
    form = kFloat;
}

bool MATRIX::playerUsesFloat(const CorePlayer* player)
{
    // Without a player the fixed form is used.
    return player && player->swfVersion() >= kFirstFloatVersion;
}

void MATRIX::setIdentity(MATRIX& m, const CorePlayer* player)
{
    m = MATRIX{};
    if (playerUsesFloat(player))
        m.setFloats(1, 0, 0, 1);
}

void MATRIX::setScaleFixed(int32_t sx, int32_t sy, MATRIX& out)
{
    out = MATRIX{sx, 0, 0, sy, 0, 0, kFixed};
}

void MATRIX::setScaleFloat(MATRIX& out, float sx, float sy)
{
    out = MATRIX{};
    out.setFloats(sx, 0, 0, sy);
}

void MATRIX::setTranslation(int32_t tx, int32_t ty, MATRIX& out, const CorePlayer* player)
{
    setIdentity(out, player);
    out.tx = tx;
    out.ty = ty;
}

void MATRIX::setRotationFixed(int32_t angle, MATRIX& out)
{
    const int32_t cosine = fixedCos(angle, 16, 16);
    const int32_t sine = fixedSin(angle, 16, 16);
    // c is the negated sine, so a positive angle turns the x axis towards positive y, which points
    // down.
    out = MATRIX{cosine, sine, wrap(-int64_t{sine}), cosine, 0, 0, kFixed};
}

void MATRIX::setRotation(MATRIX& out, float degrees)
{
    const double radians = static_cast<double>(degrees) * 0.017453292522222223;
    const auto cosine = static_cast<float>(std::cos(radians));
    const auto sine = static_cast<float>(std::sin(radians));
    out = MATRIX{};
    out.setFloats(cosine, sine, -sine, cosine);
}

// Keeps the form m already has, so the caller must have set it. Fixed entries are cut towards zero
// here, while setA to setD round them.
void MATRIX::setFromDoubles(MATRIX& m, int32_t tx, int32_t ty, double a, double b, double c, double d)
{
    m.tx = tx;
    m.ty = ty;
    if (m.isFloat()) {
        m.setFloats(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d));
        return;
    }
    m.a = saturatingFixed(a);
    m.b = saturatingFixed(b);
    m.c = saturatingFixed(c);
    m.d = saturatingFixed(d);
}

namespace {

double elementValue(const MATRIX& m, int32_t bits)
{
    return m.isFloat() ? std::bit_cast<float>(bits) : bits / 65536.0;
}

void setElement(MATRIX& m, int32_t& bits, double value)
{
    bits = m.isFloat() ? std::bit_cast<int32_t>(static_cast<float>(value)) : toFixedBits(value);
}

} // namespace

double MATRIX::getA(const MATRIX& m) { return elementValue(m, m.a); }
double MATRIX::getB(const MATRIX& m) { return elementValue(m, m.b); }
double MATRIX::getC(const MATRIX& m) { return elementValue(m, m.c); }
double MATRIX::getD(const MATRIX& m) { return elementValue(m, m.d); }
void MATRIX::setA(MATRIX& m, double value) { setElement(m, m.a, value); }
void MATRIX::setB(MATRIX& m, double value) { setElement(m, m.b, value); }
void MATRIX::setC(MATRIX& m, double value) { setElement(m, m.c, value); }
void MATRIX::setD(MATRIX& m, double value) { setElement(m, m.d, value); }

// Changes m in place. A float has 24 significant bits, so larger entries lose their lowest ones:
// 0x1000001 becomes 0x1000000.
void MATRIX::toFloat(MATRIX& m)
{
    if (m.isFloat())
        return;
    m.setFloats(static_cast<float>(m.a) * kFixedToFloat, static_cast<float>(m.b) * kFixedToFloat, static_cast<float>(m.c) * kFixedToFloat,
                static_cast<float>(m.d) * kFixedToFloat);
}

void MATRIX::toFixed(MATRIX& m)
{
    if (!m.isFloat())
        return;
    const float a = m.fa(), b = m.fb(), c = m.fc(), d = m.fd();
    // Rounds to nearest, so a fixed entry that fitted in a float comes back unchanged.
    m.a = roundToInt(a * 65536.0f);
    m.b = roundToInt(b * 65536.0f);
    m.c = roundToInt(c * 65536.0f);
    m.d = roundToInt(d * 65536.0f);
    m.form = kFixed;
}

void MATRIX::transformPoint(const MATRIX& m, const SPOINT& p, SPOINT& out)
{
    // The integer test serves both forms because 0.0f has no bits set. A negative zero fails it
    // and takes the general path, which gives the same point.
    const bool axisAligned = m.b == 0 && m.c == 0;
    if (m.isFloat()) {
        const auto x = static_cast<float>(p.x);
        const auto y = static_cast<float>(p.y);
        if (axisAligned) {
            out = SPOINT{wrap(int64_t{m.tx} + roundToInt(m.fa() * x)), wrap(int64_t{m.ty} + roundToInt(m.fd() * y))};
            return;
        }
        // The float form adds the products and rounds once.
        const float sx = m.fc() * y + m.fa() * x;
        const float sy = m.fb() * x + m.fd() * y;
        out = SPOINT{wrap(int64_t{m.tx} + roundToInt(sx)), wrap(int64_t{m.ty} + roundToInt(sy))};
        return;
    }
    if (axisAligned) {
        out = SPOINT{wrap(int64_t{m.tx} + fixedMul(m.a, p.x)), wrap(int64_t{m.ty} + fixedMul(m.d, p.y))};
        return;
    }
    // Each product is rounded by itself, so the result can differ from the float form's: with a
    // and c at 0x8000 the point (1, 1) gives x = 1 + 1 = 2, where floats give 0.5 + 0.5 = 1.
    out = SPOINT{wrap(int64_t{m.tx} + fixedMul(m.a, p.x) + fixedMul(m.c, p.y)), wrap(int64_t{m.ty} + fixedMul(m.d, p.y) + fixedMul(m.b, p.x))};
}

// Maps a distance, not a place: the translation is left out. invertFixed and scaleLength build on
// this.
void MATRIX::deltaTransformPoint(const MATRIX& m, const SPOINT& p, SPOINT& out)
{
    if (m.isFloat()) {
        const auto x = static_cast<float>(p.x);
        const auto y = static_cast<float>(p.y);
        const float sx = m.fc() == 0.0f ? m.fa() * x : m.fa() * x + m.fc() * y;
        const float sy = m.fb() == 0.0f ? m.fd() * y : m.fb() * x + m.fd() * y;
        out = SPOINT{roundToInt(sx), roundToInt(sy)};
        return;
    }
    const int64_t x = int64_t{fixedMul(p.x, m.a)} + (m.c ? fixedMul(p.y, m.c) : 0);
    const int64_t y = int64_t{fixedMul(p.y, m.d)} + (m.b ? fixedMul(p.x, m.b) : 0);
    out = SPOINT{wrap(x), wrap(y)};
}

// Reads the entries as floats without looking at the form, so m must already be in float form. The
// result is not rounded.
void MATRIX::transformFloatPoint(const MATRIX& m, const FloatPoint& p, FloatPoint& out)
{
    const auto tx = static_cast<float>(m.tx);
    const auto ty = static_cast<float>(m.ty);
    if (m.b == 0 && m.c == 0) {
        out = FloatPoint{m.fa() * p.x + tx, m.fd() * p.y + ty};
        return;
    }
    out = FloatPoint{m.fa() * p.x + m.fc() * p.y + tx, m.fb() * p.x + m.fd() * p.y + ty};
}

// Three corners are enough: an affine map keeps the rectangle a parallelogram, so the fourth is
// out1 + out2 - out0 up to rounding.
void MATRIX::transformCorners(const MATRIX& m, const SRECT& r, SPOINT& out0, SPOINT& out1, SPOINT& out2)
{
    transformPoint(m, SPOINT{r.xmin, r.ymin}, out0);
    transformPoint(m, SPOINT{r.xmax, r.ymin}, out1);
    transformPoint(m, SPOINT{r.xmin, r.ymax}, out2);
}

void MATRIX::transformRect(const MATRIX& m, const SRECT& r, SRECT& out)
{
    // An empty rectangle stays empty; otherwise its marker values would be moved like coordinates.
    if (r.isEmpty()) {
        out.setEmpty();
        return;
    }
    // Under rotation or skew any corner can be the outermost, so all four are mapped and their
    // bounding box is the answer.
    if (m.b != 0 || m.c != 0) {
        SPOINT corner;
        transformPoint(m, SRECT::getCorner(r, 0), corner);
        SRECT bounds{corner.x, corner.x, corner.y, corner.y};
        for (int32_t i = 1; i < 4; ++i) {
            transformPoint(m, SRECT::getCorner(r, i), corner);
            bounds.xmin = std::min(bounds.xmin, corner.x);
            bounds.xmax = std::max(bounds.xmax, corner.x);
            bounds.ymin = std::min(bounds.ymin, corner.y);
            bounds.ymax = std::max(bounds.ymax, corner.y);
        }
        out = bounds;
        return;
    }
    int32_t x1, x2, y1, y2;
    if (m.isFloat()) {
        x1 = roundToInt(static_cast<float>(r.xmin) * m.fa());
        x2 = roundToInt(static_cast<float>(r.xmax) * m.fa());
        y1 = roundToInt(static_cast<float>(r.ymin) * m.fd());
        y2 = roundToInt(static_cast<float>(r.ymax) * m.fd());
    } else {
        x1 = fixedMul(r.xmin, m.a);
        x2 = fixedMul(r.xmax, m.a);
        y1 = fixedMul(r.ymin, m.d);
        y2 = fixedMul(r.ymax, m.d);
    }
    // A negative scale swaps the sides, hence min and max: x from 10 to 30 with a = -1 and tx =
    // 100 gives -10 and -30, and so 70 to 90.
    out = SRECT{wrap(int64_t{std::min(x1, x2)} + m.tx), wrap(int64_t{std::max(x1, x2)} + m.tx), wrap(int64_t{std::min(y1, y2)} + m.ty),
                wrap(int64_t{std::max(y1, y2)} + m.ty)};
}

// m1 is applied first, then m2: scale 2 with tx 10 followed by scale 3 with tx 5 gives scale 6 and
// tx 10 * 3 + 5 = 35. If one matrix is float, both arguments are turned to float in place, so a
// caller that needs its fixed matrix must pass a copy.
void MATRIX::concat(MATRIX& m1, MATRIX& m2, MATRIX& out)
{
    const bool shortForm = m1.b == 0 && m1.c == 0 && m2.b == 0 && m2.c == 0;
    // Built apart from the arguments, so out may be m1 or m2.
    MATRIX r;
    if (m1.isFloat() || m2.isFloat()) {
        toFloat(m1);
        toFloat(m2);
        const float a1 = m1.fa(), b1 = m1.fb(), c1 = m1.fc(), d1 = m1.fd();
        const float a2 = m2.fa(), b2 = m2.fb(), c2 = m2.fc(), d2 = m2.fd();
        const auto tx1 = static_cast<float>(m1.tx);
        const auto ty1 = static_cast<float>(m1.ty);
        if (shortForm) {
            r.setFloats(a1 * a2, 0, 0, d1 * d2);
            r.tx = wrap(int64_t{m2.tx} + roundToInt(tx1 * a2));
            r.ty = wrap(int64_t{m2.ty} + roundToInt(ty1 * d2));
        } else {
            r.setFloats(a1 * a2 + b1 * c2, a1 * b2 + b1 * d2, c1 * a2 + d1 * c2, c1 * b2 + d1 * d2);
            r.tx = wrap(int64_t{m2.tx} + roundToInt(tx1 * a2 + ty1 * c2));
            r.ty = wrap(int64_t{m2.ty} + roundToInt(ty1 * d2 + tx1 * b2));
        }
    } else if (shortForm) {
        r = MATRIX{fixedMul(m2.a, m1.a), 0, 0, fixedMul(m2.d, m1.d), wrap(int64_t{m2.tx} + fixedMul(m2.a, m1.tx)),
                   wrap(int64_t{m2.ty} + fixedMul(m1.ty, m2.d)), kFixed};
    } else {
        r.a = wrap(int64_t{fixedMul(m2.c, m1.b)} + fixedMul(m2.a, m1.a));
        r.b = wrap(int64_t{fixedMul(m1.a, m2.b)} + fixedMul(m1.b, m2.d));
        r.c = wrap(int64_t{fixedMul(m1.c, m2.a)} + fixedMul(m1.d, m2.c));
        r.d = wrap(int64_t{fixedMul(m1.c, m2.b)} + fixedMul(m1.d, m2.d));
        r.tx = wrap(int64_t{m2.tx} + fixedMul(m2.a, m1.tx) + fixedMul(m1.ty, m2.c));
        r.ty = wrap(int64_t{m2.ty} + fixedMul(m1.ty, m2.d) + fixedMul(m1.tx, m2.b));
        r.form = kFixed;
    }
    out = r;
}

void MATRIX::concatFloat(const MATRIX& m1, const MATRIX& m2, MATRIX& out, bool roundHalfUp)
{
    // Unlike concat this converts copies, and the arguments keep their form.
    MATRIX f1 = m1, f2 = m2;
    toFloat(f1);
    toFloat(f2);
    const float a1 = f1.fa(), b1 = f1.fb(), c1 = f1.fc(), d1 = f1.fd();
    const float a2 = f2.fa(), b2 = f2.fb(), c2 = f2.fc(), d2 = f2.fd();
    const auto tx1 = static_cast<float>(m1.tx), ty1 = static_cast<float>(m1.ty);
    // The translation is added as a float before rounding, while concat rounds the products and
    // then adds integers, so the two can differ for large translations.
    const float tx = (static_cast<float>(m2.tx) + tx1 * a2) + ty1 * c2;
    const float ty = (static_cast<float>(m2.ty) + ty1 * d2) + tx1 * b2;
    MATRIX r;
    r.setFloats(a1 * a2 + b1 * c2, a1 * b2 + b1 * d2, c1 * a2 + d1 * c2, c1 * b2 + d1 * d2);
    // The two roundings part at halves: 2.5 becomes 3 here, and 2 with roundToInt in the default
    // rounding mode.
    r.tx = roundHalfUp ? static_cast<int32_t>(std::floor(tx + 0.5f)) : roundToInt(tx);
    r.ty = roundHalfUp ? static_cast<int32_t>(std::floor(ty + 0.5f)) : roundToInt(ty);
    out = r;
}

namespace {

bool invertFloat(const MATRIX& m, MATRIX& out)
{
    const float a = m.fa(), b = m.fb(), c = m.fc(), d = m.fd();
    const auto tx = static_cast<float>(m.tx), ty = static_cast<float>(m.ty);
    if (b != 0 || c != 0) {
        const float ad = a * d;
        const float bc = b * c;
        const float det = ad - bc;
        if (det == 0)
            return false;
        out.setFloats(d / det, -b / det, -c / det, a / det);
        // Uses the inverse entries just stored, so setFloats has to come first. The old
        // translation was copied above, which lets out be m itself.
        out.tx = -roundToInt(out.fc() * ty + tx * out.fa());
        out.ty = -roundToInt(tx * out.fb() + out.fd() * ty);
        return true;
    }
    if (exponentIsZero(a) || exponentIsZero(d))
        return false;
    out.setFloats(1 / a, 0, 0, 1 / d);
    out.tx = -roundToInt(out.fa() * tx);
    out.ty = -roundToInt(out.fd() * ty);
    return true;
}

bool invertFixed(const MATRIX& m, MATRIX& out)
{
    // out may arrive marked as float. This form has bit 0 clear, so deltaTransformPoint below
    // reads the new entries as fixed point before the final form is set.
    out.form = MATRIX::kFixedInverting;
    if (m.b == 0 && m.c == 0) {
        if (m.a == 0 || m.d == 0)
            return false;
        out.a = fixedDiv(0x10000, m.a);
        out.d = fixedDiv(0x10000, m.d);
        out.b = out.c = 0;
        out.tx = wrap(-int64_t{fixedMul(m.tx, out.a)});
        out.ty = wrap(-int64_t{fixedMul(m.ty, out.d)});
        out.form = MATRIX::kFixed;
        return true;
    }
    // Negated in 64 bits, because the magnitude of INT32_MIN does not fit in an int32.
    const auto magnitude = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? -int64_t{v} : v); };
    // The highest bit of the four magnitudes combined is that of the largest one.
    const uint32_t mag = magnitude(m.a) | magnitude(m.b) | magnitude(m.c) | magnitude(m.d);
    const int32_t top = highestBit(mag);
    const int32_t f = top >= 29 ? 0 : 29 - top;
    // Chooses the shift that keeps the determinant's products within 32 bits. With a largest entry
    // of 1.0, top is 16, f is 13 and s is 6. Small entries give an s of 0 or less, and their
    // products fit unshifted.
    const int32_t s = 32 - 2 * f;
    int32_t det;
    if (s > 0) {
        const int64_t half = int64_t{1} << (s - 1);
        det = wrap(((int64_t{m.a} * m.d + half) >> s) - ((int64_t{m.b} * m.c + half) >> s));
    } else {
        det = wrap(int64_t{wrap(int64_t{m.a} * m.d)} - wrap(int64_t{m.b} * m.c));
    }
    if (det == 0)
        return false;
    // Brings the entries to the determinant's scale, so that fixedDiv yields plain 16.16. For a
    // quarter turn with b = 0x10000 and c = -0x10000, s is 6, det is 2^26 and k is 10; b becomes
    // 2^26 and out.b is -0x10000.
    const int32_t k = 16 - std::max(s, 0);
    const int32_t a = scaleElement(m.a, k), b = scaleElement(m.b, k), c = scaleElement(m.c, k), d = scaleElement(m.d, k);
    out.a = d ? fixedDiv(d, det) : 0;
    out.b = b ? wrap(-int64_t{fixedDiv(b, det)}) : 0;
    out.c = c ? wrap(-int64_t{fixedDiv(c, det)}) : 0;
    out.d = a ? fixedDiv(a, det) : 0;
    SPOINT moved;
    // The inverse translation is the old one passed through the inverted entries and negated, so
    // those entries must be complete by now.
    MATRIX::deltaTransformPoint(out, SPOINT{m.tx, m.ty}, moved);
    out.tx = wrap(-int64_t{moved.x});
    out.ty = wrap(-int64_t{moved.y});
    out.form = MATRIX::kFixed;
    return true;
}

} // namespace

bool MATRIX::invert(const MATRIX& m, MATRIX& out, const CorePlayer* player)
{
    if (m.isFloat() ? invertFloat(m, out) : invertFixed(m, out))
        return true;
    // A failed inversion may have left out partly written or in the inverting form. The identity
    // replaces it, in the player's form and not necessarily in m's.
    setIdentity(out, player);
    return false;
}

bool MATRIX::isIdentity(const MATRIX& m)
{
    if (m.tx || m.ty)
        return false;
    if (m.isFloat())
        return m.fa() == 1 && m.fd() == 1 && m.fb() == 0 && m.fc() == 0;
    return m.a == kOne && m.d == kOne && m.b == 0 && m.c == 0;
}

bool MATRIX::isRotatedOrSkewed(const MATRIX& m)
{
    const double a = getA(m), b = getB(m), c = getC(m), d = getD(m);
    // A quarter turn, with a and d both 0, does not count, since it keeps rectangles parallel to
    // the axes.
    return !((b == 0 && c == 0) || (a == 0 && d == 0));
}

// Mirrored and zero scales fail too, as a and d must be above 0.
bool MATRIX::isUprightScale(const MATRIX& m)
{
    if (m.isFloat())
        return std::fabs(m.fb()) <= kNearZero && std::fabs(m.fc()) <= kNearZero && m.fa() > 0 && m.fd() > 0;
    return std::llabs(m.b) <= kNearZeroFixed && std::llabs(m.c) <= kNearZeroFixed && m.a > 0 && m.d > 0;
}

bool MATRIX::isNearIdentity(const MATRIX& m)
{
    if (m.isFloat()) {
        return std::fabs(double{m.fa()} - 1) <= kNearZero && std::fabs(double{m.fb()}) <= kNearZero && std::fabs(double{m.fc()}) <= kNearZero &&
               std::fabs(double{m.fd()} - 1) <= kNearZero;
    }
    return std::llabs(int64_t{m.a} - kOne) <= kNearZeroFixed && std::llabs(m.b) <= kNearZeroFixed && std::llabs(m.c) <= kNearZeroFixed &&
           std::llabs(int64_t{m.d} - kOne) <= kNearZeroFixed;
}

bool MATRIX::equalWithinFixed(const MATRIX& m1, const MATRIX& m2, int32_t tolerance)
{
    const auto near = [tolerance](int32_t x, int32_t y) { return std::llabs(int64_t{x} - y) <= tolerance; };
    // One tolerance covers entries and translation in raw units: 16 allows 1 / 4096 in an entry
    // but 16 whole units in tx.
    return near(m1.a, m2.a) && near(m1.b, m2.b) && near(m1.c, m2.c) && near(m1.d, m2.d) && near(m1.tx, m2.tx) && near(m1.ty, m2.ty);
}

bool MATRIX::equalWithinFloat(const MATRIX& m1, const MATRIX& m2, double tolerance)
{
    const auto near = [tolerance](double x, double y) { return std::fabs(x - y) <= tolerance; };
    return near(m1.fa(), m2.fa()) && near(m1.fb(), m2.fb()) && near(m1.fc(), m2.fc()) && near(m1.fd(), m2.fd()) && near(m1.tx, m2.tx) &&
           near(m1.ty, m2.ty);
}

bool MATRIX::equalWithin(const MATRIX& m1, MATRIX& m2, int32_t tolerance16)
{
    if (m1.isFloat()) {
        toFloat(m2);
        // The divided tolerance applies to the translation as well, so with any tolerance below
        // 65536 the integer translations must be equal here, which is stricter than the fixed
        // comparison.
        return equalWithinFloat(m1, m2, tolerance16 / 65536.0);
    }
    toFixed(m2);
    return equalWithinFixed(m1, m2, tolerance16);
}

// Ignores the translation and converts both arguments in place. The tolerance is in plain values
// for the float form and in raw 16.16 units for the fixed one, so callers must choose it by the
// player's version.
bool MATRIX::equalLinearWithin(MATRIX& m1, MATRIX& m2, double tolerance, const CorePlayer* player)
{
    if (playerUsesFloat(player)) {
        toFloat(m1);
        toFloat(m2);
        const auto near = [tolerance](float x, float y) { return std::fabs(double{x} - double{y}) <= tolerance; };
        return near(m1.fa(), m2.fa()) && near(m1.fb(), m2.fb()) && near(m1.fc(), m2.fc()) && near(m1.fd(), m2.fd());
    }
    toFixed(m1);
    toFixed(m2);
    const auto near = [tolerance](int32_t x, int32_t y) { return static_cast<double>(std::llabs(int64_t{x} - y)) <= tolerance; };
    return near(m1.a, m2.a) && near(m1.b, m2.b) && near(m1.c, m2.c) && near(m1.d, m2.d);
}

int32_t MATRIX::scaleLength(const MATRIX& m, int32_t n)
{
    SPOINT v;
    deltaTransformPoint(m, SPOINT{n, n}, v);
    const int64_t length = SPOINT::approxLength(v);
    // 46341 / 65536 is about 1 / sqrt(2) and undoes the length of the diagonal (n, n): under the
    // identity 100 gives a length of about 141 and so about 100 again.
    const auto result = wrap((length * 46341 + 0x8000) >> 16);
    // A positive length does not shrink below 1.
    return result < 1 && n > 0 ? 1 : result;
}

void MATRIX::mapRect(const SRECT& from, const SRECT& to, MATRIX& out, const CorePlayer* player)
{
    // A width of 0 or less counts as 1, which keeps the division below defined.
    const int32_t fromWidth = from.xmax - from.xmin < 2 ? 1 : from.xmax - from.xmin;
    const int32_t fromHeight = from.ymax - from.ymin < 2 ? 1 : from.ymax - from.ymin;
    const int32_t toWidth = to.xmax - to.xmin;
    const int32_t toHeight = to.ymax - to.ymin;
    out = MATRIX{};
    if (playerUsesFloat(player)) {
        const float a = static_cast<float>(toWidth) / static_cast<float>(fromWidth);
        const float d = static_cast<float>(toHeight) / static_cast<float>(fromHeight);
        out.setFloats(a, 0, 0, d);
        // x is pinned at the left edge and y at the bottom edge, so rounding errors in the scale
        // show at the opposite edges. Mapping x from 0..100 to 50..250 gives a = 2 and tx = 50.
        out.tx = roundToInt(static_cast<float>(to.xmin) - static_cast<float>(from.xmin) * a);
        out.ty = roundToInt(static_cast<float>(to.ymax) - static_cast<float>(from.ymax) * d);
        return;
    }
    out.a = toWidth == 0 ? 0 : fixedDiv(toWidth, fromWidth);
    out.d = toHeight == 0 ? 0 : fixedDiv(toHeight, fromHeight);
    out.b = out.c = 0;
    out.tx = wrap(int64_t{to.xmin} - fixedMul(from.xmin, out.a));
    out.ty = wrap(int64_t{to.ymax} - fixedMul(from.ymax, out.d));
}

void MATRIX::fromTriangles(const SPOINT t0[3], const SPOINT t1[3], MATRIX& out)
{
    // Goes from the first triangle back to the unit corners and on to the second, so corner i of
    // t0 lands on corner i of t1, up to the rounding of the translation. The result is in float
    // form whatever the player's version.
    const FloatAffine m1 = invertAffine(triangleMatrix(t0));
    const FloatAffine m2 = triangleMatrix(t1);
    out = MATRIX{};
    out.setFloats(m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d, m1.c * m2.a + m1.d * m2.c, m1.c * m2.b + m1.d * m2.d);
    out.tx = roundToInt(m1.tx * m2.a + m1.ty * m2.c + m2.tx);
    out.ty = roundToInt(m1.tx * m2.b + m1.ty * m2.d + m2.ty);
}

void MATRIX::decompose(const MATRIX& m, SPOINT& outScale, int32_t& outAngle, bool* outSkewed, int32_t swfVersion)
{
    const auto fixedOf = [](double v) { return static_cast<int32_t>(std::lrint(v * 65536.0)); };
    const double a = getA(m), b = getB(m), c = getC(m), d = getD(m);
    const int32_t xScale = SPOINT::approxLength(SPOINT{fixedOf(a), fixedOf(b)});
    const int32_t yScale = SPOINT::approxLength(SPOINT{fixedOf(c), fixedOf(d)});
    outScale = SPOINT{xScale, yScale};
    // The angle is that of the mapped x axis; the y axis has no say in it, and the skew test below
    // checks whether it agrees.
    outAngle = fixedAtan2(fixedOf(b), fixedOf(a), 16, 16);
    // The scale and the angle are already delivered, so a caller may pass null when it does not
    // need the skew.
    if (!outSkewed)
        return;
    MATRIX scale, rotation, rebuilt;
    setScaleFixed(xScale, yScale, scale);
    setRotationFixed(outAngle, rotation);
    // Scale first, then rotation. The scales are lengths and carry no sign, so a mirrored matrix
    // cannot be rebuilt this way and is reported as skewed.
    concat(scale, rotation, rebuilt);
    MATRIX copy = m;
    toFixed(copy);
    // The rebuilt matrix has no translation, so the copy's must not enter the comparison.
    copy.tx = copy.ty = 0;
    // Allows 1 / 256 of the smaller scale, which is 256 at a scale of 1.0, and at least 16 for
    // very small scales.
    const int32_t tolerance = std::max(std::min(xScale, yScale) >> 8, kNearZeroFixed);
    const bool equal = swfVersion < 9 ? equalWithinFixed(rebuilt, copy, tolerance) : equalWithin(rebuilt, copy, tolerance);
    *outSkewed = !equal;
}

// Blends each entry linearly with a 16.16 ratio that is not clamped, and converts m0 and m1 in
// place. Halfway through a half turn a goes from 1 to -1 and passes 0, so the shape collapses
// instead of rotating.
void MATRIX::interpolate(MATRIX& m0, MATRIX& m1, int32_t ratio, MATRIX& out, const CorePlayer* player)
{
    MATRIX r;
    if (playerUsesFloat(player)) {
        toFloat(m0);
        toFloat(m1);
        const auto k = static_cast<float>(ratio);
        const auto lerp = [k](float x0, float x1) { return x0 + (k * (x1 - x0)) * kFixedToFloat; };
        r.setFloats(lerp(m0.fa(), m1.fa()), lerp(m0.fb(), m1.fb()), lerp(m0.fc(), m1.fc()), lerp(m0.fd(), m1.fd()));
    } else {
        toFixed(m0);
        toFixed(m1);
        const auto lerp = [ratio](int32_t x0, int32_t x1) { return wrap(x0 + fixedMul64(int64_t{x1} - x0, ratio)); };
        r = MATRIX{lerp(m0.a, m1.a), lerp(m0.b, m1.b), lerp(m0.c, m1.c), lerp(m0.d, m1.d), 0, 0, kFixed};
    }
    // Integer arithmetic in both forms: from 10 to 21 at ratio 0x8000 the step of 5.5 rounds to 6
    // and gives 16.
    r.tx = wrap(m0.tx + fixedMul64(int64_t{m1.tx} - m0.tx, ratio));
    r.ty = wrap(m0.ty + fixedMul64(int64_t{m1.ty} - m0.ty, ratio));
    out = r;
}

} // namespace coreplayer
