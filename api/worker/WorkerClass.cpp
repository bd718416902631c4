#include "api/worker/WorkerClass.h"

#include "api/worker/WorkerObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerHostServices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrAlreadyStarted = 1511;
constexpr int32_t kErrStartFailed = 1512;
constexpr int32_t kErrStartByParentOnly = 1521;
constexpr int32_t kErrTerminatePrimordial = 3732;
constexpr int32_t kLastApiVersionWithoutWorkers = 48;

// What script sees of the isolate states: the steps before running read as
// new, finishing still runs, and every end reads as terminated.
const char* stateText(razuvez::Isolate* isolate)
{
    if (!isolate)
        return "aborted";
    const int32_t state = isolate->aggregate()->isolateState(isolate);
    if (state < razuvez::Isolate::kNew)
        return "none";
    if (state < razuvez::Isolate::kRunning)
        return "new";
    if (state <= razuvez::Isolate::kFinishing)
        return "running";
    return "terminated";
}

} // namespace

bool WorkerClass::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    return toplevel->hostServices()->isWorkerSupported(toplevel);
}

bool WorkerClass::isDomainSupported(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    return toplevel->hostServices()->isWorkerDomainSupported(toplevel);
}

bool WorkerClass::supportedByApiVersion(PlayerToplevel* toplevel)
{
    return toplevel->playerCore()->player()->versions().apiVersion > kLastApiVersionWithoutWorkers;
}

razuvez::VmObject* WorkerClass::current(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    razuvez::Isolate* isolate = env->core()->isolate();
    return isolate ? WorkerObject::wrapperOf(env->toplevel(), isolate) : nullptr;
}

bool WorkerClass::isPrimordial(WorkerObject* self, razuvez::MethodEnv*)
{
    return self->isolate() && self->isolate()->isPrimordial();
}

razuvez::String* WorkerClass::state(WorkerObject* self, razuvez::MethodEnv* env)
{
    return env->core()->internLatin1(stateText(self->isolate()));
}

void WorkerClass::setSharedProperty(WorkerObject* self, razuvez::String* key, razuvez::Atom value,
                                    razuvez::MethodEnv* env)
{
    razuvez::Isolate* isolate = self->isolate();
    if (!isolate)
        return;
    razuvez::ChannelItem* item = isolate->makeChannelItem(env->toplevel(), value);
    razuvez::StringUtf8View name(key);
    isolate->setSharedProperty(name.c_str(), uint32_t(name.length()), item);
}

razuvez::Atom WorkerClass::getSharedProperty(WorkerObject* self, razuvez::String* key, razuvez::MethodEnv* env)
{
    razuvez::Isolate* isolate = self->isolate();
    if (!isolate)
        return razuvez::undefinedAtom;
    // The view's bytes are collector memory, so a raise while reading the
    // value leaves nothing behind.
    razuvez::StringUtf8View name(key);
    return isolate->getSharedProperty(name.c_str(), uint32_t(name.length()), env->toplevel());
}

void WorkerClass::start(WorkerObject* self, razuvez::MethodEnv* env)
{
    razuvez::Isolate* isolate = self->isolate();
    if (!isolate)
        return;
    razuvez::Aggregate* aggregate = isolate->aggregate();
    if (aggregate->isolateState(isolate) != razuvez::Isolate::kNew)
        env->toplevel()->throwIllegalOperationError(kErrAlreadyStarted);
    razuvez::Isolate* caller = env->core()->isolate();
    if (!caller || caller->id() != isolate->parentId())
        env->toplevel()->throwIllegalOperationError(kErrStartByParentOnly);
    if (isolate->hasFailed())
        env->toplevel()->throwIllegalOperationError(kErrStartFailed);
    aggregate->startIsolate(isolate);
}

bool WorkerClass::terminate(WorkerObject* self, razuvez::MethodEnv* env)
{
    razuvez::Isolate* isolate = self->isolate();
    if (isolate && isolate->isPrimordial())
        env->toplevel()->throwIllegalOperationError(kErrTerminatePrimordial);
    if (!isolate)
        return false;
    return isolate->aggregate()->requestTermination(isolate->id(), env->toplevel());
}

} // namespace coreplayer::api
