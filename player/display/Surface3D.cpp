/*
 * Carries a flat quad through perspective and back. Its corners go into the projection's space,
 * are cut at the near plane, divided down to device coordinates and cut again at the rasterizer's
 * reach. The planes that tell which texel a device point shows come from the uncut corners, so
 * cutting does not shift the picture. The order is setPlacement, then place, then draw: place
 * fills the polygon and mapping that drawSoftware and gpuMappingMatrix later read.
 * unprojectStagePoint uses none of that kept state and follows a ray from the stage to the node's
 * plane.
 */
#include "player/display/Surface3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/display/PerspectiveProjection.h"
#include "player/geom/SPoint.h"
#include "player/render/cache/QuadEdges.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

constexpr int32_t kAxes = 3;
constexpr float kNearPlaneDivisor = 20;
constexpr float kTwipsPerPixel = 20;
constexpr int32_t kMaxTextureSide = 32767;
constexpr float kFixedOne = 65536;
constexpr Surface3D::Limits kDeviceLimits{-Surface3D::kDeviceLimit, Surface3D::kDeviceLimit, -Surface3D::kDeviceLimit,
                                          Surface3D::kDeviceLimit};

float& component(Vector4& v, int32_t axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float componentOf(const Vector4& v, int32_t axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The vertex on the limit between from and to, t of the way from from; its
// fourth component stays unset.
Vector4 crossing(int32_t axis, const Vector4& from, const Vector4& to, float limit)
{
    const float a = componentOf(from, axis);
    // The two ends lie on different sides of the limit, so the divisor is not zero. From z = 10 to
    // z = 40 with the limit at 25, t = 15 / 30 = 0.5, and an x running from 0 to 100 becomes 50.
    const float t = std::fabs((limit - a) / (componentOf(to, axis) - a));
    Vector4 out;
    for (const int32_t other : {(axis + 1) % kAxes, (axis + 2) % kAxes}) {
        const float f = componentOf(from, other);
        component(out, other) = f + t * (componentOf(to, other) - f);
    }
    // Set outright instead of interpolated, so rounding cannot leave the new vertex just outside
    // the limit.
    component(out, axis) = limit;
    return out;
}

template <typename Inside>
int32_t clipAgainst(int32_t axis, const Vector4* in, int32_t n, Vector4* out, float limit, Inside inside)
{
    // Walks the closed outline edge by edge, the last vertex leading back to the first. A triangle
    // with one corner outside gives its two inside corners and two crossings, four vertices. in is
    // still being read while out is written, so they must be different arrays.
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Vector4& current = in[i];
        const Vector4& next = in[(i + 1) % n];
        const bool currentIn = inside(componentOf(current, axis));
        const bool nextIn = inside(componentOf(next, axis));
        if (currentIn) {
            out[count++] = current;
            if (!nextIn)
                out[count++] = crossing(axis, next, current, limit);
        } else if (nextIn) {
            // Both calls run from the outside vertex to the inside one, so an edge is cut at the
            // same point whichever way it is walked.
            out[count++] = crossing(axis, current, next, limit);
        }
    }
    return count;
}

struct Vec3 {
    float x, y, z;
};

Vec3 vec(const Vector4& v)
{
    return {v.x, v.y, v.z};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 scaled(const Vec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// A zero vector comes back unchanged instead of as NaN; unprojectStagePoint relies on this to
// recognise a plane without a normal.
Vec3 normalised(const Vec3& a)
{
    const float length = std::sqrt(dot(a, a));
    return length != 0 ? scaled(a, 1 / length) : a;
}

// Scales a fraction of the side to 16.16 so that 1 lands on the last pixel: a side of 101 gives
// 100 * 65536 = 6553600. The GPU, a quad without area and sides outside 2 to 32767 get a scale of
// 1.
float textureScale(int32_t side, bool planeFound, bool gpu)
{
    return side >= 2 && side <= kMaxTextureSide && planeFound && !gpu ? float(side - 1) * kFixedOne : 1;
}

// The mask needs factor to be a power of two. The value goes to the nearest whole number first, as
// drawSoftware does with its corners: with a factor of 4, 10.3 becomes 10 and then 8.
int32_t roundDown(float value, int32_t factor)
{
    return int32_t(std::lrintf(value)) & -factor;
}

// With a factor of 4, 10.3 becomes 10, then 13 masked to 12; a value already on a multiple stays
// there.
int32_t roundUp(float value, int32_t factor)
{
    return (factor - 1 + int32_t(std::lrintf(value))) & -factor;
}

} // namespace

int32_t Surface3D::clipBelow(int32_t axis, const Vector4* in, int32_t n, Vector4* out, float limit)
{
    return clipAgainst(axis, in, n, out, limit, [limit](float c) { return c >= limit; });
}

int32_t Surface3D::clipAbove(int32_t axis, const Vector4* in, int32_t n, Vector4* out, float limit)
{
    return clipAgainst(axis, in, n, out, limit, [limit](float c) { return c <= limit; });
}

void Surface3D::projectVertices(const PerspectiveProjection& projection, Vector4* vertices, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        vertices[i] = Matrix4x4::transformPointDivideXY(projection.deviceMatrix(), vertices[i].x, vertices[i].y,
                                                        vertices[i].z);
}

uint32_t Surface3D::polygonBounds(const Vector4* vertices, int32_t n, SRECT& out, PerspectiveProjection& projection,
                                  const Limits& limits)
{
    // Needs at least one vertex: with none, these starting extremes would be converted to integers
    // as they are. projectBounds leaves before calling it with an empty polygon.
    float minX = std::numeric_limits<float>::max();
    float maxX = -minX;
    float minY = minX;
    float maxY = maxX;
    for (int32_t i = 0; i < n; ++i) {
        minX = std::fmin(minX, vertices[i].x);
        maxX = std::fmax(maxX, vertices[i].x);
        minY = std::fmin(minY, vertices[i].y);
        maxY = std::fmax(maxY, vertices[i].y);
        projection.includeDepth(vertices[i].z);
    }
    uint32_t crossed = 0;
    crossed |= minX < limits.xmin ? kBelowX : 0;
    crossed |= maxX > limits.xmax ? kAboveX : 0;
    crossed |= minY < limits.ymin ? kBelowY : 0;
    crossed |= maxY > limits.ymax ? kAboveY : 0;
    const int32_t factor = int32_t(std::lrintf(projection.antialiasFactor()));
    out = SRECT{roundDown(minX, factor), roundUp(maxX, factor), roundDown(minY, factor), roundUp(maxY, factor)};
    return crossed;
}

Surface3D::TextureMapping Surface3D::textureMapping(const Vector4& P, const Vector4& U, const Vector4& V,
                                                    const Texture& texture, const float (&substitution)[4])
{
    // r1 is perpendicular to V and n, and r2 to U and n, so once divided by delta a dot product
    // with r1 gives the amount of U in a vector and one with r2 the amount of V.
    const Vec3 u = vec(U);
    const Vec3 v = vec(V);
    Vec3 n = cross(u, v);
    Vec3 r1 = cross(v, n);
    Vec3 r2 = cross(n, u);
    // The determinant of the rows U, V, n: the squared area of the quad's
    // parallelogram. Divided by it, r1 and r2 read the fractions along U
    // and V.
    const float delta = n.x * n.x + u.x * r1.x + v.x * r2.x;
    // Parallel or zero sides have no plane; the rows then stay undivided.
    const bool planeFound = delta != 0;
    if (planeFound) {
        r1 = scaled(r1, 1 / delta);
        r2 = scaled(r2, 1 / delta);
        n = scaled(n, 1 / delta);
    }
    const Vec3 p = vec(P);
    const float a0 = dot(p, r1);
    const float b0 = dot(p, r2);
    const float c0 = dot(p, n);
    const float su = textureScale(texture.width, planeFound, texture.gpu);
    const float sv = textureScale(texture.height, planeFound, texture.gpu);

    TextureMapping m;
    float* abc = m.abc;
    float* def = m.def;
    float* ghi = m.ghi;
    // A ray d from the eye meets the plane at d * c0 / (n . d). Its share of U is therefore c0 (r1
    // . d) / (n . d), less the a0 that P itself contributes; abc holds the numerator and ghi the
    // denominator.
    const Vec3 uRow = scaled(r1, su * c0);
    const Vec3 vRow = scaled(r2, sv * c0);
    abc[0] = uRow.x, abc[1] = uRow.y, abc[2] = uRow.z;
    def[0] = vRow.x, def[1] = vRow.y, def[2] = vRow.z;
    ghi[0] = n.x, ghi[1] = n.y, ghi[2] = n.z;
    m.umax = int32_t(su) - 1;
    m.vmax = int32_t(sv) - 1;

    // From the projection's x / z, y / z to device units.
    const auto [m0, m1, m2, m3] = substitution;
    for (float* row : {abc, def, ghi}) {
        // The constant term uses the already scaled coefficients: A m0 (X + m1) adds A m0 m1 to C,
        // so these two products must come before the sum.
        row[0] *= m0;
        row[1] *= m2;
        row[2] += row[0] * m1 + row[1] * m3;
    }
    // The planes above meet the quad at P + a U + b V; a and b start at P.
    for (int32_t i = 0; i < 3; ++i) {
        // ghi is the denominator of both quotients, so taking a0 su times it from the numerator
        // lowers the result by exactly a0 su.
        abc[i] -= a0 * su * ghi[i];
        def[i] -= b0 * sv * ghi[i];
    }
    return m;
}

int32_t Surface3D::clipToDevice(PerspectiveProjection& projection, Vector4* polygon, Vector4* scratch, int32_t n)
{
    SRECT ignored;
    // The limits are tested once, before any cut. A crossing lies between two existing vertices,
    // so cutting at one limit cannot push the polygon past another.
    const uint32_t crossed = polygonBounds(polygon, n, ignored, projection, kDeviceLimits);
    Vector4* from = polygon;
    Vector4* to = scratch;
    // Each cut that runs reads one buffer and writes the other, then swaps them; limits that were
    // not crossed cost nothing.
    const auto step = [&](uint32_t bit, auto clip, int32_t axis, float limit) {
        if (!(crossed & bit) || n == 0)
            return;
        n = clip(axis, from, n, to, limit);
        std::swap(from, to);
    };
    step(kBelowX, clipBelow, 0, -kDeviceLimit);
    step(kAboveX, clipAbove, 0, kDeviceLimit);
    step(kBelowY, clipBelow, 1, -kDeviceLimit);
    step(kAboveY, clipAbove, 1, kDeviceLimit);
    // After an odd number of cuts the result sits in scratch, while the caller reads polygon.
    if (from != polygon)
        std::copy(from, from + n, polygon);
    return n;
}

bool Surface3D::projectBounds(PerspectiveProjection* projection, const SRECT& bounds, SRECT& out, bool forDrawing)
{
    if (!projection || bounds.xmin == bounds.xmax || bounds.ymin == bounds.ymax) {
        out.setEmpty();
        return false;
    }
    const Matrix4x4& toSpace = m_projectionSpaceMatrix;
    // In order round the quad, as the clipper needs; corner 3 is the (xmin, ymin) one from which
    // the texture axes start.
    const Vector4 corners[4] = {
        Matrix4x4::transformPoint(toSpace, float(bounds.xmin), float(bounds.ymax), 0),
        Matrix4x4::transformPoint(toSpace, float(bounds.xmax), float(bounds.ymax), 0),
        Matrix4x4::transformPoint(toSpace, float(bounds.xmax), float(bounds.ymin), 0),
        Matrix4x4::transformPoint(toSpace, float(bounds.xmin), float(bounds.ymin), 0),
    };
    if (forDrawing) {
        const auto& el = projection->deviceMatrix().m;
        const float aa = projection->antialiasFactor();
        // Software reads the mapping in pixels, the GPU in device units. With el[0] = 2000, el[8]
        // = 800 and a factor of 4, pixel 300 gives (300 - 200) * 0.002 = 0.2, the same as device
        // unit 1200: (1200 - 800) / 2000.
        const float toSpaceUnits[4] = {m_texture.gpu ? 1 / el[0] : aa / el[0], m_texture.gpu ? -el[8] : -el[8] / aa,
                                       m_texture.gpu ? 1 / el[5] : aa / el[5], m_texture.gpu ? -el[9] : -el[9] / aa};
        const Vector4 U{corners[2].x - corners[3].x, corners[2].y - corners[3].y, corners[2].z - corners[3].z, 0};
        const Vector4 V{corners[0].x - corners[3].x, corners[0].y - corners[3].y, corners[0].z - corners[3].z, 0};
        m_mapping = textureMapping(corners[3], U, V, m_texture, toSpaceUnits);
    }

    // Bounds alone leave the kept polygon as it is.
    Vector4 measured[kMaxVertices];
    Vector4 scratch[kMaxVertices];
    Vector4* polygon = forDrawing ? m_vertices : measured;
    // This cut has to precede the projection, which divides by depth: points at or behind the eye
    // would otherwise divide by zero or come out mirrored.
    int32_t n = clipBelow(2, corners, 4, polygon, projection->focalLength() / kNearPlaneDivisor);
    if (n > 0) {
        projectVertices(*projection, polygon, n);
        n = clipToDevice(*projection, polygon, scratch, n);
    }
    if (forDrawing)
        m_vertexCount = n;
    // Also reached when the quad lies wholly beyond a device limit.
    if (n == 0) {
        out = SRECT{0, 0, 0, 0};
        return true;
    }
    // Measured again because the cuts moved the outline. Rounding outwards can pass the limit
    // itself: 16382 with a factor of 4 becomes 16384.
    polygonBounds(polygon, n, out, *projection, kDeviceLimits);
    if (out.xmin == out.xmax || out.ymin == out.ymax)
        out.setEmpty();
    return !out.isEmpty();
}

void Surface3D::setPlacement(PerspectiveProjection* projection, const Matrix4x4& nodeToSpace, bool gpu)
{
    // Compared before the members are overwritten, so the flag speaks of the latest call alone:
    // repeating the same placement clears it.
    m_placementChanged = projection != m_placementProjection || nodeToSpace.m != m_nodeToSpace.m
                         || gpu != m_placementGpu;
    m_placementProjection = projection;
    m_nodeToSpace = nodeToSpace;
    m_placementGpu = gpu;
}

bool Surface3D::place(const Matrix4x4& fromSurface, int32_t width, int32_t height, SRECT& out)
{
    // Surface pixels go to the node's twips and on into the projection's space, which is why the
    // bounds below are the surface's size in pixels.
    Matrix4x4::multiply(m_projectionSpaceMatrix, fromSurface, m_nodeToSpace);
    // Must precede projectBounds, which takes the texture scales and the choice of units from
    // m_texture.
    setTexture({width, height, m_placementGpu});
    return projectBounds(m_placementProjection, SRECT{0, width, 0, height}, out, true);
}

bool Surface3D::drawSoftware(RasterContext& context, SBitmapCore* source, RColor* clipChain, const LayerStack* layers)
{
    if (m_vertexCount == 0 || !source)
        return false;
    // The fill is reused from draw to draw: what was prepared for the last one is released before
    // the new bitmap and mapping are set, and prepare follows once they are in place.
    m_fill.releasePrepared();
    const TriangleMapping mapping{{m_mapping.abc[0], m_mapping.abc[1], m_mapping.abc[2]},
                                  {m_mapping.def[0], m_mapping.def[1], m_mapping.def[2]},
                                  {m_mapping.ghi[0], m_mapping.ghi[1], m_mapping.ghi[2]},
                                  m_mapping.umax,
                                  m_mapping.vmax,
                                  false};
    m_fill.setProjectedBitmap(source, mapping);
    m_fill.prepare(&context);
    m_fill.setDepthKey(0);
    SPOINT corners[kMaxVertices];
    for (int32_t i = 0; i < m_vertexCount; ++i)
        corners[i] = SPOINT{int32_t(std::lrintf(m_vertices[i].x)), int32_t(std::lrintf(m_vertices[i].y))};
    // The context receives the addresses of this record's own edges and fill. A polygon that
    // yields no edges queues nothing, yet the answer is still true.
    if (polygonToEdges(corners, m_vertexCount, &m_fill, m_edges) > 0)
        context.addEdges(m_edges, &m_fill, clipChain, layers);
    return true;
}

void Surface3D::gpuMappingMatrix(float factor, float (&out)[16]) const
{
    const TextureMapping& m = m_mapping;
    // The texture's offsets move the point the planes are read at; and the
    // rasterizer reads them at each pixel's top-left corner where the GPU
    // reads them at its centre, so the GPU reads them half a pixel up and
    // to the left to show the texels the software shows.
    const float dx = (m.ox - 0.5f) * factor;
    const float dy = (m.oy - 0.5f) * factor;
    // The point is a row vector, so each plane fills a column and the shift goes into the last
    // row. With no texture offset and a factor of 4, dx and dy are -2: the first pixel's centre
    // (2, 2) reads the planes at (0, 0).
    const float rows[16] = {m.abc[0], m.def[0], m.ghi[0], 0, m.abc[1], m.def[1], m.ghi[1], 0, 0, 0, 0, 0,
                            m.abc[2] + dx * m.abc[0] + dy * m.abc[1], m.def[2] + dx * m.def[0] + dy * m.def[1],
                            m.ghi[2] + dx * m.ghi[0] + dy * m.ghi[1], 1};
    std::copy(rows, rows + 16, out);
}

Vector4 Surface3D::unprojectStagePoint(const PerspectiveProjection* projection, const Matrix4x4& toProjection, float x,
                                       float y)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const Vector4 nowhere{kNaN, kNaN, kNaN, kNaN};
    Vec3 ray{0, 0, 1};
    if (projection) {
        const float aa = projection->antialiasFactor();
        // From the eye through the stage point, which the factor first brings to device units to
        // match the centre.
        ray = {aa * x - projection->deviceCenterX(), aa * y - projection->deviceCenterY(), projection->focalLength()};
    }
    const Vec3 origin{toProjection.m[12], toProjection.m[13], toProjection.m[14]};
    const Vec3 ex = vec(Matrix4x4::transformPoint(toProjection, kTwipsPerPixel, 0, 0));
    const Vec3 ey = vec(Matrix4x4::transformPoint(toProjection, 0, kTwipsPerPixel, 0));
    // The node's x and y axes, each one pixel long and taken from its origin, span the plane; if
    // they are parallel, n is zero and so is along.
    const Vec3 n = normalised(cross({ex.x - origin.x, ex.y - origin.y, ex.z - origin.z},
                                    {ey.x - origin.x, ey.y - origin.y, ey.z - origin.z}));
    ray = normalised(ray);
    const float along = dot(n, ray);
    Matrix4x4 back = toProjection;
    if (along == 0 || !Matrix4x4::invert(back))
        return nowhere;
    // For a plane at z = 800 facing the eye and a ray of (0.6, 0, 0.8), the distance is 800 / 0.8
    // = 1000 and the hit (600, 0, 800).
    const Vec3 hit = scaled(ray, dot(origin, n) / along);
    Vector4 out = Matrix4x4::transformPoint(back, hit.x, hit.y, hit.z);
    out.x /= kTwipsPerPixel;
    out.y /= kTwipsPerPixel;
    out.z /= kTwipsPerPixel;
    return out;
}

} // namespace coreplayer
