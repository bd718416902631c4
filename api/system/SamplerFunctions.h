#pragma once

// The package natives of zephyl.sampler that control the VM core's sampler,
// read its records and measure values. Without a sampler each answers its
// neutral value; the controls and the readings of the sampler answer only
// code the toplevel trusts with the sampler, and others the neutral value.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class String;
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
    // The sampler calls the function (which the script half wraps, so that it
    // never raises) when its buffer is two thirds full, outside any
    // allocation; null clears it.
    static void setSamplerCallback(razuvez::VmObject*, razuvez::VmObject* callback, razuvez::MethodEnv* env);
    static double getSampleCount(razuvez::VmObject*, razuvez::MethodEnv* env);
    // The buffered records as an Array of samples made with the classes the
    // factory's constants name; undefined when none is buffered.
    static razuvez::Atom getSamples(razuvez::VmObject*, razuvez::VmObject* factory, razuvez::MethodEnv* env);
    // The entries counted into the method or accessor half (kind 0 any
    // call, 1 getter, 2 setter) the object binds the name to, or into the
    // function a slot or dynamic property of it holds; with no object, the
    // global definition of the calling code's domain. A null name asks for
    // a class's constructor. Methods count only while a VM debugger is
    // attached: 0 for one never counted, -1 where the name stands for no
    // method.
    static double getInvocationCount(razuvez::VmObject*, razuvez::Atom object, razuvez::VmObject* name, uint32_t kind,
                                     razuvez::MethodEnv* env);
    static double getSize(razuvez::VmObject*, razuvez::Atom value, razuvez::MethodEnv* env);

    // The names the object's traits bind, from its own up through its
    // bases, as QNames; a class's instance names when asked. Undefined for
    // a value that is no object.
    static razuvez::Atom getMemberNames(razuvez::VmObject*, razuvez::Atom object, bool instanceNames,
                                        razuvez::MethodEnv* env);
    // Whether the first binding of the name along the object's traits is a
    // getter or a setter. ArgumentError 1508 for a value that is no object
    // and for a null name.
    static bool isGetterSetter(razuvez::VmObject*, razuvez::Atom object, razuvez::VmObject* name,
                               razuvez::MethodEnv* env);
    // The scope objects the function captured, the innermost first; null
    // when it captured none.
    static razuvez::VmObject* getLexicalScopes(razuvez::VmObject*, razuvez::VmObject* function,
                                               razuvez::MethodEnv* env);
    // A method closure's receiver; undefined for any other function.
    static razuvez::Atom getSavedThis(razuvez::VmObject*, razuvez::VmObject* function, razuvez::MethodEnv* env);
    // The string whose characters a dependent string shares; null for any
    // other string.
    static razuvez::String* getMasterString(razuvez::VmObject*, razuvez::String* text, razuvez::MethodEnv* env);

    // What getSize answers for the value.
    static double sizeOf(razuvez::Atom value);
};

} // namespace coreplayer::api
