#include "api/system/SamplerFunctions.h"

#include "api/system/MemberNameIterator.h"
#include "api/system/sampler/SampleMaker.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/ScopeChain.h"
#include "vm/core/CodeContext.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/DomainLookup.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/Sampler.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {

namespace {

// The core's sampler when there is one and the running code may drive it.
razuvez::Sampler* trustedSampler(razuvez::MethodEnv* env)
{
    razuvez::Sampler* sampler = env->core()->sampler();
    if (!sampler || !PlayerToplevel::from(env->toplevel())->isSamplerTrusted())
        return nullptr;
    return sampler;
}

constexpr int32_t kErrInvalidArgument = 1508;

bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

// Whether the running code may read the core's sampler, which exists.
bool samplerReadable(razuvez::MethodEnv* env) { return trustedSampler(env) != nullptr; }

// The entries counted into the environment's method; 0 for a method whose
// environment was never made, so never entered.
double countOf(const razuvez::MethodEnv* method) { return method ? method->invocationCount() : 0; }

// The count of the method the object's binding of the name stands for, of
// the kind asked (0 a method or function, 1 a getter, 2 a setter): a
// method, an accessor's half, or a function held in a slot or a dynamic
// property. -1 when it stands for none.
double invocationCountAlong(razuvez::VmObject* target, const razuvez::Multiname& name, uint32_t kind,
                            razuvez::Toplevel* toplevel)
{
    razuvez::DispatchTable* table = target->dispatchTable();
    razuvez::TraitsBindings* bindings = target->traits()->getBindings();
    const razuvez::Binding binding = bindings ? bindings->findBinding(name) : razuvez::kBindingNone;
    if (binding == razuvez::kBindingAmbiguous)
        return -1;
    if (razuvez::isMethodBinding(binding))
        return countOf(table->methodEnv(razuvez::methodIdOf(binding)));
    if (razuvez::isAccessorBinding(binding)) {
        if (kind == 2 && razuvez::hasSetter(binding))
            return countOf(table->methodEnv(razuvez::setterIdOf(binding)));
        if (kind == 1 && razuvez::hasGetter(binding))
            return countOf(table->methodEnv(razuvez::getterIdOf(binding)));
        return -1;
    }
    // A slot, or a dynamic property found along the prototypes; read only
    // when there is one, so that a sealed object raises nothing.
    const razuvez::Atom atom = target->toAtom();
    if (!razuvez::isSlotBinding(binding) && !toplevel->hasPropertyByMultiname(atom, &name, table))
        return -1;
    const razuvez::Atom value = toplevel->readProperty(atom, &name, table);
    const razuvez::MethodEnv* function = isObject(value) ? razuvez::atomObject(value)->callEnvironment() : nullptr;
    return function ? countOf(function) : -1;
}

// The global object of the script of the calling code's domain that
// defines the name, the script run first when it has not; null when none
// does. ReferenceError 1008 for a name two scripts define.
razuvez::VmObject* definingGlobal(const razuvez::Multiname& name, razuvez::MethodEnv* env)
{
    razuvez::CodeContext* code = env->core()->findCodeContext();
    razuvez::DomainEnv* domainEnv = code ? code->domainEnv() : nullptr;
    if (!domainEnv)
        return nullptr;
    razuvez::Namespace* found = nullptr;
    razuvez::MethodInfo* script = razuvez::DomainLookup::lookupScriptInDomainsByMultiname(domainEnv->domain(), name, found);
    if (script == razuvez::DomainLookup::ambiguousScript())
        env->toplevel()->throwReferenceErrorName(razuvez::kErrAmbiguousBinding, &name);
    razuvez::ScriptEnv* scriptEnv = script ? domainEnv->findScriptEnv(script) : nullptr;
    return scriptEnv ? scriptEnv->initGlobal() : nullptr;
}

} // namespace

void SamplerFunctions::startSampling(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    if (razuvez::Sampler* sampler = trustedSampler(env))
        sampler->startSampling();
}

void SamplerFunctions::stopSampling(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    if (razuvez::Sampler* sampler = trustedSampler(env))
        sampler->stopSampling();
}

void SamplerFunctions::pauseSampling(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    if (razuvez::Sampler* sampler = trustedSampler(env))
        sampler->pauseSampling();
}

void SamplerFunctions::clearSamples(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    if (razuvez::Sampler* sampler = trustedSampler(env))
        sampler->clearSamples();
}

void SamplerFunctions::sampleInternalAllocs(razuvez::VmObject*, bool on, razuvez::MethodEnv* env)
{
    if (razuvez::Sampler* sampler = trustedSampler(env))
        sampler->setSampleInternalAllocations(on);
}

void SamplerFunctions::setSamplerCallback(razuvez::VmObject*, razuvez::VmObject* callback, razuvez::MethodEnv* env)
{
    if (razuvez::Sampler* sampler = trustedSampler(env))
        sampler->setBufferFullCallback(callback ? callback->toAtom() : razuvez::undefinedAtom);
}

double SamplerFunctions::getSampleCount(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::Sampler* sampler = trustedSampler(env);
    if (!sampler)
        return -1;
    int32_t count = 0;
    sampler->samples(count);
    return count;
}

razuvez::Atom SamplerFunctions::getSamples(razuvez::VmObject*, razuvez::VmObject* factory, razuvez::MethodEnv* env)
{
    razuvez::Sampler* sampler = trustedSampler(env);
    if (!sampler || !factory)
        return razuvez::undefinedAtom;
    int32_t count = 0;
    sampler->samples(count);
    if (count == 0)
        return razuvez::undefinedAtom;
    razuvez::CompiledFrame frame(env);
    return SampleMaker(frame, factory->toAtom()).make(*sampler)->toAtom();
}

double SamplerFunctions::getInvocationCount(razuvez::VmObject*, razuvez::Atom object, razuvez::VmObject* name,
                                            uint32_t kind, razuvez::MethodEnv* env)
{
    if (!samplerReadable(env))
        return -1;
    razuvez::VmObject* target = isObject(object) ? razuvez::atomObject(object) : nullptr;
    if (!name) {
        // A class's own count is its constructor's.
        const bool isClass = target && target->traits()->instanceTraits();
        razuvez::DispatchTable* instances = isClass ? static_cast<razuvez::ClassClosure*>(target)->instanceTable() : nullptr;
        return instances ? countOf(instances->initEnv()) : -1;
    }
    const razuvez::Multiname& multiname = static_cast<razuvez::QNameObject*>(name)->multiname();
    if (!target)
        target = definingGlobal(multiname, env);
    return target ? invocationCountAlong(target, multiname, kind, env->toplevel()) : -1;
}

double SamplerFunctions::getSize(razuvez::VmObject*, razuvez::Atom value, razuvez::MethodEnv* env)
{
    return env->core()->sampler() ? sizeOf(value) : 0;
}

razuvez::Atom SamplerFunctions::getMemberNames(razuvez::VmObject*, razuvez::Atom object, bool instanceNames,
                                               razuvez::MethodEnv* env)
{
    if (!samplerReadable(env) || !isObject(object))
        return razuvez::undefinedAtom;
    razuvez::VmObject* target = razuvez::atomObject(object);
    razuvez::Traits* traits = target->traits();
    if (instanceNames && traits->instanceTraits())
        traits = traits->instanceTraits();
    return MemberNameIterator::make(env->toplevel(), traits)->toAtom();
}

bool SamplerFunctions::isGetterSetter(razuvez::VmObject*, razuvez::Atom object, razuvez::VmObject* name,
                                      razuvez::MethodEnv* env)
{
    if (!env->core()->sampler())
        return false;
    if (!isObject(object))
        env->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "object");
    if (!name)
        env->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "name");
    razuvez::TraitsBindings* bindings = razuvez::atomObject(object)->traits()->getBindings();
    const razuvez::Binding binding =
        bindings ? bindings->findBinding(static_cast<razuvez::QNameObject*>(name)->multiname()) : razuvez::kBindingNone;
    return binding != razuvez::kBindingAmbiguous && razuvez::isAccessorBinding(binding);
}

razuvez::VmObject* SamplerFunctions::getLexicalScopes(razuvez::VmObject*, razuvez::VmObject* function,
                                                      razuvez::MethodEnv* env)
{
    if (!samplerReadable(env) || !function || !function->callEnvironment())
        return nullptr;
    const razuvez::ScopeChain* scopes = function->callEnvironment()->scope();
    if (!scopes || scopes->size() == 0)
        return nullptr;
    razuvez::ArrayObject* list = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    for (int32_t i = scopes->size() - 1, at = 0; i >= 0; --i, ++at)
        list->setByIndex(uint32_t(at), scopes->value(i));
    return list;
}

razuvez::Atom SamplerFunctions::getSavedThis(razuvez::VmObject*, razuvez::VmObject* function, razuvez::MethodEnv* env)
{
    razuvez::MethodClosure* closure = function ? function->asMethodClosure() : nullptr;
    if (!samplerReadable(env) || !closure)
        return razuvez::undefinedAtom;
    return closure->effectiveReceiver();
}

razuvez::String* SamplerFunctions::getMasterString(razuvez::VmObject*, razuvez::String* text, razuvez::MethodEnv* env)
{
    if (!samplerReadable(env) || !text)
        return nullptr;
    return text->master();
}

double SamplerFunctions::sizeOf(razuvez::Atom value)
{
    if (razuvez::isStringAtom(value))
        return double(razuvez::atomString(value)->bytesUsed());
    if (razuvez::isNamespaceAtom(value))
        return double(razuvez::atomNamespace(value)->approximateSize());
    if (razuvez::isObjectAtom(value) && !razuvez::isNull(value))
        return double(razuvez::atomObject(value)->approximateSize());
    return razuvez::isDoubleAtom(value) ? kDoubleSize : kPlainValueSize;
}

} // namespace coreplayer::api
