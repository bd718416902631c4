#include "api/events/MouseCursorDataObject.h"

#include "api/ApiIndices.h"
#include "api/events/EventInstances.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

double coordinateOf(razuvez::Toplevel* toplevel, razuvez::VmObject* point, const char* name)
{
    razuvez::VmCore* core = toplevel->core();
    return core->convertToNumber(toplevel->getPublicProperty(point->toAtom(), core->internCString(name)));
}

} // namespace

razuvez::VmObject* MouseCursorDataObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createEventInstance<MouseCursorDataObject>(classObject);
}

razuvez::VmObject* MouseCursorDataObject::getHotSpot(MouseCursorDataObject* self, razuvez::MethodEnv* env)
{
    razuvez::VmObject* pointClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_geom_Point);
    razuvez::VmCore* core = self->core();
    razuvez::Atom argv[3] = {pointClass->toAtom(), core->atomFromDouble(self->m_hotSpotX),
                             core->atomFromDouble(self->m_hotSpotY)};
    return razuvez::atomObject(pointClass->construct(2, argv));
}

void MouseCursorDataObject::setHotSpot(MouseCursorDataObject* self, razuvez::VmObject* point, razuvez::MethodEnv* env)
{
    requireArgument(point, "hotSpot", env);
    const double x = coordinateOf(env->toplevel(), point, "x");
    const double y = coordinateOf(env->toplevel(), point, "y");
    self->m_hotSpotX = x;
    self->m_hotSpotY = y;
}

} // namespace coreplayer::api
