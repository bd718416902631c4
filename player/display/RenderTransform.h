#pragma once

// The state a render, hit-test or bounds walk passes down: the matrix from
// the current object's space to the device (or to the surface it draws
// into), the colour transform combined so far and, in the render update,
// the blend layers the object is drawn into. Appending an object's
// matrix applies it first, the transform after it; appending its colour
// transform combines it as the inner one.

#include "player/display/BlendStack.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;

struct RenderTransform {
    MATRIX matrix;
    ColorTransform colorTransform;
    BlendStack blendStack;

    // The identity in the player's matrix form, no colour change.
    static RenderTransform identity(const CorePlayer* player);
    // inner first: the object's matrix, then the transform.
    void prependMatrix(const MATRIX& inner);
    // The transform, then outer.
    void appendMatrix(const MATRIX& outer);
    // Object space first, then this transform; null colour: no change.
    void concat(const MATRIX& objectMatrix, const ColorTransform* objectColor);
};

// A matrix for the script API: a to d unscaled, translations in twips.
struct ScriptMatrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    int32_t tx = 0;
    int32_t ty = 0;
};

struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace coreplayer
