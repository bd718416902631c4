#include "platform/ios/ScriptedDemo.h"

#include <cmath>
#include <utility>

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/ScriptedIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::scripted {
extern const ::razuvez::CompiledAbcRecord kScriptedAbcRecord;
extern const void* kScriptedAbcRecordMethods[];
} // namespace vyr::scripted

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

// The scene, in stage pixels.
constexpr int32_t kGroundColor = 0x3a7d44;
constexpr double kGroundTop = 130;
constexpr double kGroundHeight = 20;
constexpr double kStageWidth = 200;
constexpr int32_t kRunnerColor = 0x2050c0;
constexpr double kRunnerSide = 20;
constexpr double kRunnerY = 40;
// The runner starts at the first x and steps on every frame, back to the
// start once past the last.
constexpr double kRunnerFirstX = 20;
constexpr double kRunnerStep = 5;
constexpr double kRunnerLastX = 180;
constexpr int32_t kHopperColor = 0xd02020;
constexpr double kHopperRadius = 20;
constexpr double kHopperY = 95;
// The hopper likewise, a step at each touch or press, and at each jerk: a
// reading that differs from the last by more than this on every axis, the
// last not being a jerk itself (the device coming back from one).
constexpr double kHopperFirstX = 40;
constexpr double kHopperStep = 50;
constexpr double kHopperLastX = 160;
constexpr double kJerkG = 0.3;
// The device's readings, in milliseconds.
constexpr double kTiltInterval = 25;

using demoscript::text;

// new zephyl.display.<className>()
Atom newDisplayObject(CompiledFrame& frame, const char* className)
{
    return frame.construct(frame.getLex(frame.packageName("zephyl.display", className)));
}

// The object's graphics filled with one colour, the drawing's own calls made by draw.
template <typename Draw>
void fill(CompiledFrame& frame, Atom owner, int32_t color, Draw draw)
{
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), owner);
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(color));
    draw(graphics);
    frame.callProperty(frame.publicName("endFill"), graphics);
}

void place(CompiledFrame& frame, Atom object, double x, double y)
{
    frame.setProperty(frame.publicName("x"), object, frame.toAtom(x));
    frame.setProperty(frame.publicName("y"), object, frame.toAtom(y));
}

// x steps forward, back to the first once past the last.
void stepAlong(CompiledFrame& frame, Atom object, double first, double step, double last)
{
    const double x = frame.toNumber(frame.getProperty(frame.publicName("x"), object)) + step;
    frame.setProperty(frame.publicName("x"), object, frame.toAtom(x > last ? first : x));
}

void addGround(CompiledFrame& frame, Atom self)
{
    const Atom ground = newDisplayObject(frame, "Shape");
    fill(frame, ground, kGroundColor, [&](Atom graphics) {
        frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(0.0), frame.toAtom(kGroundTop),
                           frame.toAtom(kStageWidth), frame.toAtom(kGroundHeight));
    });
    frame.callProperty(frame.publicName("addChild"), self, ground);
}

void addRunner(CompiledFrame& frame, Atom self)
{
    const Atom runner = newDisplayObject(frame, "Shape");
    fill(frame, runner, kRunnerColor, [&](Atom graphics) {
        const Atom corner = frame.toAtom(-kRunnerSide / 2);
        frame.callProperty(frame.publicName("drawRect"), graphics, corner, corner, frame.toAtom(kRunnerSide),
                           frame.toAtom(kRunnerSide));
    });
    place(frame, runner, kRunnerFirstX, kRunnerY);
    frame.setProperty(frame.publicName("runner"), self, runner);
    frame.callProperty(frame.publicName("addChild"), self, runner);
    frame.callProperty(frame.publicName("addEventListener"), self, text(frame, "enterFrame"),
                       frame.getProperty(frame.publicName("run"), self));
}

void addHopper(CompiledFrame& frame, Atom self)
{
    const Atom hopper = newDisplayObject(frame, "Sprite");
    fill(frame, hopper, kHopperColor, [&](Atom graphics) {
        frame.callProperty(frame.publicName("drawCircle"), graphics, frame.toAtom(0.0), frame.toAtom(0.0),
                           frame.toAtom(kHopperRadius));
    });
    place(frame, hopper, kHopperFirstX, kHopperY);
    frame.setProperty(frame.publicName("hopper"), self, hopper);
    frame.callProperty(frame.publicName("addChild"), self, hopper);
    const Atom hop = frame.getProperty(frame.publicName("hop"), self);
    for (const char* type : {"touchBegin", "mouseDown"})
        frame.callProperty(frame.publicName("addEventListener"), hopper, text(frame, type), hop);
}

// The device's accelerometer jerks the hopper where there is one and the
// movie plays as the application, the one sandbox whose content may read it
// that a movie of a bundle gets.
void addTilt(CompiledFrame& frame, Atom self)
{
    const Atom security = frame.getLex(frame.packageName("zephyl.system", "Security"));
    const razuvez::String* sandbox =
        frame.coerceToString(frame.getProperty(frame.publicName("sandboxType"), security));
    const Atom accelerometer = frame.getLex(frame.packageName("zephyl.sensors", "Accelerometer"));
    if (!sandbox || !sandbox->equalsLatin1("application") ||
        !frame.toBoolean(frame.getProperty(frame.publicName("isSupported"), accelerometer)))
        return;
    const Atom tilt = frame.construct(accelerometer);
    frame.callProperty(frame.publicName("setRequestedUpdateInterval"), tilt, frame.toAtom(kTiltInterval));
    frame.setProperty(frame.publicName("tilt"), self, tilt);
    frame.callProperty(frame.publicName("addEventListener"), tilt, text(frame, "update"),
                       frame.getProperty(frame.publicName("jerk"), self));
}

// public function Scripted()
Atom scriptedConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    addGround(frame, self->toAtom());
    addRunner(frame, self->toAtom());
    addHopper(frame, self->toAtom());
    addTilt(frame, self->toAtom());
    return razuvez::undefinedAtom;
}

// public function run(e:Event):void, on every frame.
Atom scriptedRun(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    stepAlong(frame, frame.getProperty(frame.publicName("runner"), self->toAtom()), kRunnerFirstX, kRunnerStep,
              kRunnerLastX);
    return razuvez::undefinedAtom;
}

// public function hop(e:Event):void, at each touch or press on the hopper.
Atom scriptedHop(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    stepAlong(frame, frame.getProperty(frame.publicName("hopper"), self->toAtom()), kHopperFirstX, kHopperStep,
              kHopperLastX);
    return razuvez::undefinedAtom;
}

// public function jerk(e:AccelerometerEvent):void, at each reading. The
// last reading starts as NaN, which no first reading jerks away from.
Atom scriptedJerk(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    bool jerked = !frame.toBoolean(frame.getProperty(frame.publicName("jerked"), demo));
    for (const auto& [axis, last] : {std::pair{"accelerationX", "lastX"}, std::pair{"accelerationY", "lastY"},
                                     std::pair{"accelerationZ", "lastZ"}}) {
        const double value = frame.toNumber(frame.getProperty(frame.publicName(axis), event->toAtom()));
        const double before = frame.toNumber(frame.getProperty(frame.publicName(last), demo));
        jerked = jerked && std::fabs(value - before) > kJerkG;
        frame.setProperty(frame.publicName(last), demo, frame.toAtom(value));
    }
    frame.setProperty(frame.publicName("jerked"), demo, frame.toAtom(jerked));
    if (jerked)
        stepAlong(frame, frame.getProperty(frame.publicName("hopper"), demo), kHopperFirstX, kHopperStep,
                  kHopperLastX);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindScriptedDemo()
{
    using namespace scripted;
    const void** code = kScriptedAbcRecordMethods;
    code[methods::Scripted_iinit] = reinterpret_cast<const void*>(&scriptedConstruct);
    code[methods::Scripted_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::Scripted_run] = reinterpret_cast<const void*>(&scriptedRun);
    code[methods::Scripted_hop] = reinterpret_cast<const void*>(&scriptedHop);
    code[methods::Scripted_jerk] = reinterpret_cast<const void*>(&scriptedJerk);
    code[methods::scripted_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Scripted>);
    return &kScriptedAbcRecord;
}

} // namespace vyr
