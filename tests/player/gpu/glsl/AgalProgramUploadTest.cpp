/*
 * Assembles AGAL text into bytecode, uploads the vertex and fragment programs as a pair on a real
 * GL context, and compares the outcome as text, either "ok" or an error number with its arguments.
 * The single test moves from a good pair through faults of each program, of the two together and
 * of the profile's limits, so that the order of the checks shows.
 */
#include <gtest/gtest.h>

#include "player/gpu/glsl/AgalProgramUpload.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {

namespace {

class AgalProgramUploadTest : public GlslContextFixture {
protected:
    std::string upload(const std::string& vertexText, const std::string& fragmentText, int32_t profile,
                       std::unique_ptr<GLSLProgram>* out = nullptr)
    {
        const std::vector<uint8_t> vertex = agaltest::program(vertexText);
        const std::vector<uint8_t> fragment = agaltest::program(fragmentText);
        AgalProgramPair pair;
        pair.vertex = vertex.data();
        pair.vertexLength = vertex.size();
        pair.fragment = fragment.data();
        pair.fragmentLength = fragment.size();
        pair.profile = profile;
        // The sink turns a reported error into an exception, which outcomeOf catches and renders
        // as text.
        agaltest::ThrowingAgalSink sink;
        agal::AgalErrorReport report;
        agal::initAgalErrorReport(report, &sink, false);
        return agaltest::outcomeOf([&] {
            std::unique_ptr<GLSLProgram> program =
                uploadAgalProgramPair(*this, pair, vertexSummary, fragmentSummary, report);
            const bool linked = program != nullptr;
            if (out)
                *out = std::move(program);
            return linked;
        });
    }

    AgalUsageSummary vertexSummary;
    AgalUsageSummary fragmentSummary;
};

TEST_F(AgalProgramUploadTest, EachStageOfTheUploadRefusesInItsOrder)
{
    const std::string vertex = "agal 1 vertex\nm44 o0, a0, c0\nmov v0, a1\n";
    const std::string fragment = "agal 1 fragment\nmov o0, v0\n";
    std::unique_ptr<GLSLProgram> program;
    EXPECT_EQ(upload(vertex, fragment, 1, &program), "ok");
    ASSERT_TRUE(program);
    EXPECT_NE(program->constantLocations(), nullptr);
    // m44 reads all four components of c0 to c3, so the mask of c3 is 15.
    EXPECT_EQ(vertexSummary.constants[3], 15);
    // The fragment program is validated first.
    EXPECT_EQ(upload("agal 1 vertex\nrcp t0, c0\n", "agal 1 fragment\nrcp t0, c0\n", 1), "3625 [fragment] [1] [1]");
    EXPECT_EQ(upload("agal 1 vertex\nrcp t0, c0\n", fragment, 1), "3625 [vertex] [1] [1]");
    // Each program is valid alone; the fault is that v0 is only partly written but read whole.
    EXPECT_EQ(upload("agal 1 vertex\nm44 o0, a0, c0\nmov v0.xy, a1\n", fragment, 1), "3632 [0]");
    std::string big = "agal 1 fragment\n";
    // 96 moves and the final one make 97 instructions, one over the limit.
    for (int32_t n = 0; n < 96; ++n)
        big += "mov t0, v0\n";
    big += "mov o0, t0\n";
    EXPECT_EQ(upload(vertex, big, 0), "3715 [fragment] [96] [97]");
    // The native limits hold only under the two baseline profiles.
    EXPECT_EQ(upload(vertex, big, 3), "ok");
}

} // namespace

} // namespace coreplayer
