/*
 * Backs a content element that shows a display object within a line of text. The graphic is not
 * positioned itself: it is the child of a holder sprite, and place moves, turns and fades that
 * holder. makeHolder must therefore run before a graphic is set or placed. The element's width and
 * height are numbers kept apart from the graphic's real size, and changing either invalidates the
 * element's characters.
 */
#include "api/text/engine/GraphicElementObject.h"

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

// The method is looked up by name on the receiver, so script code may run and may raise. The
// receiver fills the first slot of argv and is not counted, hence a count of 1 for two entries.
razuvez::Atom callMethod(razuvez::VmObject* receiver, const char* name, razuvez::Atom argument,
                         razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::Atom method = toplevel->getPublicProperty(receiver->toAtom(), env->core()->internCString(name));
    razuvez::Atom argv[2] = {receiver->toAtom(), argument};
    return razuvez::atomObject(method)->call(1, argv);
}

} // namespace

GraphicElementObject::GraphicElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : ContentElementObject(dispatchTable, delegate, kGraphic)
{
}

GraphicElementObject::~GraphicElementObject()
{
    TVgc::GC::clearRCSlot(&m_graphic);
    TVgc::GC::clearRCSlot(&m_holder);
}

bool GraphicElementObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ContentElementObject::gcTrace(gc, cursor);
    // Both objects are referenced from native fields, so they are marked here and released in the
    // destructor.
    gc->markReference(m_graphic);
    gc->markReference(m_holder);
    return false;
}

// Meant to run before any graphic is set: a later call would replace the holder and leave the
// graphic inside the old one.
void GraphicElementObject::makeHolder(razuvez::MethodEnv* env)
{
    razuvez::VmObject* spriteClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_display_Sprite);
    razuvez::Atom argv[1] = {spriteClass->toAtom()};
    razuvez::VmObject* holder = razuvez::atomObject(spriteClass->construct(0, argv));
    TVgc::GC::writeBarrierRC(gc(), this, &m_holder, holder);
}

// Positions arrive in units of 1/2048, so an x of 3072 puts the holder at 1.5.
void GraphicElementObject::place(int32_t x, int32_t y, int32_t lineRotation, double alpha)
{
    // Quarter turns count counter-clockwise; the holder's rotation is clockwise degrees.
    static constexpr double kDegrees[4] = {0, 270, 180, 90};
    auto* shown = static_cast<DisplayObjectObject*>(m_holder);
    // Joins the line's turns with the element's own; the mask below keeps the index within the
    // four entries. A combined value of 1 gives 270 degrees clockwise, which is one quarter turn
    // counter-clockwise.
    const int32_t turns = fontengine::combineQuarterRotations(lineRotation, textRotation());
    DisplayObjectObject::setNumber<CorePlayer::kPropertyX>(shown, x / 2048.0, nullptr);
    DisplayObjectObject::setNumber<CorePlayer::kPropertyY>(shown, y / 2048.0, nullptr);
    DisplayObjectObject::setNumber<CorePlayer::kPropertyRotation>(shown, kDegrees[turns & 3], nullptr);
    DisplayObjectObject::setScale<CorePlayer::kPropertyAlpha>(shown, alpha, nullptr);
}

razuvez::VmObject* GraphicElementObject::getGraphic(GraphicElementObject* self, razuvez::MethodEnv*)
{
    return self->m_graphic;
}

void GraphicElementObject::setGraphic(GraphicElementObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    if (self->m_graphic) {
        // The old graphic may have been moved to another parent by script, leaving the holder
        // empty; removeChild is then skipped.
        const razuvez::Atom children =
            toplevel->getPublicProperty(self->m_holder->toAtom(), env->core()->internCString("numChildren"));
        if (env->core()->convertToNumber(children) > 0)
            callMethod(self->m_holder, "removeChild", self->m_graphic->toAtom(), env);
    }
    // Stored between the removal and the addition. If removeChild raises, the old graphic stays
    // recorded; if addChild raises, the new one already is.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_graphic, value);
    // Null just leaves the element without a graphic.
    if (value)
        callMethod(self->m_holder, "addChild", value->toAtom(), env);
}

double GraphicElementObject::getElementHeight(GraphicElementObject* self, razuvez::MethodEnv*)
{
    return self->m_elementHeight;
}

void GraphicElementObject::setElementHeight(GraphicElementObject* self, double value, razuvez::MethodEnv*)
{
    // Stored before the invalidation, so anything that reacts to it reads the new height. Nothing
    // here scales the holder or the graphic.
    self->m_elementHeight = value;
    self->invalidateOwnCharacters();
}

double GraphicElementObject::getElementWidth(GraphicElementObject* self, razuvez::MethodEnv*)
{
    return self->m_elementWidth;
}

// Follows setElementHeight, and like it invalidates even when the value is unchanged.
void GraphicElementObject::setElementWidth(GraphicElementObject* self, double value, razuvez::MethodEnv*)
{
    self->m_elementWidth = value;
    self->invalidateOwnCharacters();
}

} // namespace coreplayer::api
