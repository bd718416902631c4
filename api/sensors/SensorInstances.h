#pragma once

// What the three sensor classes' instance factories and class natives share.

#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/DeviceServices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

inline CorePlayer* sensorPlayerOf(razuvez::Toplevel* toplevel)
{
    return PlayerToplevel::from(toplevel)->playerCore()->player();
}

// The checked instance of the class: refused before anything is made.
template <typename T>
razuvez::VmObject* createSensorInstance(razuvez::ClassClosure* classObject)
{
    razuvez::Toplevel* toplevel = classObject->toplevel();
    T::checkSandbox(toplevel);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        T(table, classObject->prototype(), sensorPlayerOf(toplevel));
}

} // namespace coreplayer::api
