#pragma once

// The string constants of the drawing enumerations: what their class
// initialisers store, and what the checked properties of the graphics data
// objects accept, in the order they compare them.

#include "api/events/EventScriptSupport.h"

namespace coreplayer::api {

inline constexpr TypeConstant kGradientTypes[] = {{"LINEAR", "linear"}, {"RADIAL", "radial"}};
inline constexpr TypeConstant kSpreadMethods[] = {{"PAD", "pad"}, {"REFLECT", "reflect"}, {"REPEAT", "repeat"}};
inline constexpr TypeConstant kInterpolationMethods[] = {{"RGB", "rgb"}, {"LINEAR_RGB", "linearRGB"}};
inline constexpr TypeConstant kLineScaleModes[] = {
    {"NORMAL", "normal"}, {"VERTICAL", "vertical"}, {"HORIZONTAL", "horizontal"}, {"NONE", "none"}};
inline constexpr TypeConstant kCapsStyles[] = {{"ROUND", "round"}, {"NONE", "none"}, {"SQUARE", "square"}};
inline constexpr TypeConstant kJointStyles[] = {{"ROUND", "round"}, {"BEVEL", "bevel"}, {"MITER", "miter"}};
inline constexpr TypeConstant kPathWindings[] = {{"EVEN_ODD", "evenOdd"}, {"NON_ZERO", "nonZero"}};
inline constexpr TypeConstant kTriangleCullings[] = {
    {"NONE", "none"}, {"POSITIVE", "positive"}, {"NEGATIVE", "negative"}};

} // namespace coreplayer::api
