// The sampler's package natives: their neutral answers without a sampler,
// the count of an empty one and the sizes of plain values.

#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "tests/api/ScriptProbeFixture.h"
#include "vm/core/Sampler.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class SamplerApiTest : public ScriptProbeFixture {
protected:
    void TearDown() override
    {
        core->setSampler(nullptr);
        sampler.reset();
        ScriptProbeFixture::TearDown();
    }

    void attachSampler()
    {
        sampler.emplace(core);
        core->setSampler(&*sampler);
    }

    std::string callSampler(const char* name, std::initializer_list<Atom> arguments)
    {
        return callFunction("zephyl.sampler", name, arguments);
    }

    std::optional<razuvez::Sampler> sampler;
};

TEST_F(SamplerApiTest, WithoutASamplerEveryAnswerIsNeutral)
{
    ASSERT_EQ(core->sampler(), nullptr);
    EXPECT_EQ(callSampler("getSampleCount", {}), "-1");
    EXPECT_EQ(callSampler("getSize", {core->atomFromDouble(1.5)}), "0");
    for (const char* control : {"startSampling", "pauseSampling", "stopSampling", "clearSamples"})
        EXPECT_EQ(callSampler(control, {}), "undefined") << control;
    EXPECT_EQ(callSampler("sampleInternalAllocs", {razuvez::trueAtom}), "undefined");
}

// Values without memory of their own count 4 bytes, a boxed double 8.
TEST_F(SamplerApiTest, APlainValueIsFourBytesAndADoubleEight)
{
    attachSampler();
    EXPECT_EQ(callSampler("getSampleCount", {}), "-1") << "the movie's code is not trusted with the samples";
    const std::pair<const char*, Atom> values[] = {
        {"null", razuvez::nullObjectAtom}, {"undefined", razuvez::undefinedAtom}, {"true", razuvez::trueAtom},
        {"5", razuvez::intAtom(5)},        {"1.5", core->atomFromDouble(1.5)},
    };
    const char* sizes[] = {"4", "4", "4", "4", "8"};
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(callSampler("getSize", {values[i].second}), sizes[i]) << values[i].first;
    const Atom object = toplevel->apiClass(classes::zephyl_trace_Trace)->toAtom();
    EXPECT_EQ(callSampler("getSize", {object}),
              std::to_string(razuvez::atomObject(object)->approximateSize()));
}

} // namespace
} // namespace coreplayer::api
