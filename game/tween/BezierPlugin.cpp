// BezierPlugin: the key "bezier", whose points are control points of the
// path each named property follows.

#include "game/tween/BezierPlugin.h"

#include <cmath>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCalls.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Moves numeric properties of a target along paths built from the points in the tween. onInitTween
// hands the points to BezierPlugin::init, which gathers their values by property name, and
// parseBeziers turns them into quadratic segments of start, control and end, kept in the plug-in's
// slots. Setting the change factor then runs placeOnPath, which writes the target, and orient,
// which turns it when orientation is on. Init has to run before the first change factor, since it
// fills the slots these steps read.
enum BezierSlot : uint32_t { kBezierTarget = kPluginSlotCount, kOrientData, kOrient, kFuture, kBeziers };
enum BezierClassSlot : uint32_t { kBezierApi, kRad2Deg };

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDefaultLookAhead = 0.01;

using Segment = std::array<double, 3>;

// A point's value: a number as it is, anything else a change from the start.
double pointValue(CompiledFrame& frame, Atom target, Atom name, Atom value)
{
    // With x at 100, the number 50 means the position 50, while the string "50" means 150.
    if (razuvez::isNumberAtom(value) || razuvez::isIntAtom(value))
        return frame.toNumber(value);
    return frame.toNumber(property(frame, target, name)) + frame.toNumber(value);
}

// Gives one segment fewer than there are points, each joint lying on a point. The first control is
// chosen from three points and each later one mirrors the control before it across the shared
// point, so the direction does not break at the joint. For 0, 10, 40 the first control is 10 - 40
// / 4 = 0, giving {0, 0, 10}, and the next is 10 + (10 - 0) = 20, giving {10, 20, 40}. Fewer than
// two points give an empty list.
std::vector<Segment> segmentsThrough(const std::vector<double>& a)
{
    std::vector<Segment> b;
    if (a.size() > 2) {
        b.push_back({a[0], a[1] - (a[2] - a[0]) / 4, a[1]});
        for (size_t i = 1; i + 1 < a.size(); ++i)
            b.push_back({a[i], a[i] + (a[i] - b[i - 1][1]), a[i + 1]});
    } else if (a.size() == 2) {
        b.push_back({a[0], (a[0] + a[1]) / 2, a[1]});
    }
    return b;
}

// Only the first and last points lie on the path; those between are controls, and segments join
// halfway between neighbouring controls. For 0, 10, 20, 40, 60 the result is {0, 10, 15}, {15, 20,
// 30}, {30, 40, 60}. Two points get their midpoint as control, which makes a straight, even run.
std::vector<Segment> segmentsControlledBy(const std::vector<double>& a)
{
    std::vector<Segment> b;
    const size_t n = a.size();
    if (n > 3) {
        b.push_back({a[0], a[1], (a[1] + a[2]) / 2});
        // Segment i - 1 starts where segment i - 2 ended, so the segments have to be built in
        // order.
        for (size_t i = 2; i < n - 2; ++i)
            b.push_back({b[i - 2][2], a[i], (a[i] + a[i + 1]) / 2});
        b.push_back({b.back()[2], a[n - 2], a[n - 1]});
    } else if (n == 3) {
        b.push_back({a[0], a[1], a[2]});
    } else if (n == 2) {
        b.push_back({a[0], (a[0] + a[1]) / 2, a[1]});
    }
    return b;
}

// Maps each property name to a script array of segments, each itself an array of three numbers,
// which is the layout placeOnPath reads by index.
Atom parseBeziers(CompiledFrame& frame, Atom props, bool through)
{
    const Atom result = frame.newObject({});
    for (Atom name : keyList(props)) {
        const Atom points = razuvez::atomObject(props)->getByAtom(name);
        std::vector<double> a;
        for (uint32_t i = 0; i < lengthOf(frame, points); ++i)
            a.push_back(frame.toNumber(elementAt(points, i)));
        const Atom list = newArray(frame);
        for (const Segment& segment : through ? segmentsThrough(a) : segmentsControlledBy(a)) {
            const Atom entry = newArray(frame);
            for (double value : segment)
                push(frame, entry, frame.toAtom(value));
            push(frame, list, entry);
        }
        razuvez::atomObject(result)->setByAtom(name, list);
    }
    return result;
}

Atom parseBeziersMethod(VmObject*, Atom props, bool through, MethodEnv* env)
{
    CompiledFrame frame(env);
    return parseBeziers(frame, props, through);
}

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots statics(self);
    statics.setNumber(kBezierApi, 1.0);
    statics.setNumber(kRad2Deg, kRadiansToDegrees);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    BezierPlugin::construct(frame, env, self);
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom, Atom value, VmObject* tween, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Refusing a value that is no array comes before init, which would change both the plug-in and
    // the tween's own variables.
    if (!isArray(frame, value))
        return false;
    BezierPlugin::init(frame, self, tween, value, false);
    return true;
}

Atom initMethod(VmObject* self, VmObject* tween, VmObject* beziers, bool through, MethodEnv* env)
{
    CompiledFrame frame(env);
    BezierPlugin::init(frame, self, tween, atomOf(beziers), through);
    return razuvez::undefinedAtom;
}

void setNumberProperty(CompiledFrame& frame, Atom target, Atom name, double value)
{
    frame.setProperty(razuvez::Multiname(frame.core()->publicNamespaces()->at(frame.pool()->apiVersion()),
                                         frame.coerceToString(name)),
                      target, frame.toAtom(value));
}

void placeOnPath(CompiledFrame& frame, Slots& plugin, double n)
{
    const Atom target = plugin.atom(kBezierTarget);
    const Atom beziers = plugin.atom(kBeziers);
    for (Atom name : keyList(beziers)) {
        const Atom segments = razuvez::atomObject(beziers)->getByAtom(name);
        const uint32_t count = lengthOf(frame, segments);
        // The end is written straight from the last segment, so the property lands exactly on its
        // final point, free of arithmetic error and of the rounding step below.
        if (n == 1) {
            setNumberProperty(frame, target, name, frame.toNumber(elementAt(elementAt(segments, count - 1), 2)));
            continue;
        }
        const double s = count;
        // Segments share the range 0 to 1 equally. With 2 segments and n = 0.75 the index is
        // int(1.5) = 1 and t is (0.75 - 0.5) * 2 = 0.5. Below 0 the first segment is used and
        // above 1 the last, with t outside 0 to 1, so an overshooting ease carries on along the
        // end curve.
        const uint32_t i = n < 0 ? 0 : n >= 1 ? count - 1 : uint32_t(razuvez::VmCore::doubleToInt32(s * n));
        const double t = (n - i * (1 / s)) * s;
        const Atom segment = elementAt(segments, i);
        const double p0 = frame.toNumber(elementAt(segment, 0));
        const double p1 = frame.toNumber(elementAt(segment, 1));
        const double p2 = frame.toNumber(elementAt(segment, 2));
        // The quadratic Bezier formula written as an offset from p0: {10, 20, 40} at t = 0.5 gives
        // 10 + 0.5 * (10 + 15) = 22.5.
        double value = p0 + t * (2 * (1 - t) * (p1 - p0) + t * (p2 - p0));
        if (plugin.flag(kPluginRound))
            value = roundedAwayFromZero(value);
        setNumberProperty(frame, target, name, value);
    }
}

// Declared ahead because orient and changeFactor call each other.
void changeFactor(CompiledFrame& frame, VmObject* self, double n);

// Each orientation entry turns the target toward where the path will be a
// little later: [x name, y name, rotation name, degrees added, look-ahead].
void orient(CompiledFrame& frame, VmObject* self, double n)
{
    Slots plugin(self);
    const Atom entries = plugin.atom(kOrientData);
    const Atom target = plugin.atom(kBezierTarget);
    const uint32_t count = lengthOf(frame, entries);
    // The target already stands at its place for n, so these are the positions the turn is
    // measured from. They are read for the whole list before the loop below writes a rotation.
    const Atom saved = frame.newObject({});
    for (int32_t i = int32_t(count) - 1; i >= 0; --i) {
        const Atom entry = elementAt(entries, uint32_t(i));
        for (uint32_t axis : {0u, 1u}) {
            const Atom name = frame.coerceToString(elementAt(entry, axis))->toAtom();
            razuvez::atomObject(saved)->setByAtom(name, property(frame, target, name));
        }
    }
    const bool round = plugin.flag(kPluginRound);
    // The path code is reused to look ahead: with the scratch object as target, the later position
    // is written there and the real target stays put. Rounding is off because a short step could
    // otherwise round away and spoil the angle, and orientation is off so that changeFactor does
    // not come back here without end.
    plugin.setAtom(kBezierTarget, plugin.atom(kFuture));
    plugin.setFlag(kPluginRound, false);
    plugin.setFlag(kOrient, false);
    for (int32_t i = int32_t(count) - 1; i >= 0; --i) {
        const Atom entry = elementAt(entries, uint32_t(i));
        const double lookAhead = frame.toNumber(elementAt(entry, 4));
        // A look-ahead of zero would leave no distance to take an angle from, so zero and missing
        // values become 0.01. At n = 1 the look-ahead factor is 1.01, which runs past the last
        // segment and still gives a direction.
        changeFactor(frame, self, n + (lookAhead == 0 || std::isnan(lookAhead) ? kDefaultLookAhead : lookAhead));
        const Atom future = plugin.atom(kFuture);
        const Atom xName = frame.coerceToString(elementAt(entry, 0))->toAtom();
        const Atom yName = frame.coerceToString(elementAt(entry, 1))->toAtom();
        const double dx = frame.toNumber(property(frame, future, xName)) - frame.toNumber(property(frame, saved, xName));
        const double dy = frame.toNumber(property(frame, future, yName)) - frame.toNumber(property(frame, saved, yName));
        const double added = frame.toNumber(elementAt(entry, 3));
        // The angle goes to the real target, held in the local variable while the slot points at
        // the scratch object. With dx = 1, dy = 1 and 90 degrees added, the rotation is 45 + 90 =
        // 135.
        setNumberProperty(frame, target, elementAt(entry, 2),
                          std::atan2(dy, dx) * kRadiansToDegrees + (std::isnan(added) ? 0 : added));
    }
    // These three slots must be put back, or the next change factor would move the scratch object
    // instead of the target.
    plugin.setAtom(kBezierTarget, target);
    plugin.setFlag(kPluginRound, round);
    plugin.setFlag(kOrient, true);
}

void changeFactor(CompiledFrame& frame, VmObject* self, double n)
{
    Slots plugin(self);
    plugin.setNumber(kPluginChangeFactor, n);
    placeOnPath(frame, plugin, n);
    if (plugin.flag(kOrient))
        orient(frame, self, n);
}

Atom changeFactorSet(VmObject* self, double n, MethodEnv* env)
{
    CompiledFrame frame(env);
    changeFactor(frame, self, n);
    return razuvez::undefinedAtom;
}

Atom killProps(VmObject* self, Atom lookup, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Dropping a property's path is what stops placeOnPath from writing it; the base then does its
    // own part with the same lookup.
    VmObject* beziers = Slots(self).object(kBeziers);
    for (Atom name : keyList(beziers->toAtom())) {
        if (hasProperty(frame, lookup, name))
            beziers->deleteByAtom(name);
    }
    baseKillProps(frame, self, lookup);
    return razuvez::undefinedAtom;
}

const GameBindings kBezierPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_BezierPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_BezierPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_BezierPlugin_onInitTween)},
    {compiled<&initMethod>(methods::com_glidekit_plugins_BezierPlugin_protected_init)},
    {compiled<&parseBeziersMethod>(methods::com_glidekit_plugins_BezierPlugin_static_parseBeziers)},
    {compiled<&killProps>(methods::com_glidekit_plugins_BezierPlugin_killProps)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_BezierPlugin_changeFactor_set)},
};

} // namespace

void BezierPlugin::construct(CompiledFrame& frame, MethodEnv* env, VmObject* self)
{
    // The scratch object in which orient places the look-ahead position.
    Slots(self).setAtom(kFuture, frame.newObject({}));
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    nameThePlugin(frame, self, "bezier", {});
}

void BezierPlugin::init(CompiledFrame& frame, VmObject* self, VmObject* tween, Atom beziers, bool through)
{
    Slots plugin(self);
    const Atom target = Slots(tween).atom(kTarget);
    plugin.setAtom(kBezierTarget, target);
    Atom keys = Slots(tween).atom(kVars);
    // Such a tween keeps its properties in a nested object, so orientToBezier and the end values
    // are looked up there.
    if (looselyEqual(frame, key(frame, keys, "isTV"), razuvez::trueAtom))
        keys = key(frame, keys, "exposedVars");
    const Atom orientation = key(frame, keys, "orientToBezier");
    // True stands for one entry that turns "rotation" along x and y with nothing added. An array
    // is taken as the list of entries itself, and other values leave orientation off.
    if (looselyEqual(frame, orientation, razuvez::trueAtom)) {
        const Atom entry = newArray(frame);
        for (Atom value : {text(frame, "x"), text(frame, "y"), text(frame, "rotation"), razuvez::intAtom(0),
                           frame.toAtom(kDefaultLookAhead)})
            push(frame, entry, value);
        const Atom entries = newArray(frame);
        push(frame, entries, entry);
        plugin.setAtom(kOrientData, entries);
        plugin.setFlag(kOrient, true);
    } else if (isArray(frame, orientation)) {
        plugin.setAtom(kOrientData, orientation);
        plugin.setFlag(kOrient, true);
    }
    VmObject* props = razuvez::atomObject(frame.newObject({}));
    for (uint32_t i = 0; i < lengthOf(frame, beziers); ++i) {
        const Atom point = elementAt(beziers, i);
        for (Atom name : keyList(point)) {
            const Atom field = frame.coerceToString(name)->toAtom();
            if (razuvez::isNullOrUndefined(props->getByAtom(field)))
                props->setByAtom(field, newArray(frame));
            const Atom points = props->getByAtom(field);
            // The first value found for a property is preceded by the target's current one, so the
            // path starts where the target stands and has at least two points. With x at 100, the
            // points {x: 200} and {x: "50"} give 100, 200, 150. A point that lacks a property adds
            // nothing to that property's list.
            if (lengthOf(frame, points) == 0)
                push(frame, points, property(frame, target, field));
            push(frame, points, frame.toAtom(pointValue(frame, target, field, property(frame, point, field))));
        }
    }
    for (Atom name : keyList(props->toAtom())) {
        push(frame, plugin.atom(kPluginOverwriteProps), name);
        const Atom own = property(frame, keys, name);
        if (razuvez::isNullOrUndefined(own))
            continue;
        // A value the tween itself holds for the property becomes the last point. With x: 300 the
        // list above grows to 100, 200, 150, 300, which as control points gives {100, 200, 175}
        // and {175, 150, 300}.
        push(frame, props->getByAtom(name), frame.toAtom(pointValue(frame, target, name, own)));
        const Atom single = frame.newObject({});
        razuvez::atomObject(single)->setByAtom(name, razuvez::trueAtom);
        // The property is taken from the tween and its variables, so that the tween does not drive
        // it alongside the path.
        callVirtual(tween, virtualIds().killVars, single, false);
        razuvez::atomObject(keys)->deleteByAtom(name);
    }
    // Parsing waits until the tween's own end values are in the lists, as they change the last
    // segments.
    plugin.setAtom(kBeziers, parseBeziers(frame, props->toAtom(), through));
}

} // namespace vyr::game::tween
