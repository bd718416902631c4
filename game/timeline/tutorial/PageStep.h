#pragma once

// One step of a tutorial page's frame script or tween callback, as data: the
// pages differ only in which parts they move, where to and when, so each
// page is a table of these and one runner plays them all.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tutorial {

// The page's child a step's path starts from.
enum class From : uint8_t { Weapon, Lamps, Menu };

// A value a step writes or tweens to: a constant, a label, or a field of
// the weapon clip read when the step runs (as it stands, or as a number
// with an offset added).
struct StepValue {
    enum class Kind : uint8_t { Number, Flag, Label, WeaponField, WeaponNumber };
    constexpr StepValue() = default;
    constexpr StepValue(double constant) : number(constant) {}
    constexpr StepValue(Kind kind, double number, const char* name) : kind(kind), number(number), name(name) {}
    Kind kind = Kind::Number;
    double number = 0;
    const char* name = nullptr;
};

constexpr StepValue weaponField(const char* name) { return {StepValue::Kind::WeaponField, 0, name}; }
constexpr StepValue weaponNumberPlus(const char* name, double offset)
{
    return {StepValue::Kind::WeaponNumber, offset, name};
}

// A key of a tween's vars bag.
struct TweenKey {
    const char* name;
    StepValue value;
};

struct PageStep {
    enum class Kind : uint8_t { Set, GoTo, Tween, Call, TurnArrow };
    Kind kind = Kind::Set;
    From from = From::Weapon;
    // Instance names down from the start ("mc_Barrels.mc_Bullet_01"); ""
    // is the start itself. Each name is kept apart, as the names the VM
    // interns must outlive it.
    const char* path = "";
    std::vector<std::string> names;
    // Set: the property; Call: the method; Tween: the page's method called
    // on completion, or null.
    const char* name = nullptr;
    // Set: the value; GoTo: the frame or label; Tween: the duration;
    // TurnArrow: the tab shown, 1 (scaleX not above 0) or 2 (not below 0).
    StepValue value = 0.0;
    std::vector<TweenKey> keys;
    double delay = 0;
};

using Steps = std::vector<PageStep>;

// Lamp n (1 to 5) of the warning panel to frame 2 (on) or 1 (off).
PageStep lamp(int n, bool on);

PageStep set(const char* part, const char* property, StepValue value);
inline PageStep rotation(const char* part, StepValue value) { return set(part, "rotation", value); }
inline PageStep x(const char* part, StepValue value) { return set(part, "x", value); }
inline PageStep y(const char* part, StepValue value) { return set(part, "y", value); }
inline PageStep alpha(const char* part, StepValue value) { return set(part, "alpha", value); }
PageStep shown(const char* part);
PageStep hidden(const char* part);
PageStep toFrame(const char* part, int frameNumber);

// BasicTween.to on the part ("" for the weapon clip itself).
PageStep tween(const char* part, StepValue seconds, std::initializer_list<TweenKey> keys, double delay = 0,
               const char* onComplete = nullptr);
// The tween whose completion calls the page's method.
PageStep tweenThen(const char* part, StepValue seconds, std::initializer_list<TweenKey> keys, const char* onComplete,
                   double delay = 0);

// The weapon clip's (or its part's) method called without arguments.
PageStep call(const char* part, const char* method);

// The option-menu copy of the menu pages.
PageStep menuLabel(const char* path, const char* label);
PageStep menuFrame(const char* path, int frameNumber);
PageStep menuVisible(const char* path, bool visible);
// selectionArrow mirrored when it points away from the tab (1 or 2) the
// menu shows: its scaleX keeps its magnitude.
PageStep arrowTowardsTab(int tab);

// The steps played on the page clip, in order.
void runSteps(razuvez::CompiledFrame& frame, razuvez::Atom page, const Steps& steps);

} // namespace vyr::game::tutorial
