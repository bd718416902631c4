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

namespace coreplayer {
class PlayerToplevel;
}

namespace coreplayer::api {

class WorkerObject final : public EventDispatcherObject {
public:
    WorkerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // The instance factory of Worker.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The toplevel's Worker of the isolate, made and recorded on first request.
    static WorkerObject* wrapperOf(razuvez::Toplevel* toplevel, razuvez::Isolate* isolate);

    razuvez::Isolate* isolate() const { return m_isolate.get(); }

    // A "workerState" listener enters this worker's player among those that
    // hear of the isolate's states; removing one takes the player out again,
    // even while other "workerState" listeners remain.
    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;
    // "workerState", neither bubbling nor cancelable, on the toplevel's
    // Worker of the isolate, when it has one.
    static void dispatchWorkerState(PlayerToplevel* toplevel, razuvez::Isolate* isolate);

private:
    static bool isWorkerStateType(razuvez::String* type);
    // The message task of the player this object lives in; 0 for none.
    uint64_t listeningTask();

    razuvez::FixedHeapRef<razuvez::Isolate> m_isolate;
};

} // namespace coreplayer::api
