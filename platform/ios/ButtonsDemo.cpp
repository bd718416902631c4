/*
 * Builds the demo's buttons by driving the script runtime from C++: buttonsConstruct runs as the
 * constructor of Buttons, calls simpleButton once per left edge, and that in turn asks stateSquare
 * for four separate shapes. Classes and members are looked up by name through the CompiledFrame of
 * the running method, so values travel between the steps as Atoms. None of this can run until
 * bindButtonsDemo has put the function addresses into the block's method table.
 */
#include "platform/ios/ButtonsDemo.h"

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/ButtonsIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::buttons {
extern const ::razuvez::CompiledAbcRecord kButtonsAbcRecord;
extern const void* kButtonsAbcRecordMethods[];
} // namespace vyr::buttons

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

// new Shape() holding one square of the colour.
Atom stateSquare(CompiledFrame& frame, int32_t color)
{
    const Atom shape = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    const Atom graphics = frame.getProperty(frame.publicName("graphics"), shape);
    // The fill has to be open before drawRect and closed after it, otherwise the rectangle gets no
    // colour.
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(color));
    frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(0.0), frame.toAtom(0.0),
                       frame.toAtom(kButtonsDemoWidth), frame.toAtom(kButtonsDemoHeight));
    frame.callProperty(frame.publicName("endFill"), graphics);
    return shape;
}

// new SimpleButton(up, over, down, hitTest), the hit area a square of its own.
Atom simpleButton(CompiledFrame& frame)
{
    return frame.construct(frame.getLex(frame.packageName("zephyl.display", "SimpleButton")),
                           stateSquare(frame, kButtonsDemoUp), stateSquare(frame, kButtonsDemoOver),
                           stateSquare(frame, kButtonsDemoDown), stateSquare(frame, kButtonsDemoUp));
}

// public function Buttons(): two SimpleButtons in the row, after the
// timeline's first button.
Atom buttonsConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The superclass constructor comes first, so self is a complete display container before
    // addChild is called on it.
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    // With a width of 60, the buttons cover x 100 to 160 and 180 to 240, leaving a gap of 20.
    for (const double left : kButtonsDemoLefts) {
        const Atom button = simpleButton(frame);
        frame.setProperty(frame.publicName("x"), button, frame.toAtom(left));
        frame.setProperty(frame.publicName("y"), button, frame.toAtom(kButtonsDemoTop));
        frame.callProperty(frame.publicName("addChild"), self->toAtom(), button);
    }
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindButtonsDemo()
{
    using namespace buttons;
    // The table is a shared global that is written in place; binding again stores the same
    // pointers.
    const void** code = kButtonsAbcRecordMethods;
    code[methods::Buttons_iinit] = reinterpret_cast<const void*>(&buttonsConstruct);
    code[methods::Buttons_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::buttons_init] = reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Buttons>);
    return &kButtonsAbcRecord;
}

} // namespace vyr
