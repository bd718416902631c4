/*
 * Turns a loaded glyph zone in 26.6 pixels into the final 16.16 outline and its advances. The
 * oversampled axis is refitted first and the density measured, either of which stages can be
 * followed by an early return code instead of an outline. The remaining steps run in a fixed
 * order: widening to 16.16, emboldening, the rotation left out of hinting, the output matrix and
 * the origin. When no emboldening is asked for and neither matrix mixes the axes, one pass per
 * axis does the same arithmetic. The phantom points go through the matrices and the origin too but
 * stay in 26.6, and the advances are read from them at the end.
 */
#include "player/text/fontengine/scaler/truetype/GlyphFinishing.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/GlyphEmboldening.h"
#include "player/text/fontengine/scaler/truetype/PointZone.h"

namespace fontengine {
namespace {

// These follow the outline points in the zone, and the zone's pointCount includes them; index n
// below is phantom point 0.
constexpr int32_t kPhantoms = 8;

// Halves go up: 0x18000 becomes 0x20000 and -0x8000 becomes 0. The sum is 64-bit so that adding
// the half cannot overflow.
int32_t roundToPixel(int32_t v) { return int32_t((int64_t(v) + 0x8000) & ~int64_t(0xFFFF)); }

struct RefitSums {
    int64_t q = 0, r = 0, qq = 0, qr = 0;
    int32_t minR = INT32_MAX, maxR = INT32_MIN;
};

// A least-squares fit of the hinted coordinates back onto the originals
// along the oversampled axis, so its spacing stays that of the outline.
void refitAxis(int32_t* current, const int32_t* original, int32_t n)
{
    if (n <= 0)
        return;
    RefitSums s;
    for (int32_t p = 0; p < n; ++p) {
        const int64_t q = original[p], r = current[p];
        s.q += q;
        s.r += r;
        s.qq += q * q;
        s.qr += q * r;
        s.minR = current[p] < s.minR ? current[p] : s.minR;
        s.maxR = current[p] > s.maxR ? current[p] : s.maxR;
    }
    // The shift by 6 makes u a 26.6 factor with 64 as 1.0. For originals and hinted values both 0,
    // 64, 128 the sums give 20480 - 12288 = 8192, so cov is 128 and u is 8192 / 128 = 64.
    const int64_t cov = (s.qr - s.q * s.r / n) >> 6;
    int64_t u = 64;
    if (cov != 0)
        u = (s.qq - int64_t(uint64_t(s.q * s.q) / uint64_t(n))) / cov;
    const int64_t span = int64_t(s.maxR) - s.minR;
    const int64_t range = span >> 6;
    // Allows the span to grow by about one pixel, with 72 (1.125) as the ceiling. A span under one
    // pixel has range 0 and takes 64 instead of dividing by it.
    const int64_t fitted = range ? (span + 64) / range : 64;
    int64_t scale = fitted < 72 ? fitted : 72;
    // Below the ceiling u is used, but not less than the ceiling's reciprocal: with 72 the floor
    // is 4096 / 72 = 56.
    if (u <= scale)
        scale = scale ? (u > 4096 / scale ? u : 4096 / scale) : u;
    // The mean of the originals less the scaled mean of the hinted values, held to one pixel (64)
    // either way.
    int64_t shift = (s.q - ((scale * s.r) >> 6)) / n;
    shift = shift < -64 ? -64 : shift > 64 ? 64 : shift;
    for (int32_t p = 0; p < n; ++p)
        current[p] = int32_t((int32_t(scale) * current[p]) >> 6) + int32_t(shift);
}

int32_t contourDensity(const PointZone* z, const int32_t* axis, int32_t ppem)
{
    // Adds up how far the contours travel along one axis, closing edge included, then divides by
    // the size and by 4 with rounding. A travel of 640 at 10 pixels per em gives (64 + 2) / 4 =
    // 16.
    int64_t sum = 0;
    for (int32_t c = 0; c < z->contourCount; ++c) {
        const int32_t first = z->contourStarts[c], last = z->contourEnds[c];
        if (last <= first)
            continue;
        for (int32_t p = first; p <= last; ++p) {
            const int32_t next = p == last ? first : p + 1;
            const int64_t d = int64_t(axis[next]) - axis[p];
            sum += d < 0 ? -d : d;
        }
    }
    return int32_t((sum / (ppem < 1 ? 1 : ppem) + 2) / 4);
}

bool densityTooHigh(ScalerKey* key, const PointZone* z, const int32_t* axis, const FinishRequest& request)
{
    const int32_t ppem = key->globalState->pixelsPerEm;
    // The low byte of resultFlags already holds a density, which this one is added to. The sum
    // stops at 255 so that it cannot spill into the flags above.
    int32_t density = contourDensity(z, axis, ppem) + (key->resultFlags & 0xFF);
    density = density > 255 ? 255 : density;
    key->resultFlags = (key->resultFlags & ~0xFF) | density;
    const int32_t pixels = roundToPixel(request.sizeInPixels) >> 16;
    // Sizes of 5 pixels or less count as 36. At 10 pixels a density of 40 becomes 40 * 256 / 100 =
    // 102, which exceeds a threshold of 100 but not one of 102.
    const int32_t limit = pixels > 5 ? pixels * pixels : 36;
    return int32_t(request.options & 0xFF) < density * 256 / limit;
}

void applyMatrix(PointZone* z, int32_t count, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    // A product with 0 is exactly 0 and one with 1.0 the value itself: the
    // identity changes nothing, and an axis-aligned matrix needs half the work.
    if (b == 0 && c == 0 && a == 0x10000 && d == 0x10000 && e == 0 && f == 0)
        return;
    if (b == 0 && c == 0) {
        for (int32_t p = 0; p < count; ++p) {
            z->x[p] = fixedMul16(a, z->x[p]) + e;
            z->y[p] = fixedMul16(d, z->y[p]) + f;
        }
        return;
    }
    for (int32_t p = 0; p < count; ++p) {
        // Both old values are read before either is stored, since the second row still needs the
        // old x.
        const int32_t x = z->x[p], y = z->y[p];
        z->x[p] = fixedMul16(a, x) + fixedMul16(c, y) + e;
        z->y[p] = fixedMul16(b, x) + fixedMul16(d, y) + f;
    }
}

struct Matrix {
    int32_t a, b, c, d, e, f;

    bool axisAligned() const { return b == 0 && c == 0; }
};

// The rotation, skew or mirror that hinting in axis-aligned space left out;
// false when a scale of 0 collapses the glyph to the origin.
bool rotationToRestore(const ScalerKey* key, int32_t factor, Matrix* r)
{
    const GlobalGraphicsState& g = *key->globalState;
    const int32_t* m = key->transform.matrix;
    const int32_t xs = g.unroundedScale[0], ys = g.unroundedScale[1];
    if (!xs || !ys)
        return false;
    // Dividing by the unrounded scales removes the size the outline already has, and this removes
    // the enlargement. For m[0] = 12.0, xs = 12.0 and a factor of 2, a is 1.0 * 0.5 = 0x8000.
    const int32_t inverse = fixedDiv16(0x10000, factor << 16);
    r->a = fixedMul16(fixedDiv16(m[0], xs), inverse);
    r->c = fixedMul16(fixedDiv16(m[3], ys), inverse);
    r->b = fixedMul16(fixedDiv16(m[1], xs), inverse);
    r->d = fixedMul16(fixedDiv16(m[4], ys), inverse);
    r->e = r->f = 0;
    return true;
}

void restoreRotation(const ScalerKey* key, PointZone* z, int32_t count, int32_t factor)
{
    Matrix r;
    if (!rotationToRestore(key, factor, &r)) {
        for (int32_t p = 0; p < count; ++p)
            z->x[p] = z->y[p] = 0;
        return;
    }
    applyMatrix(z, count, r.a, r.b, r.c, r.d, 0, 0);
}

// fixedMul16(factor, v) with the exact factors 1.0 and -1.0 taken without
// a product: the steps of an axis-aligned map, one axis at a time.
struct AxisFactor {
    enum Kind { kOne, kMinusOne, kOther };
    int32_t factor;
    Kind kind;

    explicit AxisFactor(int32_t f = 0x10000)
        : factor(f), kind(f == 0x10000 ? kOne : f == -0x10000 ? kMinusOne : kOther)
    {
    }
    int32_t operator()(int32_t v) const
    {
        if (kind == kOne)
            return v;
        // Negating INT32_MIN would overflow, so it saturates.
        if (kind == kMinusOne)
            return v == INT32_MIN ? INT32_MAX : -v;
        return fixedMul16(factor, v);
    }
};

struct AxisMap {
    AxisFactor rotation, output;
    int32_t offset;

    int32_t operator()(int32_t v) const { return output(rotation(v)) + offset; }
};

// An AxisFactor whose kind is fixed at compile time.
template <AxisFactor::Kind K>
int32_t applyFactor(int32_t factor, int32_t v)
{
    if constexpr (K == AxisFactor::kOne)
        return v;
    else if constexpr (K == AxisFactor::kMinusOne)
        return v == INT32_MIN ? INT32_MAX : -v;
    else
        return fixedMul16(factor, v);
}

template <AxisFactor::Kind Rotation, AxisFactor::Kind Output>
void mapAxisPoints(const AxisMap& m, int32_t* v, int32_t n, int32_t count, int32_t origin)
{
    const int32_t r = m.rotation.factor, o = m.output.factor, offset = m.offset;
    auto map = [=](int32_t value) { return applyFactor<Output>(o, applyFactor<Rotation>(r, value)) + offset; };
    // Phantoms are still 26.6, hence the origin's shift by 10 bits. The ranges n..count and 0..n
    // do not overlap, so the order of the loops does not matter.
    for (int32_t p = n; p < count; ++p)
        v[p] = map(v[p]) + (origin >> 10);
    // Shifted as unsigned because coordinates may be negative; 64, one pixel in 26.6, becomes
    // 0x10000.
    for (int32_t p = 0; p < n; ++p)
        v[p] = map(int32_t(uint32_t(v[p]) << 10)) + origin;
}

template <AxisFactor::Kind Rotation>
void mapAxisPoints(const AxisMap& m, int32_t* v, int32_t n, int32_t count, int32_t origin)
{
    switch (m.output.kind) {
    case AxisFactor::kOne:
        return mapAxisPoints<Rotation, AxisFactor::kOne>(m, v, n, count, origin);
    case AxisFactor::kMinusOne:
        return mapAxisPoints<Rotation, AxisFactor::kMinusOne>(m, v, n, count, origin);
    default:
        return mapAxisPoints<Rotation, AxisFactor::kOther>(m, v, n, count, origin);
    }
}

// One axis of the outline points moved to 16.16 and of the phantom points,
// mapped and then offset by the origin (the phantoms by its 26.6 part).
// The factors' kinds are chosen outside the loops, which the compiler can
// then vectorise for the plain factors of most glyphs.
void mapAxisPoints(const AxisMap& m, int32_t* v, int32_t n, int32_t count, int32_t origin)
{
    switch (m.rotation.kind) {
    case AxisFactor::kOne:
        return mapAxisPoints<AxisFactor::kOne>(m, v, n, count, origin);
    case AxisFactor::kMinusOne:
        return mapAxisPoints<AxisFactor::kMinusOne>(m, v, n, count, origin);
    default:
        return mapAxisPoints<AxisFactor::kOther>(m, v, n, count, origin);
    }
}

struct Offset {
    int32_t x, y;
};

// The move that puts phantom point 0, at (x, y) in 26.6, on the requested
// origin, rounded to the grid where the text matrix allows.
Offset originOffset(const ScalerInput* input, const FinishRequest& request, int32_t x, int32_t y, bool gridFit)
{
    // The phantom is widened to 16.16 before the subtraction: a requested origin of 1.0 and a
    // phantom at 32 (half a pixel) leave 0x8000, which grid fitting may round up to 0x10000.
    int32_t tx = int32_t(int64_t(request.originX) - (int64_t(x) << 10));
    int32_t ty = int32_t(int64_t(request.originY) - (int64_t(y) << 10));
    const int32_t m0 = request.textMatrix[0], m1 = request.textMatrix[1];
    if (gridFit) {
        // For upright text, with m1 = 0 and m0 nonzero, both offsets are rounded here. In client
        // mode 7 the tests below round only ty, so x keeps its fraction of a pixel.
        if (input->settings.clientMode != 7) {
            if (!m1)
                tx = roundToPixel(tx);
            if (!m0)
                ty = roundToPixel(ty);
        }
        if (!m0)
            tx = roundToPixel(tx);
        if (!m1)
            ty = roundToPixel(ty);
    }
    return {tx, ty};
}

void placeOrigin(const ScalerInput* input, const FinishRequest& request, PointZone* z,
                 int32_t n, int32_t count, bool gridFit)
{
    // Measured from phantom point 0 after the matrices have been applied, so this has to be the
    // last step that moves points.
    const auto [tx, ty] = originOffset(input, request, z->x[n], z->y[n], gridFit);
    if (!tx && !ty)
        return;
    for (int32_t p = 0; p < n; ++p) {
        z->x[p] += tx;
        z->y[p] += ty;
    }
    const int32_t phantomX = tx >> 10, phantomY = ty >> 10;
    for (int32_t p = n; p < count; ++p) {
        z->x[p] += phantomX;
        z->y[p] += phantomY;
    }
}

bool outputMatrixApplies(const PointZone* z, int32_t n)
{
    // Testing n first keeps contourCount - 1 from being used as an index when there are no points.
    return n <= 0 || uint16_t(z->contourEnds[z->contourCount - 1]) != 0xFFF7;
}

// The outline points' move to 16.16, the rotation left out, the output
// matrix and the origin in one pass, when every step maps each axis by
// itself: the same arithmetic in the same order as the steps one at a
// time. False, with nothing changed, for a map that mixes the axes.
bool mapAxisAligned(const ScalerKey* key, const ScalerInput* input, const FinishRequest& request, PointZone* z,
                    int32_t n, int32_t count, bool gridFit, bool rotate)
{
    Matrix r{0x10000, 0, 0, 0x10000, 0, 0};
    // A zero scale also returns false, which leaves the collapse to the origin to restoreRotation.
    // Every refusal comes before the first write, because the caller then starts over from the
    // same 26.6 points.
    if (rotate && (!rotationToRestore(key, request.enlargedFactor, &r) || !r.axisAligned()))
        return false;
    const int32_t* o = request.outputMatrix;
    Matrix out{0x10000, 0, 0, 0x10000, 0, 0};
    if (outputMatrixApplies(z, n))
        out = {o[0], o[1], o[2], o[3], o[4], o[5]};
    if (!out.axisAligned())
        return false;
    const AxisMap mx{AxisFactor(r.a), AxisFactor(out.a), out.e};
    const AxisMap my{AxisFactor(r.d), AxisFactor(out.d), out.f};
    // Phantom point 0 is mapped on its own here, since the offset must be known before the loops
    // overwrite it.
    const Offset origin = originOffset(input, request, mx(z->x[n]), my(z->y[n]), gridFit);
    mapAxisPoints(mx, z->x, n, count, origin.x);
    mapAxisPoints(my, z->y, n, count, origin.y);
    return true;
}

struct Emitter {
    OutlineSink* sink;
    FixedPoint16 pen{};

    void send(int32_t type, FixedPoint16 p1, FixedPoint16 p2 = {})
    {
        PathElement e;
        e.type = type;
        e.pt0 = pen;
        e.pt1 = p1;
        e.pt2 = p2;
        const OutlineSinkHandlers* h = sink->handlers;
        if (type == PathElement::kMove)
            h->moveTo(sink, e);
        else if (type == PathElement::kLine)
            h->lineTo(sink, e);
        else
            h->quadTo(sink, e);
        // A quadratic ends at its second point, the other kinds at their first; the next element
        // starts from there as pt0.
        pen = type == PathElement::kQuadratic ? p2 : p1;
    }
};

// Half the sum, rounded as a 16.16 division by 2.0 rounds: halves up.
int32_t halfSum(int32_t a, int32_t b) { return int32_t((int64_t(a) + b + 1) >> 1); }

FixedPoint16 midpoint(FixedPoint16 a, FixedPoint16 b)
{
    return {halfSum(a.x, b.x), halfSum(a.y, b.y)};
}

void emitContour(Emitter& out, const PointZone* z, int32_t first, int32_t last)
{
    auto point = [z](int32_t p) { return FixedPoint16{z->x[p], z->y[p]}; };
    auto on = [z](int32_t p) { return (z->onCurve[p] & 1) != 0; };
    const bool firstOn = on(first), lastOn = on(last);
    // A contour may begin off the curve. It then starts at its last point if that is on the curve,
    // otherwise at the midpoint implied between last and first.
    const FixedPoint16 start = firstOn ? point(first) : lastOn ? point(last) : midpoint(point(first), point(last));
    out.send(PathElement::kMove, start);
    for (int32_t p = firstOn ? first + 1 : first; p <= last; ++p) {
        if (on(p)) {
            out.send(PathElement::kLine, point(p));
            continue;
        }
        const int32_t next = p == last ? first : p + 1;
        if (on(next)) {
            out.send(PathElement::kQuadratic, point(p), point(next));
            // The on-curve end of this curve has been drawn, so the loop must not send a line to
            // it. When next is first, p is already last and the loop ends by itself.
            if (next != first)
                ++p;
        } else {
            out.send(PathElement::kQuadratic, point(p), midpoint(point(p), point(next)));
        }
    }
    // An off-curve last point already curved back to the start.
    if (lastOn && firstOn)
        out.send(PathElement::kLine, point(first));
}

void emitOutline(OutlineSink* sink, const PointZone* z, int32_t contours)
{
    Emitter out{sink};
    for (int32_t c = 0; c < contours; ++c) {
        const int32_t first = z->contourStarts[c], last = z->contourEnds[c];
        // Contours of a single point draw nothing, which includes the one-point contour the loader
        // gives an empty glyph.
        if (last > first)
            emitContour(out, z, first, last);
    }
}

} // namespace

int32_t finishGlyph(ScalerKey* key, const ScalerInput* input, const FinishRequest& request,
                    const GlyphLoadResult& load, bool gridFit, ScalerOutput* output)
{
    PointZone* z = &key->glyphZones[0];
    const int32_t n = z->pointCount - kPhantoms;
    const int32_t count = z->pointCount;
    const bool oversampled = input->settings.clientMode == 7;
    // Tested before anything in the zone changes.
    if (oversampled && (request.options & kRequireHinting) && load.hinted && !(key->resultFlags & 0x800))
        return kHintingRequired;
    const bool refitX = input->settings.oversampleX != 1;
    if (oversampled) {
        if (refitX)
            refitAxis(z->x, z->originalX, n);
        else
            refitAxis(z->y, z->originalY, n);
    }
    // Measured on the refitted axis. A retry returns with the refitted coordinates in the zone and
    // the new density in resultFlags.
    if (oversampled && (request.options & kDensityCheck) && gridFit && request.gridFitRequested &&
        request.sizeInPixels <= (32 << 16) && densityTooHigh(key, z, refitX ? z->x : z->y, request))
        return kDensityRetry;
    const bool embolden =
        request.momentum && (request.emboldenX || request.emboldenYBolden || request.emboldenY);
    const bool rotate = (key->transform.flags & kNotAxisAlignedScale) || oversampled;
    // Emboldening works on 16.16 coordinates between the widening and the rotation, so it rules
    // out the single pass.
    if (embolden || !mapAxisAligned(key, input, request, z, n, count, gridFit, rotate)) {
        for (int32_t p = 0; p < n; ++p) {
            z->x[p] = int32_t(uint32_t(z->x[p]) << 10);
            z->y[p] = int32_t(uint32_t(z->y[p]) << 10);
        }
        if (embolden) {
            // Whole-pixel y strengths apply only when the glyph was hinted at its own size; an
            // enlarged one takes the fractional strength.
            const bool hintedY = load.hinted && gridFit && request.enlargedFactor == 1;
            const EmboldenStrength strength{request.emboldenX,
                                            hintedY ? request.emboldenYBolden : request.emboldenY, hintedY};
            emboldenOutline(z, z->contourCount, strength, request.momentum);
        }
        if (rotate)
            restoreRotation(key, z, count, request.enlargedFactor);
        const int32_t* o = request.outputMatrix;
        if (outputMatrixApplies(z, n))
            applyMatrix(z, count, o[0], o[1], o[2], o[3], o[4], o[5]);
        placeOrigin(input, request, z, n, count, gridFit);
    }
    if (request.sink)
        emitOutline(request.sink, z, z->contourCount);
    // Differences of 26.6 phantoms widened to 16.16: phantoms at 0 and 640 give 655360, which is
    // 10.0 pixels. The horizontal advance's y is taken the other way round, point 0 minus point 1.
    output->advance[0] = (z->x[n + 1] - z->x[n]) << 10;
    output->advance[1] = (z->y[n] - z->y[n + 1]) << 10;
    output->verticalAdvance[0] = (z->x[n + 2] - z->x[n + 3]) << 10;
    output->verticalAdvance[1] = (z->y[n + 2] - z->y[n + 3]) << 10;
    output->outlinesExist = load.outlinesExist;
    // The zone itself is handed out, not a copy, so it holds this glyph only until another is
    // loaded under the same key.
    output->zone = z;
    return 0;
}

} // namespace fontengine
