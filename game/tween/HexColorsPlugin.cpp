// HexColorsPlugin: tweens properties that hold a colour as 0xRRGGBB channel
// by channel; the filter plug-ins drive one for each filter colour.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/PluginSupport.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The plug-in's one field comes right after the base plug-in's slots, so its index moves with
// kPluginSlotCount, which is 11 here.
enum HexColorsSlot : uint32_t { kColors = kPluginSlotCount };

// A colour record: [target, property, red start, red change, green start,
// green change, blue start, blue change].
enum ColorField : uint32_t { kColorTarget, kColorProperty, kRedStart, kRedChange, kGreenStart, kGreenChange, kBlueStart, kBlueChange };

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

// Runs the base constructor first, then names the plug-in with an empty overwrite list. The colour
// properties are not known yet; initColor adds each one as it records it.
Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    nameThePlugin(frame, self, "hexColors", {});
    // The array must exist before initColor pushes to it or changeFactorSet and killProps walk it.
    Slots(self).setAtom(kColors, newArray(frame));
    return razuvez::undefinedAtom;
}

// Bits above 0xFFFFFF stay in the red part, signed by the arithmetic shift.
int32_t red(uint32_t color) { return int32_t(color) >> 16; }
// Masking after the shift drops the red part: 0x336699 gives 0x66, or 102, and the same colour
// gives red 51 and blue 153.
int32_t green(uint32_t color) { return int32_t((color >> 8) & 0xff); }
int32_t blue(uint32_t color) { return int32_t(color & 0xff); }

// Adds one colour record and claims its property for overwriting. Equal colours add neither, so
// such a property is never written by changeFactorSet.
void initColor(CompiledFrame& frame, VmObject* self, Atom target, Atom property, uint32_t start, uint32_t end)
{
    if (start == end)
        return;
    const Atom record = newArray(frame);
    push(frame, record, target);
    push(frame, record, property);
    // Stores a start and a signed change for each channel. From 0xFF0000 to 0x0000FF the pairs are
    // 255 and -255, 0 and 0, 0 and 255.
    const int32_t channels[][2] = {{red(start), red(end)}, {green(start), green(end)}, {blue(start), blue(end)}};
    // The push order has to match ColorField, with each change directly after its start, because
    // channelAt reads the change at start + 1.
    for (const auto& channel : channels) {
        push(frame, record, razuvez::intAtom(channel[0]));
        push(frame, record, razuvez::intAtom(channel[1] - channel[0]));
    }
    Slots plugin(self);
    push(frame, plugin.atom(kColors), record);
    push(frame, plugin.atom(kPluginOverwriteProps), property);
}

// The form of initColor that scripts call: it opens its own frame and turns the string into an
// atom, then shares the path onInitTween uses.
Atom initColorMethod(VmObject* self, Atom target, razuvez::String* property, uint32_t start, uint32_t end,
                     MethodEnv* env)
{
    CompiledFrame frame(env);
    initColor(frame, self, target, frame.toAtom(property), start, end);
    return razuvez::undefinedAtom;
}

// Treats each key of the value as a property name. The start colour is what the target holds now,
// the end colour is what the value gives for that key.
bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    for (Atom name : keyList(value)) {
        const Atom property = frame.coerceToString(name)->toAtom();
        // The tween:: qualifier is needed because the local variable named property hides the
        // function of that name.
        initColor(frame, self, target, property, frame.toUint32(tween::property(frame, target, property)),
                  frame.toUint32(tween::property(frame, value, property)));
    }
    return true;
}

// The integer conversion drops the fraction: start 255 with change -255 at factor 0.5 is 127.5 and
// yields 127.
int32_t channelAt(CompiledFrame& frame, Atom record, uint32_t start, double changeFactor)
{
    return razuvez::VmCore::doubleToInt32(frame.toNumber(elementAt(record, start))
                                          + frame.toNumber(elementAt(record, start + 1)) * changeFactor);
}

// Recomputes every recorded colour from its stored start, so rounding does not build up from one
// call to the next. The base setter is not called here; only the colour records are applied.
Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom colors = Slots(self).atom(kColors);
    for (int32_t i = int32_t(lengthOf(frame, colors)) - 1; i >= 0; --i) {
        const Atom record = elementAt(colors, uint32_t(i));
        // Shifting as unsigned keeps a negative channel from being shifted as a signed value. The
        // parts are joined without masks, so they stay separate only while each lies in 0 to 255.
        const int32_t color = int32_t(uint32_t(channelAt(frame, record, kRedStart, changeFactor)) << 16)
                              | int32_t(uint32_t(channelAt(frame, record, kGreenStart, changeFactor)) << 8)
                              | channelAt(frame, record, kBlueStart, changeFactor);
        // The property name is known only at run time, so a public name is built for the pool's
        // API version.
        const razuvez::Multiname name = razuvez::Multiname(
            frame.core()->publicNamespaces()->at(frame.pool()->apiVersion()),
            frame.coerceToString(elementAt(record, kColorProperty)));
        frame.setProperty(name, elementAt(record, kColorTarget), razuvez::intAtom(color));
    }
    return razuvez::undefinedAtom;
}

// Drops the records whose property has an entry in lookup. Only null and undefined count as
// absent, so an entry of false or 0 still removes the record.
Atom killProps(VmObject* self, Atom lookup, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom colors = Slots(self).atom(kColors);
    // Goes from the last record to the first, so a removal shifts only records that were already
    // visited.
    for (int32_t i = int32_t(lengthOf(frame, colors)) - 1; i >= 0; --i) {
        const Atom name = elementAt(elementAt(colors, uint32_t(i)), kColorProperty);
        if (!razuvez::isNullOrUndefined(property(frame, lookup, name)))
            spliceOut(frame, colors, uint32_t(i));
    }
    // The base implementation gets the same lookup, since this loop touches only the colour
    // records and leaves the overwrite list alone.
    baseKillProps(frame, self, lookup);
    return razuvez::undefinedAtom;
}

// initColor is bound through initColorMethod because the inner function takes a frame rather than
// a method environment.
const GameBindings kHexColorsPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_HexColorsPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_HexColorsPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_HexColorsPlugin_onInitTween)},
    {compiled<&initColorMethod>(methods::com_glidekit_plugins_HexColorsPlugin_initColor)},
    {compiled<&killProps>(methods::com_glidekit_plugins_HexColorsPlugin_killProps)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_HexColorsPlugin_changeFactor_set)},
};

} // namespace

} // namespace vyr::game::tween
