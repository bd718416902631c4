#pragma once

// The native part of a script Worker: the isolate it stands for, none for a
// Worker made with its constructor. A toplevel keeps one Worker per isolate.

#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class WorkerObject final : public EventDispatcherObject {
public:
    WorkerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // The instance factory of Worker.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The toplevel's Worker of the isolate, made and recorded on first request.
    static WorkerObject* wrapperOf(razuvez::Toplevel* toplevel, razuvez::Isolate* isolate);

    razuvez::Isolate* isolate() const { return m_isolate.get(); }

private:
    razuvez::FixedHeapRef<razuvez::Isolate> m_isolate;
};

} // namespace coreplayer::api
