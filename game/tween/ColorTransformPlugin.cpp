// ColorTransformPlugin: blends a colour transform toward one given field by
// field or by the shorthands tint, color, tintAmount, exposure and
// brightness, on a display object or on a bare colour transform.

#include <cmath>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TintPlugin.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

constexpr const char* kColorMultipliers[] = {"redMultiplier", "greenMultiplier", "blueMultiplier"};
constexpr const char* kColorOffsets[] = {"redOffset", "greenOffset", "blueOffset"};

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    TintPlugin::construct(frame, env, self, "colorTransform");
    return razuvez::undefinedAtom;
}

// Undefined converts to NaN and null to 0, so applyAmounts sees a null amount as one that was
// given.
double numberKey(CompiledFrame& frame, Atom object, const char* name) { return frame.toNumber(key(frame, object, name)); }

// The array reference fixes the length at three, so a list of another size does not compile. All
// three fields get the same value.
void setFields(CompiledFrame& frame, Atom transform, const char* const (&fields)[3], double value)
{
    for (const char* field : fields)
        frame.setProperty(frame.publicName(field), transform, frame.toAtom(value));
}

// The value's own keys: colours and field values; the amounts come after.
void copyKeys(CompiledFrame& frame, Atom end, Atom value)
{
    // Keys are applied in the order keyList gives them. When both tint and color are present, the
    // later one decides the colour.
    for (Atom name : keyList(value)) {
        razuvez::String* field = frame.coerceToString(name);
        const Atom given = property(frame, value, field->toAtom());
        razuvez::VmCore* core = frame.core();
        // Names are matched by pointer against the interned constants, not by their characters.
        if (field == core->internCString("tint") || field == core->internCString("color")) {
            // A null or undefined tint leaves the end colour as it came from the start. A tint of
            // 0 is a real colour and is written.
            if (!razuvez::isNullOrUndefined(given))
                frame.setProperty(frame.publicName("color"), end, razuvez::intAtom(frame.toInt32(given)));
        } else if (field != core->internCString("tintAmount") && field != core->internCString("exposure")
                   && field != core->internCString("brightness")) {
            // Any other key goes through unchecked as a public property of the end transform,
            // which is how single fields such as redOffset get their end values.
            frame.setProperty(razuvez::Multiname(core->publicNamespaces()->at(frame.pool()->apiVersion()), field), end,
                              given);
        }
    }
}

// With multipliers that average 1 the tint has no colour to scale, so the
// offsets stay as they are.
void applyTintAmount(CompiledFrame& frame, Atom end, double amount)
{
    // The mean of the multipliers shows how strong the tint already is. With multipliers 0.5, a
    // red offset of 100 and an amount of 0.25, the divisor is 0.5 and the ratio 0.5, so the offset
    // becomes 50 and the multipliers 0.75.
    double sum = 0;
    for (const char* field : kColorMultipliers)
        sum += numberKey(frame, end, field);
    const double divisor = 1 - sum / 3;
    if (divisor != 0) {
        const double ratio = amount / divisor;
        for (const char* field : kColorOffsets)
            frame.setProperty(frame.publicName(field), end, frame.toAtom(numberKey(frame, end, field) * ratio));
    }
    // This has to follow the sum above, which needs the multipliers as they were before the amount
    // replaces them.
    setFields(frame, end, kColorMultipliers, 1 - amount);
}

void applyAmounts(CompiledFrame& frame, Atom end, Atom value)
{
    // All three amounts are read, but at most one acts: tintAmount wins over exposure, and
    // exposure over brightness.
    const double tintAmount = numberKey(frame, value, "tintAmount");
    const double exposure = numberKey(frame, value, "exposure");
    const double brightness = numberKey(frame, value, "brightness");
    if (!std::isnan(tintAmount)) {
        applyTintAmount(frame, end, tintAmount);
    } else if (!std::isnan(exposure)) {
        // Exposure shifts all channels equally and replaces any offsets copied earlier: 1 gives
        // offset 0, 2 gives 255 and 0 gives -255, with the multipliers at 1 each time.
        setFields(frame, end, kColorOffsets, (exposure - 1) * 255);
        setFields(frame, end, kColorMultipliers, 1);
    } else if (!std::isnan(brightness)) {
        // Brightness moves toward white above 1 and toward black below it. 1.5 gives offset 127.5
        // with multiplier 0.5, while 0.5 gives offset 0 with multiplier 0.5; at 1 the offsets are
        // 0 and the multipliers 1.
        setFields(frame, end, kColorOffsets, std::max(0.0, (brightness - 1) * 255));
        setFields(frame, end, kColorMultipliers, 1 - std::fabs(brightness - 1));
    }
}

// Works out a complete end transform from the start and the value, then leaves it to
// TintPlugin::init to set up the tween between the two. A target that is neither kind of object is
// refused with false before anything is stored.
bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom end = TintPlugin::newColorTransform(frame);
    Atom start;
    if (isInstanceOf(frame, target, frame.getLex(frame.packageName("zephyl.display", "DisplayObject")))) {
        const Atom transform = key(frame, target, "transform");
        // Only a display object fills this slot; for a bare colour transform the target itself is
        // the start and the slot is not touched here.
        Slots(self).setAtom(kTransform, transform);
        start = key(frame, transform, "colorTransform");
    } else if (isInstanceOf(frame, target, frame.getLex(frame.packageName("zephyl.geom", "ColorTransform")))) {
        start = target;
    } else {
        return false;
    }
    // The start is merged in before any key is written, so that fields the value does not name
    // stay based on the start.
    frame.callProperty(frame.publicName("concat"), end, start);
    // The keys come before the amounts because applyTintAmount scales the offsets that the tint
    // has just produced.
    copyKeys(frame, end, value);
    applyAmounts(frame, end, value);
    TintPlugin::init(frame, self, start, end);
    return true;
}

const GameBindings kColorTransformPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_ColorTransformPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_ColorTransformPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_ColorTransformPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
