/*
 * Composes transforms by passing MATRIX::concat the matrix applied first, then the one applied
 * after it, and storing the result in place.
 */
#include "player/display/RenderTransform.h"

#include "player/display/ColorTransformOps.h"

namespace coreplayer {

RenderTransform RenderTransform::identity(const CorePlayer* player)
{
    RenderTransform t;
    MATRIX::setIdentity(t.matrix, player);
    return t;
}

void RenderTransform::prependMatrix(const MATRIX& inner)
{
    // The copy keeps inner's values even if it refers to this very matrix, which the call
    // overwrites.
    MATRIX first = inner;
    MATRIX::concat(first, matrix, matrix);
}

void RenderTransform::appendMatrix(const MATRIX& outer)
{
    MATRIX then = outer;
    MATRIX::concat(matrix, then, matrix);
}

void RenderTransform::concat(const MATRIX& objectMatrix, const ColorTransform* objectColor)
{
    prependMatrix(objectMatrix);
    if (objectColor)
        ColorTransformOps::concatTo(colorTransform, colorTransform, *objectColor);
}

} // namespace coreplayer
