#pragma once

// A horizontal and a vertical scale with their product: the stage's content
// scale on high-density screens, the back-buffer scale of the 3-D API,
// display-object bounds. Lengths and rectangles convert by the product.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class ScaleFactors {
public:
    void reset();
    ScaleFactors& resetAndGet();
    // axis 0 is x, 1 is y; only values above 0 are taken. Answers whether
    // the scales changed.
    bool setComponent(int32_t axis, float value);
    // 0 the x scale, 1 the y scale, 2 the product; 0 past them.
    float component(uint32_t index) const;

    // Rounded to the nearest integer, halves to even.
    int32_t scale(int32_t n) const;
    int32_t unscale(int32_t n) const;
    SRECT unscaleRect(const SRECT& r) const;

    void copy(const ScaleFactors& other) { *this = other; }
    // The product follows the two scales and is not compared.
    bool differs(const ScaleFactors& other) const;

    float x() const { return m_x; }
    float y() const { return m_y; }
    float product() const { return m_product; }

private:
    float m_x = 1.0f;
    float m_y = 1.0f;
    float m_product = 1.0f;
};

} // namespace coreplayer
