/*
 * Allocates Point instances with room for their two slots, and makes new points for native code by
 * running the script class's constructor.
 */
#include "api/geom/PointObject.h"

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

PointObject::PointObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* PointObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The slots take up the extra size, directly behind the native part, where fields() looks for
    // them.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        PointObject(table, classObject->prototype());
}

razuvez::Atom PointObject::construct(razuvez::CompiledFrame& frame, double x, double y)
{
    // The class is looked up through the calling frame's toplevel, so the result is a plain Point.
    const razuvez::Atom pointClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_geom_Point)->toAtom();
    return frame.construct(pointClass, frame.toAtom(x), frame.toAtom(y));
}

} // namespace coreplayer::api
