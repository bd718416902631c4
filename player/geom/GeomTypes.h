#pragma once

// The value types of 2-D geometry: points and rectangles in twips and the
// matrix in its two numeric forms. Operations live in SPointOps, SRectOps and
// Matrix.

#include <cstdint>

namespace coreplayer {

struct SPOINT {
    int32_t x = 0;
    int32_t y = 0;
};

// xmin, xmax, ymin, ymax in that order; y grows downwards.
struct SRECT {
    // An empty rectangle has every field at this value.
    static constexpr int32_t kEmpty = 0x7ffffff;

    int32_t xmin = kEmpty;
    int32_t xmax = kEmpty;
    int32_t ymin = kEmpty;
    int32_t ymax = kEmpty;

    bool isEmpty() const { return xmin == kEmpty; }
    void setEmpty() { xmin = xmax = ymin = ymax = kEmpty; }
};

// a..d hold 16.16 fixed point (form 0) or float32 bits (form 1); the
// translation is integer twips in both.
struct MATRIX {
    enum Form : int32_t { kFixed = 0, kFloat = 1, kFixedInverting = 2 };

    union Element {
        int32_t fixed;
        float real;
    };

    Element a{0x10000};
    Element b{0};
    Element c{0};
    Element d{0x10000};
    int32_t tx = 0;
    int32_t ty = 0;
    int32_t form = kFixed;

    bool isFloat() const { return form & 1; }
};

// Multipliers are 8.8 (256 = 1.0); flags bit 0 some multiplier present, bit 1
// some offset present. Pairs in the order alpha, red, green, blue.
struct ColorTransform {
    struct Pair {
        int16_t multiplier = 256;
        int16_t offset = 0;
    };

    int32_t flags = 0;
    Pair alpha;
    Pair red;
    Pair green;
    Pair blue;
};

} // namespace coreplayer
