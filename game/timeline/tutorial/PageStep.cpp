/*
 * Builds tutorial steps as plain data and plays them later against a live page clip. The builders
 * end in one factory that splits the dotted path into names, and nothing touches the VM until the
 * steps are run. Playing a step walks from one of three page children to its target, works out the
 * value, then writes a property, moves a playhead, starts a tween, calls a method or mirrors the
 * arrow. Steps run in list order, so a later one sees what an earlier one wrote.
 */
#include "game/timeline/tutorial/PageStep.h"

#include "game/timeline/ScriptSteps.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::tutorial {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;

// Indexed by lamp number minus one, so the number must be 1 to 5.
constexpr const char* kLamps[] = {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04",
                                  "warningSymbol05"};

std::vector<std::string> namesOf(const char* path)
{
    std::vector<std::string> names;
    std::string name;
    for (const char* at = path; *at; ++at) {
        if (*at != '.') {
            name += *at;
            continue;
        }
        // A dot closes the current name: "mc_Crane.mc_Cylinder" stores mc_Crane here and
        // mc_Cylinder after the loop.
        names.push_back(name);
        name.clear();
    }
    // An empty path adds no name, which makes the start child itself the target.
    if (!name.empty())
        names.push_back(name);
    return names;
}

PageStep step(PageStep::Kind kind, From from, const char* path, const char* name, StepValue value)
{
    PageStep made;
    made.kind = kind;
    made.from = from;
    made.path = path;
    made.names = namesOf(path);
    made.name = name;
    made.value = value;
    return made;
}

const char* startName(From from)
{
    switch (from) {
    case From::Weapon: return "trelbow";
    case From::Lamps: return "trelbow_warning_01";
    case From::Menu: return "popUpMenuTutorial";
    }
    return "trelbow";
}

Atom target(CompiledFrame& frame, Atom page, const PageStep& step)
{
    Atom found = field(frame, page, startName(step.from));
    // The path is resolved afresh on each run, one property read per name, so no clip reference is
    // kept between runs.
    for (const std::string& name : step.names)
        found = field(frame, found, name.c_str());
    return found;
}

Atom valueOf(CompiledFrame& frame, Atom page, const StepValue& value)
{
    switch (value.kind) {
    case StepValue::Kind::Number: return frame.toAtom(value.number);
    case StepValue::Kind::Flag: return frame.toAtom(value.number != 0);
    case StepValue::Kind::Label: return text(frame, value.name);
    case StepValue::Kind::WeaponField: return field(frame, field(frame, page, "trelbow"), value.name);
    case StepValue::Kind::WeaponNumber:
        return frame.toAtom(weapons::number(frame, field(frame, page, "trelbow"), value.name) + value.number);
    }
    return razuvez::undefinedAtom;
}

void startTween(CompiledFrame& frame, Atom page, const PageStep& step)
{
    // The destinations are read before the tween starts, so a weapon field
    // counts as it stands at this frame.
    const Atom moved = target(frame, page, step);
    // A new vars object for each start, because the step table is shared between runs and holds no
    // VM values.
    const Atom vars = frame.newObject({});
    for (const TweenKey& key : step.keys)
        setField(frame, vars, key.name, valueOf(frame, page, key.value));
    // A zero delay leaves the key out of the bag altogether.
    if (step.delay > 0)
        setField(frame, vars, "delay", frame.toAtom(step.delay));
    // The method is read from the page, not from the moved part, so the callback runs with the
    // page as its receiver.
    if (step.name)
        setField(frame, vars, "onComplete", method(frame, page, step.name));
    // The duration takes the same value lookup as the keys, which lets a weapon field such as
    // tweenInRoundsSpeed supply it.
    weapons::tweenTo(frame, moved, frame.toNumber(valueOf(frame, page, step.value)), vars);
}

void turnArrow(CompiledFrame& frame, Atom page, const PageStep& step)
{
    const Atom arrow = target(frame, page, step);
    const double scaleX = weapons::number(frame, arrow, "scaleX");
    // For tab 1 a scaleX of 0.8 becomes -0.8, while -0.8 and 0 stay, so repeating the step changes
    // nothing.
    const bool awayFromTab = step.value.number == 1 ? scaleX > 0 : scaleX < 0;
    if (awayFromTab)
        weapons::setNumber(frame, arrow, "scaleX", -scaleX);
}

void runStep(CompiledFrame& frame, Atom page, const PageStep& step)
{
    switch (step.kind) {
    case PageStep::Kind::Set:
        setField(frame, target(frame, page, step), step.name, valueOf(frame, page, step.value));
        return;
    case PageStep::Kind::GoTo:
        frame.callProperty(frame.publicName("gotoAndStop"), target(frame, page, step), valueOf(frame, page, step.value));
        return;
    case PageStep::Kind::Tween: startTween(frame, page, step); return;
    case PageStep::Kind::Call: weapons::callMethod(frame, target(frame, page, step), step.name); return;
    case PageStep::Kind::TurnArrow: turnArrow(frame, page, step); return;
    }
}

} // namespace

PageStep lamp(int n, bool on)
{
    return step(PageStep::Kind::GoTo, From::Lamps, kLamps[n - 1], nullptr, on ? 2 : 1);
}

PageStep set(const char* part, const char* property, StepValue value)
{
    return step(PageStep::Kind::Set, From::Weapon, part, property, value);
}

PageStep shown(const char* part)
{
    return set(part, "visible", {StepValue::Kind::Flag, 1, nullptr});
}

PageStep hidden(const char* part)
{
    return set(part, "visible", {StepValue::Kind::Flag, 0, nullptr});
}

PageStep toFrame(const char* part, int frameNumber)
{
    return step(PageStep::Kind::GoTo, From::Weapon, part, nullptr, frameNumber);
}

PageStep tween(const char* part, StepValue seconds, std::initializer_list<TweenKey> keys, double delay,
               const char* onComplete)
{
    PageStep made = step(PageStep::Kind::Tween, From::Weapon, part, onComplete, seconds);
    made.keys = keys;
    made.delay = delay;
    return made;
}

PageStep tweenThen(const char* part, StepValue seconds, std::initializer_list<TweenKey> keys, const char* onComplete,
                   double delay)
{
    // The same step with the last two arguments swapped, so a table can name a callback without
    // spelling out a delay.
    return tween(part, seconds, keys, delay, onComplete);
}

PageStep call(const char* part, const char* method)
{
    // A call has no value; the zero only fills the factory's last argument.
    return step(PageStep::Kind::Call, From::Weapon, part, method, 0.0);
}

PageStep menuLabel(const char* path, const char* label)
{
    return step(PageStep::Kind::GoTo, From::Menu, path, nullptr, {StepValue::Kind::Label, 0, label});
}

PageStep menuFrame(const char* path, int frameNumber)
{
    return step(PageStep::Kind::GoTo, From::Menu, path, nullptr, frameNumber);
}

PageStep menuVisible(const char* path, bool visible)
{
    return step(PageStep::Kind::Set, From::Menu, path, "visible", {StepValue::Kind::Flag, visible ? 1.0 : 0.0, nullptr});
}

PageStep arrowTowardsTab(int tab)
{
    return step(PageStep::Kind::TurnArrow, From::Menu, "selectionArrow", nullptr, tab);
}

void runSteps(CompiledFrame& frame, Atom page, const Steps& steps)
{
    for (const PageStep& each : steps)
        runStep(frame, page, each);
}

} // namespace vyr::game::tutorial
