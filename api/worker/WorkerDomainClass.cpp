#include "api/worker/WorkerDomainClass.h"

#include "api/worker/WorkerClass.h"
#include "api/worker/WorkerObject.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrOutOfMemory = 1000;

} // namespace

razuvez::VmObject* WorkerDomainClass::current(razuvez::ClassClosure* self, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    const razuvez::Atom held = toplevel->findWrapper(self);
    if (held != razuvez::undefinedAtom)
        return razuvez::atomObject(held);
    razuvez::Atom argv[1] = {self->toAtom()};
    razuvez::VmObject* domain = razuvez::atomObject(self->construct(0, argv));
    toplevel->wrapperFor(self, domain);
    return domain;
}

WorkerObject* WorkerDomainClass::createWorker(razuvez::VmObject*, razuvez::ByteArrayObject* swf, bool,
                                              razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    if (!WorkerClass::isDomainSupported(nullptr, env))
        return nullptr;
    if (!swf)
        toplevel->throwTypeErrorName(kErrNullArgument, "swf");
    razuvez::Isolate* parent = env->core()->isolate();
    razuvez::FixedHeapRef<razuvez::Isolate> isolate;
    if (parent)
        isolate = parent->aggregate()->newIsolate(parent);
    if (!isolate) {
        auto* workerClass = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->workerClass());
        razuvez::Atom argv[1] = {workerClass->toAtom()};
        return static_cast<WorkerObject*>(razuvez::atomObject(workerClass->construct(0, argv)));
    }
    razuvez::ByteArray& bytes = swf->byteArray();
    if (!isolate->setCode(bytes.buffer()->data(), bytes.length())) {
        // Nothing will start it: it must not keep the workers' shutdown waiting.
        isolate->aggregate()->setIsolateState(isolate.get(), razuvez::Isolate::kTerminated);
        toplevel->throwMemoryError(kErrOutOfMemory);
    }
    static_cast<PlayerIsolate*>(isolate.get())->inheritFrom(PlayerToplevel::from(toplevel)->playerCore()->player());
    return WorkerObject::wrapperOf(toplevel, isolate.get());
}

razuvez::VectorBaseObject* WorkerDomainClass::listWorkers(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* workerClass = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->workerClass());
    razuvez::Isolate* isolate = env->core()->isolate();
    if (!isolate)
        return razuvez::VectorClass::of(toplevel)->newVector(workerClass, 0);
    return isolate->aggregate()->listRunning(toplevel, workerClass);
}

} // namespace coreplayer::api
