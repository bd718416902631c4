/*
 * Allocates Vector3D instances with room for their four slots behind the object, and fills them.
 * `createInstance` serves the script class as its factory, while `construct` lets native code make
 * a vector by running the script constructor.
 */
#include "api/geom/Vector3DObject.h"

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

Vector3DObject::Vector3DObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* Vector3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The added size is what the traits count beyond the native part, and the coordinate accessors
    // read and write there.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Vector3DObject(table, classObject->prototype());
}

razuvez::Atom Vector3DObject::construct(razuvez::CompiledFrame& frame, double x, double y, double z, double w)
{
    const razuvez::Atom vectorClass =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_geom_Vector3D)->toAtom();
    return frame.construct(vectorClass, frame.toAtom(x), frame.toAtom(y), frame.toAtom(z), frame.toAtom(w));
}

void Vector3DObject::set(double x, double y, double z, double w)
{
    setX(x);
    setY(y);
    setZ(z);
    setW(w);
}

} // namespace coreplayer::api
