// The script half of the sampler's package natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/SamplerFunctions.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using F = SamplerFunctions;

const ApiBindings kSamplerBindings{
    {
        native<&F::startSampling>(methods::zephyl_sampler_startSampling),
        native<&F::stopSampling>(methods::zephyl_sampler_stopSampling),
        native<&F::pauseSampling>(methods::zephyl_sampler_pauseSampling),
        native<&F::clearSamples>(methods::zephyl_sampler_clearSamples),
        native<&F::sampleInternalAllocs>(methods::zephyl_sampler_sampleInternalAllocs),
        native<&F::setSamplerCallback>(methods::zephyl_sampler__setSamplerCallback),
        native<&F::getSampleCount>(methods::zephyl_sampler_getSampleCount),
        native<&F::getSize>(methods::zephyl_sampler_getSize),
        native<&F::getMemberNames>(methods::zephyl_sampler_getMemberNames),
        native<&F::isGetterSetter>(methods::zephyl_sampler_isGetterSetter),
        native<&F::getLexicalScopes>(methods::zephyl_sampler_getLexicalScopes),
        native<&F::getSavedThis>(methods::zephyl_sampler_getSavedThis),
        native<&F::getMasterString>(methods::zephyl_sampler_getMasterString),
    },
    {
        compiled<&emptyClassInit>(methods::Sampler_as_init),
    },
    {}};

} // namespace

} // namespace coreplayer::api
