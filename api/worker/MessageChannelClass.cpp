/*
 * Gives script its view of a message channel: it checks which end the caller holds, turns values
 * into channel items and back, and maps the channel's outcomes to script errors. The blocking and
 * queueing happen in MessageChannel. Anything that can run script or raise is kept outside the
 * channel's monitor, so sending builds its item before the channel call and receiving reads its
 * item after it.
 */
#include "api/worker/MessageChannelClass.h"

#include <csetjmp>

#include "api/worker/MessageChannelObject.h"
#include "api/worker/WorkerObject.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrNotASender = 3736;
constexpr int32_t kErrNotAReceiver = 3737;
constexpr int32_t kErrChannelClosed = 3738;

// A worker without an isolate gives 0, the id that names none.
int32_t isolateIdOf(WorkerObject* worker) { return worker->isolate() ? worker->isolate()->id() : 0; }

// A worker on its way out has nobody left to tell.
bool callerIsEnding(razuvez::MethodEnv* env)
{
    // A core without an isolate is not ending. An isolate that no longer points at this core is,
    // and so is a background one whose state is past finishing. The primordial isolate is not
    // judged by its state.
    razuvez::VmCore* core = env->core();
    razuvez::Isolate* isolate = core->isolate();
    if (!isolate)
        return false;
    if (isolate->core() != core)
        return true;
    return !isolate->isPrimordial()
        && isolate->aggregate()->isolateState(isolate) > razuvez::Isolate::kFinishing;
}

// Relies on the states being numbered in closing order. Sending passes kClosing and is refused
// from the moment close is called; receiving passes kClosed, so the remaining messages can still
// be taken.
void throwIfClosed(MessageChannel* channel, MessageChannel::State closedFrom, razuvez::MethodEnv* env)
{
    if (channel->state() >= closedFrom && !callerIsEnding(env))
        env->toplevel()->throwIOError(kErrChannelClosed);
}

// The item's reference is dropped whether reading it returns or raises.
razuvez::Atom materializeAndRelease(razuvez::ChannelItem* item, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    // Raising jumps out of this function without running destructors, so a reference holder on the
    // stack would not release the item. The frame catches the jump, and each path releases by
    // hand.
    razuvez::TryFrame frame;
    frame.enter(core);
    frame.setKind(razuvez::TryFrame::kTransparent);
    if (setjmp(frame.jmpbuf()) == 0) {
        const razuvez::Atom value = item->materialize(env->toplevel());
        // The frame is left before the release, so the catch path below cannot run after it and
        // release the item a second time.
        frame.leave();
        item->release();
        return value;
    }
    // Fetched before the frame resumes, then raised again once the item is released, so the caller
    // gets the original error.
    razuvez::ExceptionRecord* raised = core->currentException();
    frame.resumeInCatch();
    item->release();
    core->raiseException(raised);
}

} // namespace

MessageChannelObject* MessageChannelClass::createMessageChannel(WorkerObject* self, WorkerObject* receiver,
                                                                razuvez::MethodEnv* env)
{
    if (!receiver)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "receiver");
    // Held here while the wrapper is being made, so a channel that gets no wrapper goes away with
    // this reference.
    razuvez::FixedHeapRef<MessageChannel> channel(new MessageChannel(isolateIdOf(self), isolateIdOf(receiver)));
    return MessageChannelObject::wrapperOf(env->toplevel(), channel.get());
}

void MessageChannelClass::send(MessageChannelObject* self, razuvez::Atom arg, int32_t queueLimit,
                               razuvez::MethodEnv* env)
{
    MessageChannel* channel = self->channel();
    if (!self->isSender())
        env->toplevel()->throwArgumentError(kErrNotASender);
    throwIfClosed(channel, MessageChannel::kClosing, env);
    razuvez::VmCore* core = env->core();
    bool sent = false;
    {
        TVgc::TelemetrySpan span(".player.message.send", core->gc()->telemetry());
        // Made before the monitor is taken: making it can run script, and
        // can raise, which must not happen while other workers wait on the
        // channel.
        razuvez::FixedHeapRef<razuvez::ChannelItem> item(core->isolate()->makeChannelItem(env->toplevel(), arg));
        // False covers both a channel that closed and an interrupted wait; the check after the
        // block tells them apart by the state.
        sent = channel->send(core->isolate(), item.get(), queueLimit);
    }
    // An interrupted wait on an open channel ends quietly: the interrupt
    // itself stops the script.
    if (!sent)
        throwIfClosed(channel, MessageChannel::kClosing, env);
}

bool MessageChannelClass::messageAvailable(MessageChannelObject* self, razuvez::MethodEnv*)
{
    return self->channel() && self->channel()->hasMessages();
}

razuvez::Atom MessageChannelClass::receive(MessageChannelObject* self, bool blockUntilReceived,
                                           razuvez::MethodEnv* env)
{
    // A refusal for the wrong end comes before the one for a closed channel, so a caller that is
    // not the receiver gets the ArgumentError in either case.
    MessageChannel* channel = self->channel();
    if (!self->isReceiver())
        env->toplevel()->throwArgumentError(kErrNotAReceiver);
    throwIfClosed(channel, MessageChannel::kClosed, env);
    razuvez::VmCore* core = env->core();
    razuvez::ChannelItem* item = nullptr;
    {
        TVgc::TelemetrySpan span(".player.message.receive", core->gc()->telemetry());
        item = channel->receive(core->isolate(), blockUntilReceived);
    }
    if (item)
        return materializeAndRelease(item, env);
    // An empty-handed blocking call may mean that the channel closed during the wait, which is
    // raised as an error. A call that does not block just returns undefined.
    if (blockUntilReceived)
        throwIfClosed(channel, MessageChannel::kClosed, env);
    return razuvez::undefinedAtom;
}

void MessageChannelClass::close(MessageChannelObject* self, razuvez::MethodEnv*)
{
    // An object without a channel already reads as closed, so closing it does nothing.
    if (self->channel())
        self->channel()->close();
}

razuvez::String* MessageChannelClass::state(MessageChannelObject* self, razuvez::MethodEnv* env)
{
    // One made by its constructor has no channel to be open.
    return stateText(env->core(), self->channel() ? self->channel()->state() : MessageChannel::kClosed);
}

razuvez::String* MessageChannelClass::stateText(razuvez::VmCore* core, MessageChannel::State state)
{
    // Indexed by the state's number, so the order must follow the State enum: kClosing is 1 and
    // gives "closing".
    static constexpr const char* kTexts[] = {"open", "closing", "closed"};
    return core->internLatin1(kTexts[state]);
}

} // namespace coreplayer::api
