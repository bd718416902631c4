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

double SamplerFunctions::getInvocationCount(razuvez::VmObject*, razuvez::Atom, razuvez::VmObject*, uint32_t,
                                            razuvez::MethodEnv*)
{
    return -1;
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
