// The script half of the sampler's package: its natives, the sample classes
// and the functions with script bodies over the natives.

#include <cmath>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "api/system/SamplerFunctions.h"
#include "api/system/sampler/SampleObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/ScopeChain.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using F = SamplerFunctions;

namespace c = classes;
namespace m = methods;

// Slots 0, 1 and 2 hold the name, the file and the line, and slot 3 a number that stackFrameInit
// sets to NaN. The functions below address them by index, so these numbers and the slot order of
// the class must agree.
constexpr uint32_t kStackFrameSlots = 4;
// The name of the application's callback in the wrapper's activation.
constexpr const char* kCallback = "f";

Atom stackFrameToString(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const ScriptSlots slots(frame, c::zephyl_sampler_StackFrame, kStackFrameSlots);
    const Atom name = slots.read(self, 0);
    const Atom file = slots.read(self, 1);
    razuvez::String* text = core->concatStrings(frame.toString(name), core->internCString("()"));
    if (frame.toBoolean(file)) {
        const uint32_t line = frame.toUint32(slots.read(self, 2));
        text = core->concatStrings(text, core->internCString("["));
        text = core->concatStrings(text, frame.toString(file));
        text = core->concatStrings(text, core->internCString(":"));
        text = core->concatStrings(text, frame.toString(core->atomFromDouble(double(line))));
        text = core->concatStrings(text, core->internCString("]"));
    }
    return text->toAtom();
}

// A frame made by script: null texts, line 0, no script.
Atom stackFrameInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // The base constructor has to run before the frame's own slot is written. NaN leaves 0 usable
    // as a value, and a reader has to test for it with isNaN, because NaN does not compare equal
    // to itself.
    ScriptSlots(frame, c::zephyl_sampler_StackFrame, kStackFrameSlots).write(self, 3, frame.core()->atomFromDouble(NAN));
    return razuvez::undefinedAtom;
}

// Looks up the four classes by package name and stores them on the class itself, where the
// getSamples native reads them from the factory it is given. The lookups need the four classes to
// be defined already, and ClassFactory stands last in the classesScriptInit list below.
Atom classFactoryClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom factory = self->toAtom();
    // initProperty may write a constant while its class is being initialised, where an ordinary
    // write to a constant would raise.
    frame.initProperty(frame.publicName("StackFrameClass"), factory,
                       frame.getLex(frame.packageName("zephyl.sampler", "StackFrame")));
    frame.initProperty(frame.publicName("SampleClass"), factory,
                       frame.getLex(frame.packageName("zephyl.sampler", "Sample")));
    frame.initProperty(frame.publicName("DeleteObjectSampleClass"), factory,
                       frame.getLex(frame.packageName("zephyl.sampler", "DeleteObjectSample")));
    frame.initProperty(frame.publicName("NewObjectSampleClass"), factory,
                       frame.getLex(frame.packageName("zephyl.sampler", "NewObjectSample")));
    return razuvez::undefinedAtom;
}

// The application's callback, called without arguments and a null receiver;
// whatever it raises is caught and answers false.
bool callbackWrapper(Atom, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::ScopeChain* scopes = env->scope();
    // The innermost captured scope is the object setSamplerCallback pushed before it made this
    // closure, so its property f is the callback. Both functions have to agree on kCallback and on
    // that scope being the last.
    const Atom callback = frame.getProperty(frame.publicName(kCallback), scopes->value(scopes->size() - 1));
    Atom thrown = razuvez::undefinedAtom;
    // True means the callback returned normally. The thrown value is dropped here, so an error in
    // the callback does not reach the sampler.
    return runCatching(frame.core(), [&] { frame.call(callback, razuvez::nullObjectAtom); }, thrown);
}

// Hands the native a closure over the callback, not the callback itself. Each call makes a new
// scope object and a new closure, so an earlier wrapper keeps pointing at its own function.
Atom setSamplerCallback(VmObject* global, VmObject* callback, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!callback) {
        // Null has to reach the native unwrapped: a wrapper around null would be a function like
        // any other, and nothing would be cleared.
        F::setSamplerCallback(global, nullptr, env);
        return razuvez::undefinedAtom;
    }
    // newFunction captures the scopes in force when it runs, so the object must be pushed first.
    // Popping it leaves the frame's scopes as they were, while the closure keeps the object, and
    // through it the callback, reachable.
    frame.pushScope(frame.newObject({{kCallback, callback->toAtom()}}));
    const Atom wrapper = frame.newFunction(m::zephyl_sampler_ClassFactory_closure_callbackWrapper);
    frame.popScope();
    F::setSamplerCallback(global, razuvez::atomObject(wrapper), env);
    return razuvez::undefinedAtom;
}

Atom getSamples(VmObject* global, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    VmObject* factory = PlayerToplevel::from(frame.toplevel())->apiClass(c::zephyl_sampler_ClassFactory);
    return F::getSamples(global, factory, env);
}

// kind: 0 any call, 1 the getter, 2 the setter.
template <uint32_t Kind>
double invocationCount(VmObject* global, Atom object, VmObject* name, MethodEnv* env)
{
    // Each script function is bound to a C++ function of its own, so the kind is a template
    // argument: getSetterInvocationCount is bound to invocationCount<2> and asks the shared native
    // for kind 2.
    return F::getInvocationCount(global, object, name, Kind, env);
}

// Joins method and class indexes to code in three lists: natives, functions with script bodies,
// and classes whose instances are C++ objects. An underscored native such as _getSamples is
// reached through the script body bound to the plain name. The getters of the sample classes are
// members of the SampleObject types, so those classes need their createInstance bindings in the
// third list.
const ApiBindings kSamplerBindings{
    {
        native<&F::startSampling>(m::zephyl_sampler_startSampling),
        native<&F::stopSampling>(m::zephyl_sampler_stopSampling),
        native<&F::pauseSampling>(m::zephyl_sampler_pauseSampling),
        native<&F::clearSamples>(m::zephyl_sampler_clearSamples),
        native<&F::sampleInternalAllocs>(m::zephyl_sampler_sampleInternalAllocs),
        native<&F::setSamplerCallback>(m::zephyl_sampler__setSamplerCallback),
        native<&F::getSampleCount>(m::zephyl_sampler_getSampleCount),
        native<&F::getSize>(m::zephyl_sampler_getSize),
        native<&F::getMemberNames>(m::zephyl_sampler_getMemberNames),
        native<&F::isGetterSetter>(m::zephyl_sampler_isGetterSetter),
        native<&F::getLexicalScopes>(m::zephyl_sampler_getLexicalScopes),
        native<&F::getSavedThis>(m::zephyl_sampler_getSavedThis),
        native<&F::getMasterString>(m::zephyl_sampler_getMasterString),
        native<&F::getSamples>(m::zephyl_sampler__getSamples),
        native<&F::getInvocationCount>(m::zephyl_sampler__getInvocationCount),
        native<&SampleObject::time>(m::zephyl_sampler_Sample_time_get),
        native<&SampleObject::stack>(m::zephyl_sampler_Sample_stack_get),
        native<&NewObjectSampleObject::id>(m::zephyl_sampler_NewObjectSample_id_get),
        native<&NewObjectSampleObject::type>(m::zephyl_sampler_NewObjectSample_type_get),
        native<&NewObjectSampleObject::object>(m::zephyl_sampler_NewObjectSample_object_get),
        native<&NewObjectSampleObject::size>(m::zephyl_sampler_NewObjectSample_size_get),
        native<&DeleteObjectSampleObject::id>(m::zephyl_sampler_DeleteObjectSample_id_get),
        native<&DeleteObjectSampleObject::size>(m::zephyl_sampler_DeleteObjectSample_size_get),
    },
    {
        compiled<&classesScriptInit<c::zephyl_sampler_StackFrame, c::zephyl_sampler_Sample,
                                    c::zephyl_sampler_NewObjectSample, c::zephyl_sampler_DeleteObjectSample,
                                    c::zephyl_sampler_ClassFactory>>(m::Sampler_as_init),
        compiled<&emptyClassInit>(m::zephyl_sampler_StackFrame_cinit),
        compiled<&stackFrameInit>(m::zephyl_sampler_StackFrame_iinit),
        compiled<&stackFrameToString>(m::zephyl_sampler_StackFrame_toString),
        compiled<&emptyClassInit>(m::zephyl_sampler_Sample_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_sampler_Sample_iinit),
        compiled<&emptyClassInit>(m::zephyl_sampler_NewObjectSample_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_sampler_NewObjectSample_iinit),
        compiled<&emptyClassInit>(m::zephyl_sampler_DeleteObjectSample_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_sampler_DeleteObjectSample_iinit),
        compiled<&classFactoryClassInit>(m::zephyl_sampler_ClassFactory_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_sampler_ClassFactory_iinit),
        compiled<&callbackWrapper>(m::zephyl_sampler_ClassFactory_closure_callbackWrapper),
        compiled<&setSamplerCallback>(m::zephyl_sampler_setSamplerCallback),
        compiled<&getSamples>(m::zephyl_sampler_getSamples),
        compiled<&invocationCount<0>>(m::zephyl_sampler_getInvocationCount),
        compiled<&invocationCount<1>>(m::zephyl_sampler_getGetterInvocationCount),
        compiled<&invocationCount<2>>(m::zephyl_sampler_getSetterInvocationCount),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&SampleObject::createInstance>, razuvez::ClassClosure,
                                       SampleObject>(c::zephyl_sampler_Sample),
        razuvez::builtin::classBinding<&createClassWithInstances<&NewObjectSampleObject::createInstance>,
                                       razuvez::ClassClosure, NewObjectSampleObject>(c::zephyl_sampler_NewObjectSample),
        razuvez::builtin::classBinding<&createClassWithInstances<&DeleteObjectSampleObject::createInstance>,
                                       razuvez::ClassClosure, DeleteObjectSampleObject>(
            c::zephyl_sampler_DeleteObjectSample),
    }};

} // namespace

} // namespace coreplayer::api
