#pragma once

// The natives of WorkerDomain: the current worker's domain, the making of
// background workers and the list of the running ones.

#include "vm/core/Atom.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class VectorBaseObject;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class WorkerObject;

class WorkerDomainClass {
public:
    // One WorkerDomain per toplevel.
    static razuvez::VmObject* current(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // A new worker, child of the calling one, that will run the movie in
    // swf; null where workers are not supported, a Worker standing for no
    // worker while the workers shut down.
    static WorkerObject* createWorker(razuvez::VmObject* self, razuvez::ByteArrayObject* swf, bool giveAppPrivileges,
                                      razuvez::MethodEnv* env);
    // The toplevel's Workers of the running workers.
    static razuvez::VectorBaseObject* listWorkers(razuvez::VmObject* self, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
