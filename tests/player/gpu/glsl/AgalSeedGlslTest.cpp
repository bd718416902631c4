#include <gtest/gtest.h>

#include "player/gpu/glsl/AgalProgramUpload.h"
#include "tests/fuzz/AgalSeedPairs.h"
#include "host/eagl/EaglContext.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"

namespace coreplayer {

namespace {

// The fuzzer's seed pairs are real programs: each uploads at its profile
// level and its GLSL compiles and links on Mesa, in both dialects.
class AgalSeedGlslTest : public ::testing::Test, public GlTableSource {
public:
    const host::GlApi& gl() override { return context->gl(); }

protected:
    void SetUp() override
    {
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles3, &error);
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 3 context";
        ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
    }
    void TearDown() override
    {
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    std::shared_ptr<host::EaglContext> context;
};

// The lowest profile whose level is the pair's.
int32_t profileAtLevel(int32_t level)
{
    static constexpr int32_t kProfiles[] = {0, 1, 3, 4, 5, 6};
    return kProfiles[level];
}

TEST_F(AgalSeedGlslTest, EverySeedPairUploadsInBothDialects)
{
    for (int32_t dialect : {2, 3}) {
        for (const agalseeds::Pair& seed : agalseeds::kPairs) {
            // Instance ids and vertex texture fetches (version 3 and up)
            // exist only in the second dialect's GLSL.
            if (dialect == 2 && seed.level >= 4)
                continue;
            SCOPED_TRACE(std::string(seed.vertex) + seed.fragment);
            const std::vector<uint8_t> vertex = agaltest::program(seed.vertex);
            const std::vector<uint8_t> fragment = agaltest::program(seed.fragment);
            AgalProgramPair pair;
            pair.vertex = vertex.data();
            pair.vertexLength = vertex.size();
            pair.fragment = fragment.data();
            pair.fragmentLength = fragment.size();
            pair.profile = profileAtLevel(seed.level);
            pair.dialect = dialect;
            pair.twoPlane = true;
            AgalUsageSummary vertexSummary;
            AgalUsageSummary fragmentSummary;
            agaltest::ThrowingAgalSink sink;
            agal::AgalErrorReport report;
            agal::initAgalErrorReport(report, &sink, false);
            EXPECT_EQ(agaltest::outcomeOf([&] {
                          return uploadAgalProgramPair(*this, pair, vertexSummary, fragmentSummary, report) != nullptr;
                      }),
                      "ok")
                << "dialect " << dialect;
        }
    }
}

} // namespace

} // namespace coreplayer
