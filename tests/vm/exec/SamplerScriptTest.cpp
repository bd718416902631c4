#include <gtest/gtest.h>

#include "ScriptBlockFixture.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Sampler.h"

namespace razuvez {

namespace {

uint64_t samplerScriptNow = 0;
uint64_t samplerScriptClock() { return samplerScriptNow; }

int samplerScriptCalls = 0;
bool samplerScriptAnswer = false;
Sampler* samplerScriptSampler = nullptr;

// function full():Boolean, the buffer-full callback; one that goes on has
// read the samples and clears them.
int32_t samplerScriptFull(Atom, MethodEnv*)
{
    ++samplerScriptCalls;
    if (samplerScriptAnswer)
        samplerScriptSampler->clearSamples();
    return samplerScriptAnswer ? 1 : 0;
}

class SamplerScriptTest : public ScriptBlockFixture {};

// Two thirds into its buffer the sampler asks the callback: false stops
// sampling and frees the buffer, true (after clearing) lets it go on.
TEST_F(SamplerScriptTest, TheBufferFullCallbackDecidesWhetherSamplingGoesOn)
{
    compiledFunction("full", {}, "Boolean", &samplerScriptFull);
    load();
    for (const bool answer : {false, true}) {
        samplerScriptCalls = 0;
        samplerScriptAnswer = answer;
        samplerScriptNow = 1000000;
        Sampler sampler(core, samplerScriptClock);
        samplerScriptSampler = &sampler;
        sampler.setBufferFullCallback(functionValue("full"));
        core->setSampler(&sampler);
        sampler.startSampling();
        EXPECT_EQ(sampler.bufferSize(), Sampler::kCallbackBufferSize);
        {
            CallStackEntry work(core, core->internCString("[work]"));
            // More milliseconds than samples fit in the buffer.
            samplerScriptNow += uint64_t(400000) * Sampler::kSampleIntervalMicroseconds;
            sampler.markSampleDue();
            sampler.takePendingSamples();
            EXPECT_EQ(sampler.isActive(), answer) << answer;
            EXPECT_EQ(sampler.bufferSize() != 0, answer) << answer;
            EXPECT_GE(samplerScriptCalls, 1) << answer;
            core->setSampler(nullptr);
        }
        sampler.setBufferFullCallback(undefinedAtom);
    }
}

} // namespace
} // namespace razuvez
