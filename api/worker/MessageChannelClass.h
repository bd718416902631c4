#pragma once

// The natives of MessageChannel: sending, receiving, closing and the state,
// and Worker's createMessageChannel.

#include <cstdint>

#include "api/worker/MessageChannel.h"
#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class String;
class VmCore;
} // namespace razuvez

namespace coreplayer::api {

class MessageChannelObject;
class WorkerObject;

class MessageChannelClass {
public:
    // A channel from the worker of self to the receiver's, seen from the
    // calling worker.
    static MessageChannelObject* createMessageChannel(WorkerObject* self, WorkerObject* receiver,
                                                      razuvez::MethodEnv* env);
    static void send(MessageChannelObject* self, razuvez::Atom arg, int32_t queueLimit, razuvez::MethodEnv* env);
    static bool messageAvailable(MessageChannelObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom receive(MessageChannelObject* self, bool blockUntilReceived, razuvez::MethodEnv* env);
    static void close(MessageChannelObject* self, razuvez::MethodEnv* env);
    static razuvez::String* state(MessageChannelObject* self, razuvez::MethodEnv* env);

    // "open", "closing" or "closed", as the state getter and MessageChannelState's constants give it.
    static razuvez::String* stateText(razuvez::VmCore* core, MessageChannel::State state);
};

} // namespace coreplayer::api
