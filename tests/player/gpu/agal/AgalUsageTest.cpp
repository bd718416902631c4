/*
 * Summarizes small programs and compares the registers, masks and counts found, then puts fragment
 * and vertex summaries through the linkage check. summaryOf validates each program first, so the
 * expected values rest on a legal source; the program with rewrite registers takes its own path
 * because it needs the relaxed check. Masks have one bit per component, from x as 1 to w as 8, so
 * 15 means all four.
 */
#include <gtest/gtest.h>

#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::agaltest;

AgalUsageSummary summaryOf(const std::string& text)
{
    const std::vector<uint8_t> bytes = program(text);
    EXPECT_TRUE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, 5, nullptr, "")) << text;
    AgalUsageSummary summary;
    agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
    return summary;
}

// Prints each range as "{first,count}", so one comparison covers the number of ranges, their order
// and their bounds.
std::string rangesOf(const AgalUsageSummary& s)
{
    std::string out;
    for (uint32_t i = 0; i < s.constantRangeCount; ++i)
        out += "{" + std::to_string(s.constantRanges[i].first) + "," + std::to_string(s.constantRanges[i].count) + "}";
    return out;
}

TEST(AgalUsageSummary, AnIndirectReadUsesEveryConstant)
{
    const AgalUsageSummary s = summaryOf("agal 1 vertex\nmov t0, c[a2.y+5]\nmov o0, t0\n");
    // The value of a2.y is known only when the program runs, so any constant could be the one
    // read, and each is marked as read in full.
    for (uint8_t mask : s.constants)
        EXPECT_EQ(mask, 15);
    EXPECT_EQ(rangesOf(s), "{0,250}");
    EXPECT_EQ(s.indirectConstants, 1);
    // The index register is read in its one component.
    EXPECT_EQ(s.attributes[2], 2);
    EXPECT_EQ(s.tokenCount, 2u);
}

TEST(AgalUsageSummary, PastEightRunsTheLastRangeStretches)
{
    std::string text = "agal 1 vertex\nmov t0, a0\n";
    // Runs start at 0, 3, 6 and so on up to 27, and c13 widens the fifth to two. Eight ranges are
    // kept: the eighth starts at 21 and stretches over the runs at 24 and 27, so its count is 27 -
    // 21 + 1 = 7 and takes in unread constants between them.
    for (int32_t run = 0; run < 10; ++run)
        text += "add t0, t0, c" + std::to_string(run * 3) + (run == 4 ? "\nadd t0, t0, c13\n" : "\n");
    const AgalUsageSummary s = summaryOf(text + "mov o0, t0\n");
    EXPECT_EQ(rangesOf(s), "{0,1}{3,1}{6,1}{9,1}{12,2}{15,1}{18,1}{21,7}");
    // A fragment program's scan stops before 200.
    const AgalUsageSummary f = summaryOf("agal 4 fragment\nadd t0, v0, c198\nadd t0, t0, c199\nmov o0, t0\n");
    // The neighbours c198 and c199 join into one range, and 199 is the last constant a fragment
    // scan reaches.
    EXPECT_EQ(rangesOf(f), "{198,2}");
}

TEST(AgalUsageSummary, MatricesMarkTheirRowsAndMasksFollowTheSwizzle)
{
    const AgalUsageSummary s = summaryOf("agal 1 vertex\nm34 t0.xyz, a0.xyyx, c4\nmov t0.w, a1.z\nmov o0, t0\n");
    // m34 has three rows, hence c4 to c6. Its source a0.xyyx reads just x and y, 1 + 2 = 3, and
    // a1.z alone gives 4.
    EXPECT_EQ(rangesOf(s), "{4,3}");
    EXPECT_EQ(s.attributes[0], 3);
    EXPECT_EQ(s.attributes[1], 4);
    EXPECT_EQ(s.temporaries[0], 15);
    EXPECT_EQ(s.outputs[0], 15);
}

TEST(AgalUsageSummary, VaryingsWrittenInConditionals)
{
    const AgalUsageSummary only = summaryOf("agal 2 vertex\nife a0.x, a1.x\nmov v0, a0\neif\nmov o0, a0\n");
    EXPECT_EQ(only.conditionalVaryings[0], 15);
    EXPECT_EQ(only.varyings[0], 15);
    EXPECT_EQ(only.usedVaryings, 1u);
    const AgalUsageSummary both =
        summaryOf("agal 2 vertex\nmov v0, a1\nife a0.x, a1.x\nmov v0, a0\neif\nmov v3, a0\nmov o0, a0\n");
    // The write ahead of the ife makes v0 unconditional, so the branch adds nothing to the
    // conditional mask. usedVaryings is a count and not a highest index: v0 and v3 give 2.
    EXPECT_EQ(both.conditionalVaryings[0], 0);
    EXPECT_EQ(both.varyings[0], 15);
    EXPECT_EQ(both.usedVaryings, 2u);
}

TEST(AgalUsageSummary, SamplersFlagsAndCounts)
{
    const std::string text = "agal 2 fragment\n"
                             "tex t0, v0, s3<cube,linear,miplinear,clamp>\n"
                             "tex t1, v0, s3<cube,linear,miplinear,clamp,special4>\n"
                             "sin t1.x, t0.x\n"
                             "ddy t1.y, t0.x\n"
                             "kil t1.x\nkil t1.y\n"
                             "mov d0.x, t0.x\n"
                             "mov o0, t0\n";
    const AgalUsageSummary s = summaryOf(text);
    EXPECT_EQ(s.shaderType, 1);
    EXPECT_EQ(s.version, 2u);
    EXPECT_EQ(s.textureInstructions, 2u);
    EXPECT_EQ(s.killCount, 2u);
    EXPECT_EQ(s.usesKillOrCompare, 1);
    EXPECT_EQ(s.usesTrigonometry, 1);
    EXPECT_EQ(s.usesDerivatives, 1);
    EXPECT_EQ(s.depthOutput, 1);
    EXPECT_EQ(s.varyings[0], 15);
    // The last sample's operand, unchanged.
    EXPECT_EQ(s.fragmentSamplers[3], agal::readU64(agal::tokenAt(program(text).data(), 1) + 16));
}

TEST(AgalUsageSummary, RewriteRegistersUpToTheLastScratchAreKept)
{
    // A rewritten program may use scratch registers 0 to 25.
    const std::vector<uint8_t> bytes =
        program("agal 1 vertex\nmov scr25.xy, lit0.y\nmov adr0.x, a0.x\nmov o0, scr25.xyyy\n");
    ASSERT_TRUE(agal::validateAgalProgram(bytes.data(), bytes.size(), true, 1, nullptr, ""));
    AgalUsageSummary s;
    agal::summarizeAgalProgram(bytes.data(), bytes.size(), s);
    // Writing xy gives 1 + 2 = 3, and reading lit0.y gives 2. The swizzle xyyy repeats a selector,
    // but o0 still receives four components, so its mask is 15.
    EXPECT_EQ(s.scratchTemporaries[25], 3);
    EXPECT_EQ(s.literals[0], 2);
    EXPECT_EQ(s.addressRegister, 1);
    EXPECT_EQ(s.outputs[0], 15);
    EXPECT_EQ(s.depthOutput, 0);
}

std::string linkage(const std::string& fragmentText, const std::string& vertexText)
{
    const AgalUsageSummary fragment = summaryOf(fragmentText);
    const AgalUsageSummary vertex = summaryOf(vertexText);
    ThrowingAgalSink sink;
    agal::AgalErrorReport report;
    agal::initAgalErrorReport(report, &sink, false);
    return outcomeOf([&] { return agal::checkAgalLinkage(fragment, vertex, &report); });
}

TEST(AgalLinkage, VaryingsOutputsAndVersionsMustFit)
{
    const std::string vertex = "agal 2 vertex\nmov v0, a0\nmov o0, a0\n";
    const std::string fragment = "agal 2 fragment\nmov o0, v0\n";
    struct Case {
        const char* what;
        std::string fragment;
        std::string vertex;
        const char* outcome;
    };
    // Pairs are given as fragment and then vertex, so two programs of one kind test the type check
    // of each place. Outputs have to run from o0 without a gap: 0 to 2 pass, 0, 1 and 3 do not,
    // and o1 alone lacks the colour. A partly written varying is refused even when the fragment
    // program does not read it, while reading just x of a whole one is fine.
    const Case cases[] = {
        {"fitting pair", fragment, vertex, "ok"},
        {"fragment first", vertex, vertex, "3630"},
        {"vertex second", fragment, fragment, "3631"},
        {"unwritten varying", "agal 2 fragment\nadd t0, v0, v2\nmov o0, t0\n", vertex, "3632 [2]"},
        {"partial varying never read", fragment, "agal 2 vertex\nmov v0, a0\nmov v1.xyz, a0\nmov o0, a0\n",
         "3633 [1]"},
        {"read within what is written", "agal 2 fragment\nmov o0, v0.xxxx\n",
         "agal 2 vertex\nmov v0, a0\nmov o0, a0\n", "ok"},
        {"outputs 0, 1, 3", "agal 2 fragment\nmov o0, v0\nmov o1, v0\nmov o3, v0\n", vertex, "3775"},
        {"outputs 0 to 2", "agal 2 fragment\nmov o0, v0\nmov o1, v0\nmov o2, v0\n", vertex, "ok"},
        {"no colour", "agal 2 fragment\nmov o1, v0\n", vertex, "3634"},
        {"partial vertex output", fragment, "agal 2 vertex\nmov v0, a0\nmov o0.xyz, a0\n", "3635"},
        {"versions", "agal 1 fragment\nmov o0, v0\n", vertex, "3757"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linkage(c.fragment, c.vertex), c.outcome) << c.what;
    EXPECT_EQ(messageOf(3632, {"2"}),
              "AGAL linkage: Varying 2 is read in the fragment shader but not written to by the vertex shader.");
}

} // namespace
