#pragma once

// The static natives of Trace: the method-tracing levels of the VM's
// debugger, one for the trace file and one for the trace listener, and the
// listener itself. A player started without debugging has no debugger:
// every level reads 0, the listener null, and nothing is kept.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class TraceClass {
public:
    // Targets below this one name the file level, the others the listener's.
    static constexpr int32_t kListenerTarget = 2;

    static int32_t getLevel(razuvez::ClassClosure*, int32_t target, razuvez::MethodEnv* env);
    static void setLevel(razuvez::ClassClosure*, int32_t level, int32_t target, razuvez::MethodEnv* env);
    static void setListener(razuvez::ClassClosure*, razuvez::Atom listener, razuvez::MethodEnv* env);
    static razuvez::VmObject* getListener(razuvez::ClassClosure*, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
