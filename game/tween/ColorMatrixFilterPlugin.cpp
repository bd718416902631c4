// ColorMatrixFilterPlugin: tweens a colour-matrix filter toward a matrix
// given outright or built from adjustments, its 20 elements driven by an
// array plug-in it owns; its class offers the matrix operations.

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/FilterPlugin.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Tweens a colour-matrix filter and offers the matrix operations as static methods. onInitTween
// prepares the filter, reads its current matrix, works out the end matrix and gives both to an
// EndArrayPlugin. The change factor setter then moves that array, stores it back in the filter and
// calls the base setter, in that order. Matrices are four rows of five numbers, the fifth being
// the offset, and adjustments are combined through applyMatrix.
enum ColorMatrixSlot : uint32_t { kMatrix = kFilterRemove + 1, kMatrixTween };
enum ColorMatrixClassSlot : uint32_t { kIdMatrix = kPropNames + 1, kLumR, kLumG, kLumB };

constexpr double kLumR_ = 0.212671;
constexpr double kLumG_ = 0.71516;
constexpr double kLumB_ = 0.072169;
constexpr std::array<double, 20> kIdentity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

using Matrix = std::vector<double>;

Atom toArray(CompiledFrame& frame, const double* values, size_t count)
{
    const Atom array = newArray(frame);
    for (size_t i = 0; i < count; ++i)
        razuvez::atomObject(array)->setByIndex(uint32_t(i), frame.toAtom(values[i]));
    return array;
}

double elementNumber(CompiledFrame& frame, Atom array, uint32_t index)
{
    return frame.toNumber(elementAt(array, index));
}

// m applied after m2, the offsets of m cut to whole numbers.
Atom applyMatrix(CompiledFrame& frame, Atom m, Atom m2)
{
    // Since m2 is the matrix being adjusted, an unusable m leaves it unchanged, and an m2 that is
    // no array is handed back as it came.
    if (!isArray(frame, m) || !isArray(frame, m2))
        return m2;
    double result[20];
    for (uint32_t y = 0; y < 4; ++y) {
        const uint32_t i = 5 * y;
        for (uint32_t x = 0; x < 5; ++x) {
            // The offset of m joins in the fifth column alone, where the offsets of m2 have
            // already been scaled by the row of m. A row {2, 0, 0, 0, 10.7} over a red offset of 5
            // gives 2 * 5 + 10 = 20. Elements past the twentieth are not read, so matrices of 25
            // elements work as well.
            const double offset = x == 4 ? double(razuvez::VmCore::doubleToInt32(elementNumber(frame, m, i + 4))) : 0;
            result[i + x] = elementNumber(frame, m, i) * elementNumber(frame, m2, x)
                            + elementNumber(frame, m, i + 1) * elementNumber(frame, m2, x + 5)
                            + elementNumber(frame, m, i + 2) * elementNumber(frame, m2, x + 10)
                            + elementNumber(frame, m, i + 3) * elementNumber(frame, m2, x + 15) + offset;
        }
    }
    return toArray(frame, result, 20);
}

Atom applyAdjustment(CompiledFrame& frame, Atom m, const Matrix& adjustment)
{
    return applyMatrix(frame, toArray(frame, adjustment.data(), adjustment.size()), m);
}

// 1 is neutral: 1.5 adds 50 to each colour channel and 0 takes 100 away.
Matrix brightnessMatrix(double n)
{
    const double o = n * 100 - 100;
    return {1, 0, 0, 0, o, 0, 1, 0, 0, o, 0, 0, 1, 0, o, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
}

// The offset keeps the middle level 128 fixed whatever the gain, as g * 128 + (1 - g) * 128 = 128.
// The gain is n + 0.01, so an amount of 1 gives 1.01 with an offset of -1.28, which applyMatrix
// cuts to -1.
Matrix contrastMatrix(double n)
{
    const double g = n + 0.01;
    const double o = (1 - g) * 128;
    return {g, 0, 0, 0, o, 0, g, 0, 0, o, 0, 0, g, 0, o, 0, 0, 0, 1, 0};
}

// Blends each channel with the pixel's luminance. 1 gives the identity, 0 gives grey, and amounts
// above 1 push the colours apart. The three weights sum to 1, so greys keep their level.
Matrix saturationMatrix(double n)
{
    const double i = 1 - n;
    const double r = i * kLumR_;
    const double g = i * kLumG_;
    const double b = i * kLumB_;
    return {r + n, g, b, 0, 0, r, g + n, b, 0, 0, r, g, b + n, 0, 0, 0, 0, 0, 1, 0};
}

// The amount is in degrees. At 0 the cosine is 1 and the sine 0, which leaves the identity. The
// colour terms of each row sum to 1 at any angle, so greys are not tinted.
Matrix hueMatrix(double n)
{
    const double a = std::numbers::pi / 180 * n;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double lr = kLumR_;
    const double lg = kLumG_;
    const double lb = kLumB_;
    return {lr + c * (1 - lr) - s * lr, lg - c * lg - s * lg,     lb - c * lb + s * (1 - lb), 0, 0,
            lr - c * lr + 0.143 * s,    lg + c * (1 - lg) + 0.14 * s, lb - c * lb - 0.283 * s, 0, 0,
            lr - c * lr - s * (1 - lr), lg - c * lg + s * lg,     lb + c * (1 - lb) + s * lb, 0, 0,
            0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
}

// Each channel becomes 256 * (luminance - n), which the 0 to 255 range of a channel then clips to
// black or white. With n = 128, a luminance of 128 gives 0 and 129 gives 256.
Matrix thresholdMatrix(double n)
{
    const double r = 256 * kLumR_;
    const double g = 256 * kLumG_;
    const double b = 256 * kLumB_;
    const double o = -256 * n;
    return {r, g, b, 0, o, r, g, b, 0, o, r, g, b, 0, o, 0, 0, 0, 1, 0};
}

// The adjustment acts on the output of m; a NaN amount leaves m as it is.
Atom adjust(CompiledFrame& frame, Atom m, double amount, Matrix (*adjustment)(double))
{
    return std::isnan(amount) ? m : applyAdjustment(frame, m, adjustment(amount));
}

// Mixes the pixel, weighted 1 - amount, with its luminance tinted by the colour. For 0xFF8000 at
// amount 1 the channels become the luminance times 1, 0.502 and 0. A missing amount counts as 1,
// and amount 0 gives the identity.
Matrix colorizeMatrix(double color, double amount)
{
    if (std::isnan(amount))
        amount = 1;
    const int32_t rgb = razuvez::VmCore::doubleToInt32(color);
    const double r = double((rgb >> 16) & 0xff) / 255;
    const double g = double((rgb >> 8) & 0xff) / 255;
    const double b = double(rgb & 0xff) / 255;
    const double i = 1 - amount;
    return {i + amount * r * kLumR_, amount * r * kLumG_, amount * r * kLumB_, 0, 0,
            amount * g * kLumR_, i + amount * g * kLumG_, amount * g * kLumB_, 0, 0,
            amount * b * kLumR_, amount * b * kLumG_, i + amount * b * kLumB_, 0, 0,
            0, 0, 0, 1, 0};
}

VmObject* applyMatrixMethod(VmObject*, VmObject* m, VmObject* m2, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(applyMatrix(frame, atomOf(m), atomOf(m2)));
}

// The matrix builder is a template argument, so each adjustment gets a function of its own to
// bind.
template <Matrix (*Adjustment)(double)>
VmObject* adjustMethod(VmObject*, VmObject* m, double n, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(adjust(frame, atomOf(m), n, Adjustment));
}

VmObject* colorizeMethod(VmObject*, VmObject* m, double color, double amount, MethodEnv* env)
{
    CompiledFrame frame(env);
    // With no colour the caller gets back the same array object, not a copy.
    return std::isnan(color) ? m : razuvez::atomObject(applyAdjustment(frame, atomOf(m), colorizeMatrix(color, amount)));
}

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::initClass(frame, self, {});
    Slots statics(self);
    // One identity array is shared through the class, so code that needs a matrix of its own takes
    // a copy of it.
    statics.setAtom(kIdMatrix, toArray(frame, kIdentity.data(), kIdentity.size()));
    statics.setNumber(kLumR, kLumR_);
    statics.setNumber(kLumG, kLumG_);
    statics.setNumber(kLumB, kLumB_);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::construct(frame, env, self, "colorMatrixFilter");
    return razuvez::undefinedAtom;
}

Atom copyOf(CompiledFrame& frame, Atom array) { return frame.callProperty(frame.publicName("slice"), array); }

double numberKey(CompiledFrame& frame, Atom value, const char* name) { return frame.toNumber(key(frame, value, name)); }

Atom endMatrix(CompiledFrame& frame, Atom value, Atom current, Atom identity)
{
    const Atom given = key(frame, value, "matrix");
    // A matrix given outright wins, and the adjustment keys beside it are then not read.
    if (isArray(frame, given))
        return given;
    // Relative adjustments build on the filter's current matrix, others on the identity.
    Atom m = copyOf(frame, looselyEqual(frame, key(frame, value, "relative"), razuvez::trueAtom) ? current : identity);
    // A missing key converts to NaN, which adjust takes as no adjustment.
    const double brightness = numberKey(frame, value, "brightness");
    const double contrast = numberKey(frame, value, "contrast");
    const double hue = numberKey(frame, value, "hue");
    const double saturation = numberKey(frame, value, "saturation");
    const double threshold = numberKey(frame, value, "threshold");
    // The order matters, because each step works on the output of the one before. A brightness of
    // 1.5 adds 50 first, so a threshold of 100 after it already turns at an original luminance of
    // 50.
    m = adjust(frame, m, brightness, brightnessMatrix);
    m = adjust(frame, m, contrast, contrastMatrix);
    m = adjust(frame, m, hue, hueMatrix);
    m = adjust(frame, m, saturation, saturationMatrix);
    m = adjust(frame, m, threshold, thresholdMatrix);
    const double color = numberKey(frame, value, "colorize");
    if (!std::isnan(color))
        m = applyAdjustment(frame, m, colorizeMatrix(color, numberKey(frame, value, "amount")));
    return m;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    plugin.setAtom(kFilterTarget, target);
    plugin.setAtom(kFilterType, FilterPlugin::filterClass(frame, "ColorMatrixFilter"));
    // The identity matrix and the property names are read from the slots of the instance's class,
    // which classInit has filled.
    Slots statics(razuvez::atomObject(frame.getProperty(frame.publicName("constructor"), self->toAtom())));
    const Atom identity = statics.atom(kIdMatrix);
    // Just the keys that govern the filter's handling are passed on; the matrix and its
    // adjustments are dealt with below.
    const Atom options = frame.newObject({{"remove", key(frame, value, "remove")},
                                          {"index", key(frame, value, "index")},
                                          {"addFilter", key(frame, value, "addFilter")}});
    FilterPlugin::initFilter(frame, self, options,
                             frame.construct(plugin.atom(kFilterType), copyOf(frame, identity)),
                             statics.atom(kPropNames));
    // Read after initFilter, which must have set the filter slot. Reading a filter's matrix yields
    // a separate array, and this one is both the start of the tween and the array its values are
    // later taken from.
    const Atom matrix = key(frame, plugin.atom(kFilter), "matrix");
    plugin.setAtom(kMatrix, matrix);
    const Atom tween = frame.construct(pluginClass(frame, "EndArrayPlugin"));
    plugin.setAtom(kMatrixTween, tween);
    frame.callProperty(frame.publicName("init"), tween, matrix, endMatrix(frame, value, matrix, identity));
    return true;
}

Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    frame.setProperty(frame.publicName("changeFactor"), plugin.atom(kMatrixTween), frame.toAtom(changeFactor));
    // Changing the array does not change the filter, so the matrix has to be assigned again once
    // its elements have moved. The base setter comes last and thus meets the new matrix.
    frame.setProperty(frame.publicName("matrix"), plugin.atom(kFilter), plugin.atom(kMatrix));
    const Atom base = pluginClass(frame, "FilterPlugin");
    auto* type = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(base));
    // The setter is looked up on FilterPlugin and called through that class, since setting the
    // property on self would lead back into this override and recurse.
    const uint32_t id =
        razuvez::setterIdOf(frame.toplevel()->getBinding(type->instanceTraits(), frame.publicName("changeFactor")));
    callBase(razuvez::atomObject(base), self, id, changeFactor);
    return razuvez::undefinedAtom;
}

const GameBindings kColorMatrixFilterPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_onInitTween)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_changeFactor_set)},
    {compiled<&colorizeMethod>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_colorize)},
    {compiled<&adjustMethod<thresholdMatrix>>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_setThreshold)},
    {compiled<&adjustMethod<hueMatrix>>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_setHue)},
    {compiled<&adjustMethod<brightnessMatrix>>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_setBrightness)},
    {compiled<&adjustMethod<saturationMatrix>>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_setSaturation)},
    {compiled<&adjustMethod<contrastMatrix>>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_setContrast)},
    {compiled<&applyMatrixMethod>(methods::com_glidekit_plugins_ColorMatrixFilterPlugin_static_applyMatrix)},
};

} // namespace

} // namespace vyr::game::tween
