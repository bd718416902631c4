#pragma once

// The package natives of zephyl.sampler that control the VM core's sampler
// and measure values. Without a sampler each answers its neutral value;
// the controls act only for code the toplevel trusts with the sampler.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class SamplerFunctions {
public:
    // The size of a value that owns no memory of its own, and of a boxed double.
    static constexpr double kPlainValueSize = 4;
    static constexpr double kDoubleSize = 8;

    static void startSampling(razuvez::VmObject*, razuvez::MethodEnv* env);
    static void stopSampling(razuvez::VmObject*, razuvez::MethodEnv* env);
    static void pauseSampling(razuvez::VmObject*, razuvez::MethodEnv* env);
    static void clearSamples(razuvez::VmObject*, razuvez::MethodEnv* env);
    static void sampleInternalAllocs(razuvez::VmObject*, bool on, razuvez::MethodEnv* env);
    static void setSamplerCallback(razuvez::VmObject*, razuvez::VmObject* callback, razuvez::MethodEnv* env);
    static double getSampleCount(razuvez::VmObject*, razuvez::MethodEnv* env);
    static double getSize(razuvez::VmObject*, razuvez::Atom value, razuvez::MethodEnv* env);

    // What getSize answers for the value.
    static double sizeOf(razuvez::Atom value);
};

} // namespace coreplayer::api
