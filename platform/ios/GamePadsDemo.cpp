/*
 * Runs the demo's script methods as native functions that work on script objects by property name.
 * The constructor builds a hidden marker and listens for pads; an added pad has two controls
 * stored on the demo and shows the marker, and each change of either control moves it. State
 * passes between the methods through the script properties marker, input, up and button, not
 * through C++ variables. bindGamePadsDemo() writes the functions into the block's method table,
 * which must happen before the movie runs.
 */
#include "platform/ios/GamePadsDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/GamePadsIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::gamepads {
extern const ::razuvez::CompiledAbcRecord kGamePadsAbcRecord;
// Not const, unlike the record, because bindGamePadsDemo() fills it in at run time.
extern const void* kGamePadsAbcRecordMethods[];
} // namespace vyr::gamepads

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::text;
using demoscript::listen;

// Looks the marker up through the demo's property, so that property must be set before the first
// call.
void showMarker(CompiledFrame& frame, Atom self, bool shown)
{
    const Atom marker = frame.getProperty(frame.publicName("marker"), self);
    frame.setProperty(frame.publicName("visible"), marker, razuvez::booleanAtom(shown));
}

// public function GamePads(): the hidden marker, and input = new
// GameInput(), heard coming and going.
Atom gamePadsConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The base constructor runs first, so the display object is set up before addChild is called
    // on it.
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    const Atom marker = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), marker);
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(kGamePadsDemoMarkerColor));
    // Drawn from the marker's own origin, so its x and y alone place the square on the stage.
    frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(0.0), frame.toAtom(0.0),
                       frame.toAtom(kGamePadsDemoMarker), frame.toAtom(kGamePadsDemoMarker));
    frame.callProperty(frame.publicName("endFill"), graphics);
    frame.setProperty(frame.publicName("y"), marker, frame.toAtom(kGamePadsDemoRestY));
    frame.setProperty(frame.publicName("marker"), self->toAtom(), marker);
    // Hidden before it is added, so no marker appears until a pad is there.
    showMarker(frame, self->toAtom(), false);
    frame.callProperty(frame.publicName("addChild"), self->toAtom(), marker);
    const Atom input = frame.construct(frame.getLex(frame.packageName("zephyl.ui", "GameInput")));
    // Kept in a property so that the input object stays reachable from the demo after the
    // constructor returns.
    frame.setProperty(frame.publicName("input"), self->toAtom(), input);
    listen(frame, input, "deviceAdded", self->toAtom(), "deviceAdded");
    listen(frame, input, "deviceRemoved", self->toAtom(), "deviceRemoved");
    return razuvez::undefinedAtom;
}

// public function deviceAdded(e:GameInputEvent):void: the pad enabled, its
// d-pad up and A button heard, the marker shown.
Atom gamePadsDeviceAdded(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    const Atom device = frame.getProperty(frame.publicName("device"), event->toAtom());
    frame.setProperty(frame.publicName("enabled"), device, razuvez::trueAtom);
    // The names are the demo's properties that gamePadsChanged() reads back, so both places must
    // use the same ones. A second pad replaces the first pad's controls here.
    const std::pair<const char*, int32_t> followed[] = {{"up", kGamePadsDemoUp}, {"button", kGamePadsDemoButton}};
    for (const auto& [name, index] : followed) {
        const Atom control = frame.callProperty(frame.publicName("getControlAt"), device, frame.toAtom(index));
        frame.setProperty(frame.publicName(name), demo, control);
        // Both controls share one handler, which works out the whole position whichever of them
        // changed.
        listen(frame, control, "change", demo, "changed");
    }
    showMarker(frame, demo, true);
    return razuvez::undefinedAtom;
}

// public function deviceRemoved(e:GameInputEvent):void
Atom gamePadsDeviceRemoved(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Only visibility changes: the marker keeps its place, and the removal of any pad hides it.
    showMarker(frame, self->toAtom(), false);
    return razuvez::undefinedAtom;
}

// public function changed(e:Event):void: marker.x = step * button.value;
// marker.y = restY + step * up.value.
Atom gamePadsChanged(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    auto valueOf = [&](const char* name) {
        return frame.toNumber(frame.getProperty(frame.publicName("value"), frame.getProperty(frame.publicName(name), demo)));
    };
    const Atom marker = frame.getProperty(frame.publicName("marker"), demo);
    // Positions are computed from the values, not added up, so repeated events cause no drift.
    // With A at 1, x is 30 * 1 = 30; released, at 0, it returns to 0.
    frame.setProperty(frame.publicName("x"), marker, frame.toAtom(kGamePadsDemoStep * valueOf("button")));
    // With up at -1, y is 30 + 30 * -1 = 0, the stage's top edge; at 0 the marker rests at 30.
    frame.setProperty(frame.publicName("y"), marker, frame.toAtom(kGamePadsDemoRestY + kGamePadsDemoStep * valueOf("up")));
    return razuvez::undefinedAtom;
}

} // namespace

// The casts drop the functions' signatures, so the compiler cannot check them: each index must get
// a function with the parameters its script method is called with. Calling this again just writes
// the same entries.
const razuvez::CompiledAbcRecord* bindGamePadsDemo()
{
    using namespace gamepads;
    const void** code = kGamePadsAbcRecordMethods;
    code[methods::GamePads_iinit] = reinterpret_cast<const void*>(&gamePadsConstruct);
    code[methods::GamePads_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::GamePads_deviceAdded] = reinterpret_cast<const void*>(&gamePadsDeviceAdded);
    code[methods::GamePads_deviceRemoved] = reinterpret_cast<const void*>(&gamePadsDeviceRemoved);
    code[methods::GamePads_changed] = reinterpret_cast<const void*>(&gamePadsChanged);
    code[methods::gamepads_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::GamePads>);
    return &kGamePadsAbcRecord;
}

} // namespace vyr
