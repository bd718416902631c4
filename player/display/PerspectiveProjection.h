#pragma once

// The perspective through which a display object's 3-D content is drawn:
// a field of view over the stage, its projection centre, and the matrices
// from projection space to the device (with and without the device
// mapping). The root of a loaded movie gets one by default, over its
// movie's stage; an object that sets its own, and every script
// PerspectiveProjection, hold one too. A change of its inputs marks it
// uncomputed, so that its next user computes it again.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/Matrix4x4.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class PerspectiveProjection {
public:
    // The default field of view, in degrees, and the anti-aliasing factor
    // of a node drawn into no target.
    static constexpr double kDefaultFieldOfView = 55;
    static constexpr int32_t kDefaultAntialiasFactor = 4;

    // A copy of source, or without one the defaults (55 degrees at factor 4
    // over a stage of 500 × 500 pixels, centred), for the device matrix
    // (none: a float identity).
    explicit PerspectiveProjection(const PerspectiveProjection* source = nullptr);
    PerspectiveProjection(const PerspectiveProjection* source, const MATRIX& device);
    // Over the stage (twips) for a device matrix and anti-aliasing factor,
    // the projection centre in the stage's middle. Computed once and left
    // marked uncomputed, so that its next user computes it again.
    PerspectiveProjection(const MATRIX& device, int32_t antialiasFactor, const SRECT& stage, double fieldOfViewDegrees);
    virtual ~PerspectiveProjection() = default;

    // The inputs and matrices of source, computed again over the stage its
    // half size makes; the defaults without a source.
    void initFrom(const PerspectiveProjection* source, const MATRIX& device);
    // The matrices for a stage of width × height twips; nothing while computed.
    void compute(int32_t width, int32_t height, int32_t antialiasFactor, const MATRIX& device);
    void invalidate() { m_computed = false; }
    // Radians, 0 < fieldOfView < π.
    void setFieldOfView(double fieldOfView);
    // Pixels; the device centre follows at the current factor, so that the
    // drawing moves with it.
    void setCenter(float x, float y);

    const Matrix4x4& deviceMatrix() const { return m_deviceMatrix; }
    const Matrix4x4& projectionMatrix() const { return m_projectionMatrix; }
    float antialiasFactor() const { return m_antialiasFactor; }
    int32_t halfWidth() const { return m_halfWidth; }
    int32_t halfHeight() const { return m_halfHeight; }
    // Pixels, and the same in device units.
    float centerX() const { return m_centerX; }
    float centerY() const { return m_centerY; }
    float deviceCenterX() const { return m_deviceCenterX; }
    float deviceCenterY() const { return m_deviceCenterY; }
    // Radians.
    double fieldOfView() const { return m_fieldOfView; }
    // Device units.
    float focalLength() const { return m_focalLength; }
    bool computed() const { return m_computed; }
    // The depth range the projections through it met (projection space);
    // they only ever widen it.
    float minimumZ() const { return m_minimumZ; }
    float maximumZ() const { return m_maximumZ; }
    void includeDepth(float z)
    {
        if (z < m_minimumZ)
            m_minimumZ = z;
        if (z > m_maximumZ)
            m_maximumZ = z;
    }

private:
    Matrix4x4 m_deviceMatrix;
    float m_antialiasFactor = 4;
    int32_t m_halfWidth = 0;
    int32_t m_halfHeight = 0;
    float m_centerX = 0;
    float m_centerY = 0;
    float m_deviceCenterX = 0;
    float m_deviceCenterY = 0;
    double m_fieldOfView = 0;
    float m_focalLength = 0;
    Matrix4x4 m_projectionMatrix;
    float m_minimumZ = 0;
    float m_maximumZ = 0;
    bool m_computed = false;
};

} // namespace coreplayer
