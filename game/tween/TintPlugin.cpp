// TintPlugin: blends a display object's colour transform toward a flat
// colour, its alpha untouched.

#include "game/tween/TintPlugin.h"

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Slots of the class object, not of its instances; kTransform in the header is an instance slot.
enum TintClassSlot : uint32_t { kTintApi, kProps };

// These strings serve both to read the fields of the two transforms and as the property names in
// the records, so they must match the transform's script names exactly.
constexpr const char* kFields[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                   "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    statics.setNumber(kTintApi, 1.0);
    const Atom props = newArray(frame);
    for (const char* name : kFields)
        push(frame, props, text(frame, name));
    statics.setAtom(kProps, props);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    TintPlugin::construct(frame, env, self, "tint");
    return razuvez::undefinedAtom;
}

bool isDisplayObject(CompiledFrame& frame, Atom value)
{
    return isInstanceOf(frame, value, frame.getLex(frame.packageName("zephyl.display", "DisplayObject")));
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject* tween, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Any other target is refused before a slot is written, leaving the plug-in as constructed.
    if (!isDisplayObject(frame, target))
        return false;
    const Atom end = TintPlugin::newColorTransform(frame);
    // Without a value, or when the tween's vars hold a removeTint that loosely equals true, the
    // end transform keeps its initial state, so the blend leads back to no tint. This is how both
    // keys can share one method.
    if (!razuvez::isNullOrUndefined(value)
        && !looselyEqual(frame, key(frame, Slots(tween).atom(kVars), "removeTint"), razuvez::trueAtom))
        frame.setProperty(frame.publicName("color"), end, frame.toAtom(double(frame.toUint32(value))));
    const Atom transform = key(frame, target, "transform");
    Slots(self).setAtom(kTransform, transform);
    const Atom start = key(frame, transform, "colorTransform");
    // The end takes over the start's two alpha fields, so init finds them equal and makes no
    // record for them. This must come before init, which compares the fields.
    for (const char* field : {"alphaMultiplier", "alphaOffset"})
        frame.setProperty(frame.publicName(field), end, key(frame, start, field));
    TintPlugin::init(frame, self, start, end);
    return true;
}

// Lets a script blend between two transforms directly. kTransform is not set on this path, which
// is what later sends changeFactorSet to its first branch.
Atom initMethod(VmObject* self, VmObject* start, VmObject* end, MethodEnv* env)
{
    CompiledFrame frame(env);
    TintPlugin::init(frame, self, atomOf(start), atomOf(end));
    return razuvez::undefinedAtom;
}

// Writes start + change * changeFactor for each record: a start of 1 and a change of -1 at factor
// 0.25 give 0.75. A null into means that each value goes to its record's own target.
void writeRecords(CompiledFrame& frame, Atom records, Atom into, double changeFactor)
{
    for (int32_t i = int32_t(lengthOf(frame, records)) - 1; i >= 0; --i) {
        Slots record(razuvez::atomObject(elementAt(records, uint32_t(i))));
        const Atom destination = isObject(into) ? into : record.atom(kRecordTarget);
        frame.setProperty(razuvez::Multiname(frame.core()->publicNamespaces()->at(frame.pool()->apiVersion()),
                                             frame.coerceToString(record.atom(kRecordProperty))),
                          destination,
                          frame.toAtom(record.number(kRecordStart) + record.number(kRecordChange) * changeFactor));
    }
}

// A tween of a bare colour transform has no display object to write
// through: its values go into that transform itself.
Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    const Atom transform = plugin.atom(kTransform);
    const Atom records = plugin.atom(kPluginTweens);
    if (!isObject(transform)) {
        writeRecords(frame, records, razuvez::nullObjectAtom, changeFactor);
        return razuvez::undefinedAtom;
    }
    // The colour transform is fetched afresh at each step and only fields with a record are
    // overwritten, so an alpha set by other code during the tween is kept.
    const Atom colorTransform = key(frame, transform, "colorTransform");
    writeRecords(frame, records, colorTransform, changeFactor);
    // The changed object is assigned back to the transform, so the result does not depend on the
    // fetched object being the live one.
    frame.setProperty(frame.publicName("colorTransform"), transform, colorTransform);
    return razuvez::undefinedAtom;
}

const GameBindings kTintPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_TintPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_TintPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_TintPlugin_onInitTween)},
    {compiled<&initMethod>(methods::com_glidekit_plugins_TintPlugin_init)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_TintPlugin_changeFactor_set)},
};

} // namespace

// Shared by the plug-ins of this family: propName is the key each answers to, while the name they
// control is "tint" for all of them. The base constructor has to run before the plug-in is named.
void TintPlugin::construct(CompiledFrame& frame, MethodEnv* env, VmObject* self, const char* propName)
{
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    nameThePlugin(frame, self, propName, {"tint"});
}

// Compares the two transforms field by field and stores the differences as records for
// writeRecords to play back. Calling it again adds to the records already there.
void TintPlugin::init(CompiledFrame& frame, VmObject* self, Atom start, Atom end)
{
    const Atom records = Slots(self).atom(kPluginTweens);
    const Atom name = text(frame, "tint");
    for (int32_t i = int32_t(std::size(kFields)) - 1; i >= 0; --i) {
        const razuvez::Multiname field = frame.publicName(kFields[i]);
        const Atom from = frame.getProperty(field, start);
        const Atom to = frame.getProperty(field, end);
        // An unchanged field gets no record, so it costs nothing per step and is not written at
        // all.
        if (looselyEqual(frame, from, to))
            continue;
        const double begin = frame.toNumber(from);
        // The change is the end minus the start: a redMultiplier going from 1 to 0 is stored as 1
        // and -1. All the records carry the shared name "tint", not the field's name.
        push(frame, records, newRecord(frame, start, text(frame, kFields[i]), begin, frame.toNumber(to) - begin, name));
    }
}

Atom TintPlugin::newColorTransform(CompiledFrame& frame)
{
    return frame.construct(frame.getLex(frame.packageName("zephyl.geom", "ColorTransform")));
}

} // namespace vyr::game::tween
