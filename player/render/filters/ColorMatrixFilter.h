#pragma once

// Maps every pixel's four unpremultiplied channels through a 4 x 5 matrix:
// rows make red, green, blue and alpha from the multipliers of red, green,
// blue and alpha and an offset in channel units. Results are written
// premultiplied. Matrices whose rows stay well inside 16 bits run on an
// 11-bit fixed-point copy; one that only scales alpha scales the stored
// pixels directly.

#include <array>
#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;
struct FilterRecord;

class ColorMatrixFilter {
public:
    using Matrix = std::array<float, 20>;

    // The identity.
    ColorMatrixFilter();
    explicit ColorMatrixFilter(const Matrix& matrix);
    explicit ColorMatrixFilter(const FilterRecord& record);

    const Matrix& matrix() const { return m_matrix; }
    void setMatrix(const Matrix& matrix);
    bool alphaOnly() const { return m_alphaOnly; }
    bool fixedReady() const { return m_fixedReady; }
    bool equals(const ColorMatrixFilter& other) const { return m_matrix == other.m_matrix; }

    // Filters the source rectangle into the destination rectangle (the
    // common size of the two, clipped to their surfaces). Both surfaces
    // must be 32-bit. Large areas are cut into row bands for the workers.
    bool apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
               const SRECT& destinationRect) const;

private:
    // Recomputes the alpha-only and fixed-point forms after a change.
    void prepareMatrix();

    Matrix m_matrix;
    bool m_fixedReady = false;
    bool m_alphaOnly = false;
    std::array<int32_t, 20> m_fixed{};

    friend struct ColorMatrixBand;
};

} // namespace coreplayer
