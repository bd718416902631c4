// TransformMatrixPlugin: tweens a display object's transform matrix as a
// whole, decomposed into scale, rotation and skew where the keys ask for
// them; a rotation is turned at render time so the scale holds throughout.

#include <cmath>
#include <numbers>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCore.h"
#include "game/tween/TweenPlugin.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The order matters: each start slot is followed directly by its change slot, since onInitTween
// writes a change at start + 1, and construct fills everything from kTxStart to kDChange in one
// loop.
enum MatrixPluginSlot : uint32_t {
    kTransform = kPluginSlotCount,
    kMatrix,
    kTxStart,
    kTxChange,
    kTyStart,
    kTyChange,
    kAStart,
    kAChange,
    kBStart,
    kBChange,
    kCStart,
    kCChange,
    kDStart,
    kDChange,
    kAngleChange,
};

enum MatrixPluginClassSlot : uint32_t { kApiConstant, kDeg2RadConstant };

constexpr double kDeg2Rad = std::numbers::pi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots statics(self);
    statics.setNumber(kApiConstant, 1.0);
    statics.setNumber(kDeg2RadConstant, kDeg2Rad);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    TweenPlugin::name(frame, self, "transformMatrix",
                      {"x", "y", "scaleX", "scaleY", "rotation", "transformMatrix", "transformAroundPoint",
                       "transformAroundCenter", "shortRotation"});
    Slots plugin(self);
    // The starts and changes are not numbers until onInitTween has filled them. The angle change
    // is set to 0 instead, as rebuild writes it only when there is a turn to make.
    for (uint32_t slot = kTxStart; slot <= kDChange; ++slot)
        plugin.setNumber(slot, kNaN);
    plugin.setNumber(kAngleChange, 0);
    return razuvez::undefinedAtom;
}

// The value's keys, tested with `in`, so a key holding undefined counts.
class Keys {
public:
    Keys(CompiledFrame& frame, Atom value) : m_frame(frame), m_value(value) {}

    bool has(const char* name)
    {
        return razuvez::aotIn(m_frame.link(), m_frame.core()->internCString(name)->toAtom(), m_value) != 0;
    }
    Atom get(const char* name) { return key(m_frame, m_value, name); }
    double number(const char* name) { return m_frame.toNumber(get(name)); }
    bool isNumber(const char* name) { return razuvez::isNumberAtom(get(name)); }

private:
    CompiledFrame& m_frame;
    Atom m_value;
};

double entry(CompiledFrame& frame, Atom matrix, const char* name) { return frame.toNumber(key(frame, matrix, name)); }

void setEntry(CompiledFrame& frame, Atom matrix, const char* name, double value)
{
    setKey(frame, matrix, name, frame.toAtom(value));
}

// A position key is absolute as a number, a change otherwise; the matrix
// key beside it is absolute and counts only without the position key.
double translationChange(Keys& keys, const char* position, const char* matrixKey, double start)
{
    // With a start of 100, a position of 150 gives a change of 50, while the string "20" gives 20.
    // Having neither key leaves the translation as it is.
    if (keys.has(position))
        return keys.isNumber(position) ? keys.number(position) - start : keys.number(position);
    if (keys.has(matrixKey))
        return keys.number(matrixKey) - start;
    return 0;
}

// Decides whether the end matrix must be worked out from scale, angle and skew. If not, the
// coefficient keys a to d are enough.
bool decomposes(CompiledFrame& frame, Keys& keys, Atom value)
{
    for (const char* name : {"rotation", "shortRotation", "scaleX", "scaleY", "skewX", "skewY", "skewX2", "skewY2"}) {
        if (keys.has(name))
            return true;
    }
    const Atom matrixClass = frame.getLex(frame.packageName("zephyl.geom", "Matrix"));
    // A Matrix has a scale method, which the `in` test would also find, so "scale" counts as a key
    // only when the value is not a Matrix.
    return keys.has("scale") && razuvez::aotIsTypeLate(frame.link(), value, matrixClass) == 0;
}

// The result has the sign of the dividend, so callers must handle negative angles.
double remainder(double dividend, double divisor) { return std::fmod(dividend, divisor); }

// A scale key: absolute as a number, added to the current scale otherwise.
double scaleRatio(Keys& keys, const char* name, double scale)
{
    // NaN stands for "no such key", which rebuild tests before scaling; 0 could not serve, as it
    // is a valid ratio.
    if (!keys.has(name))
        return kNaN;
    // The result is a factor on the current scale. At scale 2, the number 3 gives 1.5, and the
    // string "1" gives 0.5 + 1 = 1.5, which also ends at 3.
    const double ratio = keys.number(name) / scale;
    return keys.isNumber(name) ? ratio : ratio + 1;
}

// Turns m, a clone of the original matrix, into the end matrix for the changes to be measured
// against. The steps build on one another: rotation, then skew, then the tangent skews, then
// scale. A turn asked for by a rotation key is not put into m but left in kAngleChange for
// changeFactorSet.
void rebuild(CompiledFrame& frame, Keys& keys, VmObject* self, Atom m, Atom original)
{
    const double a = entry(frame, m, "a");
    const double b = entry(frame, m, "b");
    const double c = entry(frame, m, "c");
    const double d = entry(frame, m, "d");
    // The scales are the lengths of the pairs (a, b) and (c, d). A length has no sign, so a flip
    // along one axis is read from the signs of a and d: a = -2, b = 0, d = 2 gives a scaleX of -2.
    double scaleX = std::sqrt(a * a + b * b);
    if (a < 0 && d > 0)
        scaleX = -scaleX;
    double scaleY = std::sqrt(c * c + d * d);
    if (d < 0 && a > 0)
        scaleY = -scaleY;
    double angle = std::atan2(b, a);
    // A horizontal flip is already held in the sign of scaleX, so the half turn that it adds to
    // the angle is taken out. For a = -2, b = 0, d = 2, atan2 gives pi and the angle becomes 0.
    if (a < 0 && d >= 0)
        angle += angle <= 0 ? std::numbers::pi : -std::numbers::pi;
    // The skew is how far the direction of (c, d) departs from the angle. A pure rotation by 30
    // degrees has 30 for both, so its skew is 0.
    const double skew = std::atan2(-entry(frame, original, "c"), entry(frame, original, "d")) - angle;

    double finalAngle = angle;
    // shortRotation wins if both keys are present. With an angle of 10 degrees and a key of 350,
    // dif is 340, brought down to -20, so the final angle is -10.
    if (keys.has("shortRotation")) {
        double dif = remainder(keys.number("shortRotation") * kDeg2Rad - angle, 2 * std::numbers::pi);
        if (dif > std::numbers::pi)
            dif -= 2 * std::numbers::pi;
        else if (dif < -std::numbers::pi)
            dif += 2 * std::numbers::pi;
        finalAngle = angle + dif;
    } else if (keys.has("rotation")) {
        finalAngle = keys.isNumber("rotation") ? keys.number("rotation") * kDeg2Rad
                                               : angle + keys.number("rotation") * kDeg2Rad;
    }

    // The end skew is 0 unless a skew key says otherwise, so a matrix that is already skewed loses
    // its skew when only a scale or rotation is asked for.
    double finalSkewX = 0;
    if (keys.has("skewX"))
        finalSkewX = keys.isNumber("skewX") ? keys.number("skewX") * kDeg2Rad : skew + keys.number("skewX") * kDeg2Rad;
    // A y skew is expressed as a turn plus an opposite x skew. With no skew before and skewY at
    // 20, the angle grows by 20 and finalSkewX is -20; their sum is the old angle, so the
    // direction of (c, d) stays put.
    if (keys.has("skewY")) {
        const double sy = keys.isNumber("skewY") ? keys.number("skewY") * kDeg2Rad : keys.number("skewY") * kDeg2Rad - skew;
        finalAngle += sy + skew;
        finalSkewX -= sy;
    }

    if (finalAngle != angle) {
        // The turn is kept apart for rendering, and finalAngle goes back to the current angle so
        // that the skew below is computed for the matrix as it stands before turning.
        if (keys.has("rotation") || keys.has("shortRotation")) {
            Slots(self).setNumber(kAngleChange, finalAngle - angle);
            finalAngle = angle;
        } else {
            // Without a rotation key the turn comes from skewY alone and goes into m directly.
            // Rotating m may move its tx and ty too, but only a to d are read back from it.
            frame.callProperty(frame.publicName("rotate"), m, frame.toAtom(finalAngle - angle));
        }
    }

    // A "scale" key sets both axes and hides any scaleX or scaleY beside it.
    const bool scaled = keys.has("scale");
    const double ratioX = scaleRatio(keys, scaled ? "scale" : "scaleX", scaleX);
    const double ratioY = scaleRatio(keys, scaled ? "scale" : "scaleY", scaleY);

    // Rebuilds c and d from the scale and the total angle. With a scaleY of 2, an angle of 0 and a
    // skew of 30 degrees, c is -1 and d about 1.73.
    if (finalSkewX != skew) {
        setEntry(frame, m, "c", -scaleY * std::sin(finalSkewX + finalAngle));
        setEntry(frame, m, "d", scaleY * std::cos(finalSkewX + finalAngle));
    }
    // These keys act on a single coefficient by its tangent: the number 45 sets c to -1, while
    // another kind of value adds its tangent to c. They come after the skew step, which would
    // overwrite c.
    if (keys.has("skewX2")) {
        const double tangent = std::tan(-keys.number("skewX2") * kDeg2Rad);
        setEntry(frame, m, "c", keys.isNumber("skewX2") ? tangent : entry(frame, m, "c") + tangent);
    }
    if (keys.has("skewY2")) {
        const double tangent = std::tan(keys.number("skewY2") * kDeg2Rad);
        setEntry(frame, m, "b", keys.isNumber("skewY2") ? tangent : entry(frame, m, "b") + tangent);
    }
    // Scaling comes last and multiplies both members of a pair by one ratio, which changes the
    // length but not the direction set above.
    if (!std::isnan(ratioX)) {
        setEntry(frame, m, "a", entry(frame, m, "a") * ratioX);
        setEntry(frame, m, "b", entry(frame, m, "b") * ratioX);
    }
    if (!std::isnan(ratioY)) {
        setEntry(frame, m, "c", entry(frame, m, "c") * ratioY);
        setEntry(frame, m, "d", entry(frame, m, "d") * ratioY);
    }
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    plugin.setAtom(kTransform, key(frame, target, "transform"));
    plugin.setAtom(kMatrix, key(frame, plugin.atom(kTransform), "matrix"));
    const Atom original = plugin.atom(kMatrix);
    // All changes are made on a clone, because rebuild still reads the original and
    // changeFactorSet later writes into it.
    const Atom m = frame.callProperty(frame.publicName("clone"), original);
    plugin.setNumber(kTxStart, entry(frame, m, "tx"));
    plugin.setNumber(kTyStart, entry(frame, m, "ty"));
    plugin.setNumber(kAStart, entry(frame, m, "a"));
    plugin.setNumber(kBStart, entry(frame, m, "b"));
    plugin.setNumber(kCStart, entry(frame, m, "c"));
    plugin.setNumber(kDStart, entry(frame, m, "d"));
    Keys keys(frame, value);
    plugin.setNumber(kTxChange, translationChange(keys, "x", "tx", plugin.number(kTxStart)));
    plugin.setNumber(kTyChange, translationChange(keys, "y", "ty", plugin.number(kTyStart)));
    const struct {
        const char* name;
        uint32_t start;
    } coefficients[] = {{"a", kAStart}, {"b", kBStart}, {"c", kCStart}, {"d", kDStart}};
    // Takes a to d as plain end values: a start of 1 and a key of 3 store a change of 2. If the
    // value also has a decomposing key, these changes are replaced below by those measured from m,
    // which does not include the keys a to d.
    for (const auto& coefficient : coefficients)
        plugin.setNumber(coefficient.start + 1,
                         keys.has(coefficient.name) ? keys.number(coefficient.name) - plugin.number(coefficient.start) : 0);
    if (!decomposes(frame, keys, value))
        return true;
    rebuild(frame, keys, self, m, original);
    for (const auto& coefficient : coefficients)
        plugin.setNumber(coefficient.start + 1, entry(frame, m, coefficient.name) - plugin.number(coefficient.start));
    return true;
}

// Sets the matrix for progress n: the coefficients are moved along their changes first, then the
// result is turned by the same share of the angle.
Atom changeFactorSet(VmObject* self, double n, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    double a = plugin.number(kAStart) + n * plugin.number(kAChange);
    double b = plugin.number(kBStart) + n * plugin.number(kBChange);
    double c = plugin.number(kCStart) + n * plugin.number(kCChange);
    double d = plugin.number(kDStart) + n * plugin.number(kDChange);
    const double turn = plugin.number(kAngleChange);
    // With a turn of 90 degrees and n at 0.5, an unscaled matrix is turned by 45 degrees, so a and
    // b both become about 0.707 and their length stays 1.
    if (turn != 0 && !std::isnan(turn)) {
        const double cosine = std::cos(turn * n);
        const double sine = std::sin(turn * n);
        // b and d are computed after a and c have been overwritten, so the values from before the
        // turn are kept for them.
        const double a0 = a;
        const double c0 = c;
        a = a0 * cosine - b * sine;
        b = a0 * sine + b * cosine;
        c = c0 * cosine - d * sine;
        d = c0 * sine + d * cosine;
    }
    const Atom matrix = plugin.atom(kMatrix);
    setEntry(frame, matrix, "a", a);
    setEntry(frame, matrix, "b", b);
    setEntry(frame, matrix, "c", c);
    setEntry(frame, matrix, "d", d);
    // The translation is moved in a straight line and is not affected by the turn.
    setEntry(frame, matrix, "tx", plugin.number(kTxStart) + n * plugin.number(kTxChange));
    setEntry(frame, matrix, "ty", plugin.number(kTyStart) + n * plugin.number(kTyChange));
    // The same matrix object is reused at every step and assigned back to the transform, which is
    // how the new values are handed over.
    setKey(frame, plugin.atom(kTransform), "matrix", matrix);
    return razuvez::undefinedAtom;
}

const GameBindings kTransformMatrixPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_TransformMatrixPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_TransformMatrixPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_TransformMatrixPlugin_onInitTween)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_TransformMatrixPlugin_changeFactor_set)},
};

} // namespace

} // namespace vyr::game::tween
