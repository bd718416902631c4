/*
 * Turns a stage size, an anti-aliasing factor, a field of view and a device matrix into two
 * matrices: one that ends in the device, and one scaled by the half size only. All the ways of
 * making or copying a projection end in compute, which returns at once while m_computed is set.
 * Code that changes an input must therefore clear that flag first, or the old matrices stay.
 */
#include "player/display/PerspectiveProjection.h"

namespace coreplayer {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Twips to pixels, halved: the centre of a stage, or half its size.
constexpr int32_t kTwipsPerHalfPixel = 40;

// A 32-bit product: a stage's size comes from the movie and may be any.
int32_t wrappedProduct(int32_t a, int32_t b)
{
    // Multiplying as unsigned makes an overflow wrap, where a signed one would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// A stage of 500 × 500 pixels.
constexpr int32_t kDefaultStageTwips = 10000;
constexpr int32_t kTwipsPerPixel = 20;

MATRIX floatIdentity()
{
    MATRIX identity;
    MATRIX::setScaleFloat(identity, 1, 1);
    return identity;
}

} // namespace

PerspectiveProjection::PerspectiveProjection(const PerspectiveProjection* source)
    : PerspectiveProjection(source, floatIdentity())
{
}

PerspectiveProjection::PerspectiveProjection(const PerspectiveProjection* source, const MATRIX& device)
{
    initFrom(source, device);
    // initFrom leaves the object marked computed; clearing the mark makes the next compute run
    // with the caller's own stage and factor.
    m_computed = false;
}

void PerspectiveProjection::initFrom(const PerspectiveProjection* source, const MATRIX& device)
{
    if (!source) {
        m_fieldOfView = kDefaultFieldOfView * kRadiansPerDegree;
        // 10000 / 40 is 250 pixels, half of the 500 pixel stage; at factor 4 the device centre is
        // 1000.
        m_centerX = m_centerY = float(kDefaultStageTwips / kTwipsPerHalfPixel);
        m_deviceCenterX = m_deviceCenterY = float(kDefaultAntialiasFactor) * m_centerX;
        m_minimumZ = m_maximumZ = 0;
        m_computed = false;
        compute(kDefaultStageTwips, kDefaultStageTwips, kDefaultAntialiasFactor, device);
        return;
    }
    // The copy brings along the source's depth range and its computed mark, so the mark is cleared
    // after it; otherwise compute would skip the new device matrix.
    if (source != this)
        *this = *source;
    m_computed = false;
    const int32_t factor = int32_t(m_antialiasFactor);
    // Undoes compute's scaling: a half width of 1000 at factor 4 gives 2 * 1000 / 4 = 500 pixels,
    // or 10000 twips. The integer division drops parts of a pixel, so 10010 twips come back as
    // 10000. A factor of 0 gives size 0 instead of an integer division by zero.
    const int32_t width = factor ? (2 * m_halfWidth / factor) * kTwipsPerPixel : 0;
    const int32_t height = factor ? (2 * m_halfHeight / factor) * kTwipsPerPixel : 0;
    compute(width, height, factor, device);
}

void PerspectiveProjection::setFieldOfView(double fieldOfView)
{
    m_fieldOfView = fieldOfView;
    m_computed = false;
}

void PerspectiveProjection::setCenter(float x, float y)
{
    m_centerX = x;
    m_centerY = y;
    m_deviceCenterX = m_antialiasFactor * x;
    m_deviceCenterY = m_antialiasFactor * y;
    m_computed = false;
}

PerspectiveProjection::PerspectiveProjection(const MATRIX& device, int32_t antialiasFactor, const SRECT& stage,
                                             double fieldOfViewDegrees)
    : m_antialiasFactor(float(antialiasFactor)), m_fieldOfView(fieldOfViewDegrees * kRadiansPerDegree)
{
    // Subtracted as unsigned for the same reason as in wrappedProduct: extreme bounds wrap.
    const int32_t width = static_cast<int32_t>(static_cast<uint32_t>(stage.xmax) - static_cast<uint32_t>(stage.xmin));
    const int32_t height = static_cast<int32_t>(static_cast<uint32_t>(stage.ymax) - static_cast<uint32_t>(stage.ymin));
    m_centerX = float(width) / float(kTwipsPerHalfPixel);
    m_centerY = float(height) / float(kTwipsPerHalfPixel);
    m_deviceCenterX = m_antialiasFactor * m_centerX;
    m_deviceCenterY = m_antialiasFactor * m_centerY;
    compute(width, height, antialiasFactor, device);
    m_computed = false;
}

// The perspective divides by z; the device mapping follows it, the
// projection centre moved in front of it.
void PerspectiveProjection::compute(int32_t width, int32_t height, int32_t antialiasFactor, const MATRIX& device)
{
    if (m_computed)
        return;
    // The centre stays where it is on the stage at any factor.
    m_deviceCenterX = float(antialiasFactor) * m_centerX;
    m_deviceCenterY = float(antialiasFactor) * m_centerY;
    m_halfWidth = wrappedProduct(antialiasFactor, width) / kTwipsPerHalfPixel;
    m_halfHeight = wrappedProduct(antialiasFactor, height) / kTwipsPerHalfPixel;
    m_focalLength = Matrix4x4::perspective(m_deviceMatrix, true, float(m_halfWidth), float(m_halfHeight), m_fieldOfView);
    m_antialiasFactor = float(antialiasFactor);
    // Taken before the device mapping is multiplied in, so this matrix later receives the half
    // size but neither the device matrix nor the centre.
    m_projectionMatrix = m_deviceMatrix;
    MATRIX halfSize;
    MATRIX::setScaleFloat(halfSize, float(m_halfWidth), float(m_halfHeight));
    MATRIX toDevice = device;
    MATRIX deviceFromHalfSize;
    MATRIX scale = halfSize;
    MATRIX::concat(scale, toDevice, deviceFromHalfSize);
    Matrix4x4 mapping;
    Matrix4x4::fromMATRIX(mapping, deviceFromHalfSize);
    // The centre as a fraction of the half size: 1 when it is in the middle of the stage, as 1000
    // / 1000 for the default.
    const float e = m_deviceCenterX / float(m_halfWidth);
    const float f = m_deviceCenterY / float(m_halfHeight);
    // Adds e times the first row and f times the second to the translation row, which shifts x and
    // y before the mapping scales them. With e of 1, a half width of 1000 and an identity device
    // matrix, x of 0 lands on 1000.
    for (int32_t column = 0; column < 4; ++column)
        mapping.m[12 + column] += e * mapping.m[column] + f * mapping.m[4 + column];
    Matrix4x4::multiply(m_deviceMatrix, m_deviceMatrix, mapping);
    Matrix4x4 halfSizeMapping;
    Matrix4x4::fromMATRIX(halfSizeMapping, halfSize);
    Matrix4x4::multiply(m_projectionMatrix, m_projectionMatrix, halfSizeMapping);
    m_computed = true;
}

} // namespace coreplayer
