/*
 * Scripts a small movie through the engine's property and call interface: the constructor builds a
 * marker, and event handlers do the rest. rotationTick() counts frames, prepares the stage and
 * registers the other two handlers on the first frame, and asks for the turn on a later one. The
 * stage's events then reach rotationResized(), which places the marker again, and
 * rotationTurned(), which repaints it. What must last between calls is kept in script properties
 * of the movie object, and bindRotationDemo() connects these functions to the record's method
 * table.
 */
#include "platform/ios/RotationDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/RotationIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::rotation {
extern const ::razuvez::CompiledAbcRecord kRotationAbcRecord;
// The elements are writable pointers to const data, which lets bindRotationDemo() fill the table
// at run time.
extern const void* kRotationAbcRecordMethods[];
} // namespace vyr::rotation

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::text;

// marker.x = stage.stageWidth - side; marker.y = stage.stageHeight - side
void placeMarker(CompiledFrame& frame, Atom self)
{
    const Atom stage = frame.getProperty(frame.publicName("stage"), self);
    const Atom marker = frame.getProperty(frame.publicName("marker"), self);
    const double width = frame.toNumber(frame.getProperty(frame.publicName("stageWidth"), stage));
    const double height = frame.toNumber(frame.getProperty(frame.publicName("stageHeight"), stage));
    // The marker is drawn from its own origin, so its top left corner goes one side short of the
    // stage's far corner. On a 200 x 150 stage that is x = 200 - 20 = 180 and y = 150 - 20 = 130.
    frame.setProperty(frame.publicName("x"), marker, frame.toAtom(width - kRotationDemoMarker));
    frame.setProperty(frame.publicName("y"), marker, frame.toAtom(height - kRotationDemoMarker));
}

// marker.graphics.clear(); beginFill(colour); drawRect(0, 0, side, side); endFill()
void paintMarker(CompiledFrame& frame, Atom marker, int32_t colour)
{
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), marker);
    // Without the clear, a repaint would add a second square to the drawing instead of replacing
    // the first.
    frame.callProperty(frame.publicName("clear"), graphics);
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(colour));
    frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(0.0), frame.toAtom(0.0),
                       frame.toAtom(kRotationDemoMarker), frame.toAtom(kRotationDemoMarker));
    frame.callProperty(frame.publicName("endFill"), graphics);
}

// public function Rotation(): the marker, and the frame listener.
Atom rotationConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    const Atom marker = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    paintMarker(frame, marker, kRotationDemoMarkerColor);
    frame.setProperty(frame.publicName("marker"), self->toAtom(), marker);
    frame.callProperty(frame.publicName("addChild"), self->toAtom(), marker);
    // Reading "tick" as a property gives a method closure bound to this object, so the handler
    // gets the movie as self when the event comes.
    frame.callProperty(frame.publicName("addEventListener"), self->toAtom(), text(frame, "enterFrame"),
                       frame.getProperty(frame.publicName("tick"), self->toAtom()));
    return razuvez::undefinedAtom;
}

// public function tick(e:Event):void. The first frame lays the stage out
// unscaled and listens to its resizes; the turn frame turns it.
Atom rotationTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    const int32_t frames = frame.toInt32(frame.getProperty(frame.publicName("frames"), demo)) + 1;
    frame.setProperty(frame.publicName("frames"), demo, frame.toAtom(frames));
    const Atom stage = frame.getProperty(frame.publicName("stage"), demo);
    if (frames == 1) {
        frame.setProperty(frame.publicName("scaleMode"), stage, text(frame, "noScale"));
        frame.setProperty(frame.publicName("align"), stage, text(frame, "TL"));
        // Both listeners go in on the first frame, ahead of the turn on the second, so that no
        // event of the turn is missed.
        frame.callProperty(frame.publicName("addEventListener"), stage, text(frame, "resize"),
                           frame.getProperty(frame.publicName("resized"), demo));
        frame.callProperty(frame.publicName("addEventListener"), stage, text(frame, "orientationChange"),
                           frame.getProperty(frame.publicName("turned"), demo));
        // Placed once by hand, as the marker would otherwise stay at its origin until the first
        // resize.
        placeMarker(frame, demo);
    } else if (frames == kRotationDemoTurnFrame) {
        frame.callProperty(frame.publicName("setOrientation"), stage, text(frame, "rotatedRight"));
    }
    return razuvez::undefinedAtom;
}

// public function resized(e:Event):void, at each resize of the stage.
Atom rotationResized(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    placeMarker(frame, self->toAtom());
    return razuvez::undefinedAtom;
}

// public function turned(e:Event):void, once the stage turned.
Atom rotationTurned(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Only the drawing changes here; the position is left to rotationResized().
    paintMarker(frame, frame.getProperty(frame.publicName("marker"), self->toAtom()), kRotationDemoTurnedColor);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindRotationDemo()
{
    using namespace rotation;
    // The casts erase the signatures, so the compiler can't check a slot against its function: a
    // constructor takes self and env, an event handler takes self, the event and env. Binding
    // again just stores the same pointers.
    const void** code = kRotationAbcRecordMethods;
    code[methods::Rotation_iinit] = reinterpret_cast<const void*>(&rotationConstruct);
    code[methods::Rotation_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::Rotation_tick] = reinterpret_cast<const void*>(&rotationTick);
    code[methods::Rotation_resized] = reinterpret_cast<const void*>(&rotationResized);
    code[methods::Rotation_turned] = reinterpret_cast<const void*>(&rotationTurned);
    code[methods::rotation_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Rotation>);
    return &kRotationAbcRecord;
}

} // namespace vyr
