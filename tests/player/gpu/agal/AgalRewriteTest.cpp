/*
 * Assembles small shader programs, rewrites them under chosen flags and compares the disassembled
 * result with the expected text. The tests go through rewrite, which checks the source strictly,
 * summarizes it, runs the rewriter from a chosen scratch register and hands back success, text and
 * the updated summary together. The lowerings show what the literals hold: neg is lit0.x minus the
 * source and sat is a min with lit0.y and a max with lit0.x, so lit0.x is 0 and lit0.y is 1.
 */
#include <gtest/gtest.h>

#include "player/gpu/agal/AgalRewrite.h"
#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::agaltest;
using agal::rewriteFlag;

constexpr uint64_t kWriterFragment = rewriteFlag(agal::kExpandMatrices) | (uint64_t(1) << 3);
constexpr uint64_t kWriterVertex = kWriterFragment | rewriteFlag(agal::kNarrowNormalizeThroughScratch);

struct Rewritten {
    bool ok = false;
    std::string text;
    AgalUsageSummary summary;
};

// An empty text means that the rewriter left its output buffer empty, which is what it does for a
// program that needs no change, so a test that expects no rewrite has to look at ok as well.
Rewritten rewrite(const std::string& source, uint64_t flags, int32_t scratch = 0)
{
    const std::vector<uint8_t> bytes = program(source);
    EXPECT_TRUE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, 5, nullptr, "")) << source;
    Rewritten result;
    // The summary has to be filled before the rewriter runs, because the rewriter also updates it,
    // as the test of the cleared varying shows.
    agal::summarizeAgalProgram(bytes.data(), bytes.size(), result.summary);
    std::vector<uint8_t> out;
    result.ok = agal::rewriteAgalProgram(bytes.data(), bytes.size(), flags, out, result.summary, scratch);
    result.text = out.empty() ? "" : agaltext::disassemble(out);
    return result;
}

TEST(AgalRewrite, APlainProgramNeedsNoChange)
{
    const Rewritten r = rewrite("agal 1 vertex\nadd t0, a0, c1\nmov v0, t0\nmov o0, a0\n", kWriterVertex);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "");
}

TEST(AgalRewrite, MatricesBecomeDotProductsThroughScratch)
{
    // Each dp4 yields one component, so the rows c4 to c7 fill x to w of scr0 in turn. Collecting
    // them there and moving once keeps a matrix whose destination is also its source from
    // overwriting that source halfway.
    EXPECT_EQ(rewrite("agal 1 vertex\nm44 o0, a0, c4\n", kWriterVertex).text,
              "agal 1 vertex\n"
              "dp4 scr0.x, a0, c4\n"
              "dp4 scr0.y, a0, c5\n"
              "dp4 scr0.z, a0, c6\n"
              "dp4 scr0.w, a0, c7\n"
              "mov o0, scr0\n");
    EXPECT_EQ(rewrite("agal 1 vertex\nmov t1, a1\nm44 o0, a0, c[t1.y+4]\n", kWriterVertex).text,
              "agal 1 vertex\n"
              "mov t1, a1\n"
              "dp4 scr0.x, a0, c[t1.y+4]\n"
              "dp4 scr0.y, a0, c[t1.y+5]\n"
              "dp4 scr0.z, a0, c[t1.y+6]\n"
              "dp4 scr0.w, a0, c[t1.y+7]\n"
              "mov o0, scr0\n");
    // m33 reads xyz of each row (w takes the z selector) and moves xyzz.
    EXPECT_EQ(rewrite("agal 1 vertex\nm33 t0.xyz, a0.yxzw, c4\nmov t0.w, a0\nmov o0, t0\n", kWriterVertex).text,
              "agal 1 vertex\n"
              "dp3 scr0.x, a0.yxzz, c4.xyzz\n"
              "dp3 scr0.y, a0.yxzz, c5.xyzz\n"
              "dp3 scr0.z, a0.yxzz, c6.xyzz\n"
              "mov t0.xyz, scr0.xyzz\n"
              "mov t0.w, a0\n"
              "mov o0, t0\n");
}

TEST(AgalRewrite, AVaryingWrittenOnlyInAConditionalStartsCleared)
{
    const Rewritten r = rewrite("agal 2 vertex\nife a0.x, a1.x\nmov v0, a0\neif\nmov o0, a0\n", kWriterVertex);
    EXPECT_TRUE(r.ok);
    // The clear goes ahead of the ife, so that v0 has a value on the path that skips the branch.
    EXPECT_EQ(r.text, "agal 2 vertex\n"
                      "mov v0, lit0.x\n"
                      "ife a0.x, a1.x\n"
                      "mov v0, a0\n"
                      "eif\n"
                      "mov o0, a0\n");
    // Once v0 is also written outside the conditional, its mask of conditional components drops
    // from 15 to 0, while the mask of written components stays 15.
    EXPECT_EQ(r.summary.conditionalVaryings[0], 0);
    EXPECT_EQ(r.summary.varyings[0], 15);
}

TEST(AgalRewrite, TwoPlaneTexturesAreSampledTwice)
{
    const Rewritten r = rewrite("agal 1 fragment\ntex t0.xyz, v0, s1<2d,linear,mipnone,clamp,mode2>\n"
                                "mov t0.w, v0\nmov o0, t0\n",
                                kWriterFragment | rewriteFlag(agal::kTwoPlaneSampling));
    // The first sample's y is kept in w, which the second sample's xyz mask leaves alone. Below
    // the second sample the copy would find y already overwritten.
    EXPECT_EQ(r.text, "agal 1 fragment\n"
                      "tex scr0, v0, s1<2d,linear,mipnone,clamp,mode2,special8>\n"
                      "mov scr0.w, scr0.y\n"
                      "tex scr0.xyz, v0, s1<2d,linear,mipnone,clamp,mode2,special8>\n"
                      "mov t0, scr0\n"
                      "mov t0.w, v0\n"
                      "mov o0, t0\n");
}

TEST(AgalRewrite, LaterPassesUseTheirOwnScratch)
{
    const uint64_t saturate = rewriteFlag(agal::kLowerSaturate);
    EXPECT_EQ(rewrite("agal 1 vertex\nsat t0, a0\nmov o0, t0\n", saturate, 3).text,
              "agal 1 vertex\n"
              "mov scr3, lit0.y\n"
              "min scr3, a0, scr3\n"
              "max t0, scr3, lit0.x\n"
              "mov o0, t0\n");
    // Two passes: the matrix expands first, then the division of its
    // result lowers through the next scratch register.
    EXPECT_EQ(rewrite("agal 1 vertex\nm44 t0, a0, c0\ndiv t1, a1, t0\nmov o0, t1\n",
                      kWriterVertex | rewriteFlag(agal::kLowerDivide))
                  .text,
              "agal 1 vertex\n"
              "dp4 scr0.x, a0, c0\n"
              "dp4 scr0.y, a0, c1\n"
              "dp4 scr0.z, a0, c2\n"
              "dp4 scr0.w, a0, c3\n"
              "mov t0, scr0\n"
              "rcp scr0, t0\n"
              "mul t1, a1, scr0\n"
              "mov o0, t1\n");
}

TEST(AgalRewrite, LoweringsOfTheShaderModelFlags)
{
    struct Case {
        const char* what;
        const char* source;
        uint64_t flags;
        const char* text;
    };
    // Each case sets one flag, so no other lowering shows in the expected text. For sne, slt both
    // ways gives 0 and 0 for equal components and a single 1 otherwise, and max joins the two.
    // Split rcp pairs each written component with its own selector, so .yxzw makes x from a0.y and
    // y from a0.x. A swizzle is repaired in place when only unwritten components change, as .yzzz
    // under the mask xy becomes .yzxw; a0.xxyy under a full mask leaves no such room and is copied
    // by components.
    const Case cases[] = {
        {"address register", "agal 1 vertex\nmov t0, c[a1.z+2]\nadd t0, t0, c[a1.z+3]\nmov o0, t0\n",
         rewriteFlag(agal::kIndirectThroughAddress),
         "agal 1 vertex\nmov adr0.x, a1.z\nmov t0, c[adr0.x+2]\nadd t0, t0, c[adr0.x+3]\nmov o0, t0\n"},
        {"neg", "agal 1 vertex\nneg t0, a0\nmov o0, t0\n", rewriteFlag(agal::kLowerNegate),
         "agal 1 vertex\nsub t0, lit0.x, a0\nmov o0, t0\n"},
        {"sne", "agal 1 vertex\nsne t0, a0, a1\nmov o0, t0\n", rewriteFlag(agal::kLowerEquality),
         "agal 1 vertex\nslt scr0, a0, a1\nslt scr1, a1, a0\nmax t0, scr0, scr1\nmov o0, t0\n"},
        {"split rcp", "agal 1 vertex\nrcp t0.xy, a0.yxzw\nmov t0.zw, a0\nmov o0, t0\n",
         rewriteFlag(agal::kSplitScalarOpcodes),
         "agal 1 vertex\nrcp t0.x, a0.y\nrcp t0.y, a0.x\nmov t0.zw, a0\nmov o0, t0\n"},
        {"legal swizzle", "agal 1 vertex\nmov t0.xy, a0.yzzz\nmov t0.zw, a0\nmov o0, t0\n",
         rewriteFlag(agal::kLegalizeSwizzles),
         "agal 1 vertex\nmov t0.xy, a0.yzxw\nmov t0.zw, a0\nmov o0, t0\n"},
        {"swizzle by components", "agal 1 vertex\nmov t0, a0.xxyy\nmov o0, t0\n",
         rewriteFlag(agal::kLegalizeSwizzles),
         "agal 1 vertex\nmov scr0.x, a0.x\nmov scr0.y, a0.x\nmov scr0.z, a0.y\nmov scr0.w, a0.y\nmov t0, scr0\n"
         "mov o0, t0\n"},
        {"output by move", "agal 1 vertex\nadd o0, a0, a1\n", rewriteFlag(agal::kOutputsByMove),
         "agal 1 vertex\nadd scr0, a0, a1\nmov o0, scr0\n"},
        {"kil", "agal 1 fragment\nkil v0.y\nmov o0, v0\n", rewriteFlag(agal::kKillReadsScratch),
         "agal 1 fragment\nmov scr0, v0.y\nkil scr0.x\nmov o0, v0\n"},
    };
    for (const Case& c : cases) {
        const Rewritten r = rewrite(c.source, c.flags);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.text, c.text) << c.what;
    }
}

TEST(AgalRewrite, EveryPassIsValidatedAndPassesAreBounded)
{
    // Moving an output through scratch gives nrm a four-component
    // destination, which the relaxed check still refuses.
    EXPECT_FALSE(rewrite("agal 1 vertex\nnrm o0.xyz, a0\n", rewriteFlag(agal::kOutputsByMove)).ok);
    // A pass that changes the program runs again on the next scratch
    // register, and none is left after the last.
    const char* matrix = "agal 1 vertex\nm44 o0, a0, c0\n";
    // The matrix changes the program in its first pass, so a second pass needs one more register.
    // Starting at kLastScratch - 1 leaves one for it, starting at kLastScratch leaves none.
    EXPECT_TRUE(rewrite(matrix, kWriterVertex, agal::kLastScratch - 1).ok);
    EXPECT_FALSE(rewrite(matrix, kWriterVertex, agal::kLastScratch).ok);
    EXPECT_FALSE(rewrite("agal 1 vertex\nmov o0, a0\n", 0, agal::kLastScratch + 1).ok);
    EXPECT_TRUE(rewrite("agal 1 vertex\nmov o0, a0\n", 0, agal::kLastScratch).ok);
}

} // namespace
