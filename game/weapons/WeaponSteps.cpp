#include "game/weapons/WeaponSteps.h"

#include "vm/exec/AotHelpers.h"

namespace vyr::game::weapons {

namespace {

Atom basicTween(CompiledFrame& frame) { return definition(frame, "com.glidekit", "BasicTween"); }

} // namespace

void tweenTo(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    tweenTo(frame, target, seconds, frame.newObject(vars));
}

void tweenTo(CompiledFrame& frame, Atom target, double seconds, Atom vars)
{
    frame.callProperty(frame.publicName("to"), basicTween(frame), target, frame.toAtom(seconds), vars);
}

Atom newTween(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    return frame.construct(basicTween(frame), target, frame.toAtom(seconds), frame.newObject(vars));
}

void delayedCall(CompiledFrame& frame, double seconds, Atom function, Atom parameters)
{
    frame.callProperty(frame.publicName("delayedCall"), basicTween(frame), frame.toAtom(seconds), function, parameters);
}

void killTweensOf(CompiledFrame& frame, Atom target)
{
    frame.callProperty(frame.publicName("killTweensOf"), basicTween(frame), target);
}

void killDelayedCallsTo(CompiledFrame& frame, Atom target)
{
    frame.callProperty(frame.publicName("killDelayedCallsTo"), basicTween(frame), target);
}

Atom ease(CompiledFrame& frame, const char* easeClass, const char* name)
{
    return field(frame, definition(frame, "com.glidekit.easing", easeClass), name);
}

Atom arrayOf(CompiledFrame& frame, std::initializer_list<Atom> values)
{
    const Atom array = frame.construct(definition(frame, "", "Array"));
    for (Atom value : values)
        frame.callProperty(frame.publicName("push"), array, value);
    return array;
}

void playSound(CompiledFrame& frame, Atom clip, const char* soundField)
{
    setField(frame, clip, "SoundChannel1", frame.callProperty(frame.publicName("play"), field(frame, clip, soundField)));
}

Atom child(CompiledFrame& frame, Atom clip, const char* path)
{
    Atom found = clip;
    const char* start = path;
    while (*start) {
        int32_t length = 0;
        while (start[length] && start[length] != '.')
            ++length;
        found = frame.getProperty(frame.runtimeName(start, length), found);
        start += length;
        if (*start == '.')
            ++start;
    }
    return found;
}

Atom touchType(CompiledFrame& frame, const char* constant)
{
    return field(frame, definition(frame, "zephyl.events", "TouchEvent"), constant);
}

void listen(CompiledFrame& frame, Atom target, Atom type, Atom listener)
{
    frame.callProperty(frame.publicName("addEventListener"), target, type, listener, razuvez::falseAtom,
                       razuvez::intAtom(0), razuvez::trueAtom);
}

void unlisten(CompiledFrame& frame, Atom target, Atom type, Atom listener)
{
    frame.callProperty(frame.publicName("removeEventListener"), target, type, listener, razuvez::falseAtom);
}

// MovieClip(value): the value itself, null for null; anything else is not
// a clip and raises the conversion's TypeError.
Atom mainTimeline(CompiledFrame& frame, Atom clip)
{
    return frame.call(definition(frame, "zephyl.display", "MovieClip"), razuvez::nullObjectAtom,
                      field(frame, clip, "root"));
}

bool hasParent(CompiledFrame& frame, Atom clip)
{
    const Atom parent = frame.call(definition(frame, "zephyl.display", "MovieClip"), razuvez::nullObjectAtom,
                                   field(frame, clip, "parent"));
    return !razuvez::isNullOrUndefined(parent);
}

double number(CompiledFrame& frame, Atom object, const char* name) { return frame.toNumber(field(frame, object, name)); }

bool flag(CompiledFrame& frame, Atom object, const char* name) { return frame.toBoolean(field(frame, object, name)); }

void setNumber(CompiledFrame& frame, Atom object, const char* name, double value)
{
    setField(frame, object, name, frame.toAtom(value));
}

void setFlag(CompiledFrame& frame, Atom object, const char* name, bool value)
{
    setField(frame, object, name, frame.toAtom(value));
}

double drawRandom(CompiledFrame& frame)
{
    return frame.toNumber(callMethod(frame, definition(frame, "", "Math"), "random"));
}

Atom callMethod(CompiledFrame& frame, Atom object, const char* name)
{
    return frame.callProperty(frame.publicName(name), object);
}

} // namespace vyr::game::weapons
