/*
 * Supplies the selection screen's helpers on top of the shared script steps: store values are
 * written to the data object of mySharedObject, while the flush is called on mySharedObject
 * itself.
 */
#include "game/timeline/SelectionSteps.h"

namespace vyr::game::selection {

Atom mouseEvent(CompiledFrame& frame, const char* constant)
{
    return field(frame, definition(frame, "zephyl.events", "MouseEvent"), constant);
}

void tweenFrom(CompiledFrame& frame, Atom target, double seconds, std::initializer_list<CompiledFrame::Property> vars)
{
    frame.callProperty(frame.publicName("from"), definition(frame, "com.glidekit", "BasicTween"), target,
                       frame.toAtom(seconds), frame.newObject(vars));
}

Atom storeData(CompiledFrame& frame, Atom self) { return field(frame, field(frame, self, "mySharedObject"), "data"); }

void storeAndFlush(CompiledFrame& frame, Atom self, const char* key, Atom value)
{
    // The write has to come first, so that the flush after it already covers the new value.
    setField(frame, storeData(frame, self), key, value);
    flushStore(frame, self);
}

void flushStore(CompiledFrame& frame, Atom self) { callMethod(frame, field(frame, self, "mySharedObject"), "flush"); }

int32_t currentFrame(CompiledFrame& frame, Atom clip) { return frame.toInt32(field(frame, clip, "currentFrame")); }

} // namespace vyr::game::selection
