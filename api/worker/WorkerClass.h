#pragma once

// The natives of Worker: the current worker, its state, its shared
// properties and its termination.

#include "vm/core/Atom.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer {
class PlayerToplevel;
}

namespace coreplayer::api {

class WorkerObject;

class WorkerClass {
public:
    // Whether workers run here, as the toplevel's host services answer.
    static bool isSupported(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static bool isDomainSupported(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // The player's own answer: whether the application's API version has
    // workers.
    static bool supportedByApiVersion(PlayerToplevel* toplevel);
    // Null on a core that runs no isolate.
    static razuvez::VmObject* current(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static bool isPrimordial(WorkerObject* self, razuvez::MethodEnv* env);
    static razuvez::String* state(WorkerObject* self, razuvez::MethodEnv* env);
    static void setSharedProperty(WorkerObject* self, razuvez::String* key, razuvez::Atom value,
                                  razuvez::MethodEnv* env);
    static razuvez::Atom getSharedProperty(WorkerObject* self, razuvez::String* key, razuvez::MethodEnv* env);
    // Only the parent starts a new worker, once (1511, 1521, 1512).
    static void start(WorkerObject* self, razuvez::MethodEnv* env);
    static bool terminate(WorkerObject* self, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
