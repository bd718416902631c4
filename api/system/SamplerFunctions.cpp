#include "api/system/SamplerFunctions.h"

#include "player/core/vm/PlayerToplevel.h"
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

// Script's sampler callback is accepted and dropped: script hears of a full
// buffer by no call, only through the samples it reads.
void SamplerFunctions::setSamplerCallback(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*) {}

double SamplerFunctions::getSampleCount(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::Sampler* sampler = env->core()->sampler();
    if (!sampler)
        return -1;
    int32_t count = 0;
    sampler->samples(count);
    return count;
}

double SamplerFunctions::getSize(razuvez::VmObject*, razuvez::Atom value, razuvez::MethodEnv* env)
{
    return env->core()->sampler() ? sizeOf(value) : 0;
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
