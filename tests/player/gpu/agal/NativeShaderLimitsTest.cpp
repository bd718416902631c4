/*
 * Assembles small AGAL programs from text, translates them to native shader form and compares the
 * resulting counts with the limits of shader model 2 or 3. One helper takes a single program
 * through validation, summary, translation and the limit check; another hands a vertex and
 * fragment pair to the combined check. Both give the check a throwing sink and return the outcome
 * as a string: ok, or the error number followed by stage, limit and detected count. Many programs
 * sit one step past a limit, so a change in how the translator counts shows up in the expected
 * strings.
 */
#include <gtest/gtest.h>

#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/agal/NativeShaderTranslator.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::agaltest;

// Passed as the shaderModel2 argument, so that a call names a model instead of a bare true or
// false.
constexpr bool kModel2 = true;
constexpr bool kModel3 = false;

// When translated is false, outcome stays empty and stats keep their defaults, so a test has to
// look at translated before it reads the other two.
struct Checked {
    bool translated = false;
    std::string outcome;
    agal::NativeShaderStats stats;
};

Checked checkOne(const std::string& text, bool shaderModel2)
{
    const std::vector<uint8_t> bytes = program(text);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns Checked. A program that fails validation is reported with its text and
    // still goes on to the translator.
    EXPECT_TRUE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, 5, nullptr, "")) << text;
    AgalUsageSummary summary;
    agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
    agal::NativeShaderTranslator translator(shaderModel2);
    Checked result;
    result.translated = translator.translateForLimits(summary.shaderType, bytes.data(), bytes.size(), summary);
    if (!result.translated)
        return result;
    result.stats = translator.stats();
    ThrowingAgalSink sink;
    agal::AgalErrorReport report;
    agal::initAgalErrorReport(report, &sink, false);
    result.outcome = outcomeOf(
        [&] { return agal::checkNativeLimits(translator.stats(), &report, summary.shaderType == agal::kVertex); });
    return result;
}

std::string repeated(const std::string& line, int32_t times)
{
    std::string out;
    for (int32_t i = 0; i < times; ++i)
        out += line;
    return out;
}

TEST(NativeShaderLimits, InstructionSlotsOfEachModel)
{
    // 96 moves and the output move make 97 instructions, one past the model 2 limit of 96. They
    // are past the 64 ALU slots as well, so expecting 3715 also pins that the total is compared
    // before the ALU share.
    const std::string fragment = "agal 1 fragment\n" + repeated("mov t0, v0\n", 96);
    const Checked over = checkOne(fragment + "mov o0, t0\n", kModel2);
    ASSERT_TRUE(over.translated);
    EXPECT_EQ(over.outcome, "3715 [fragment] [96] [97]");
    EXPECT_EQ(messageOf(3715, {"fragment", "96", "97"}),
              "Too many instructions used in native shader. Detected 97 but can only support 96 for fragment program.");
    EXPECT_EQ(checkOne("agal 1 fragment\n" + repeated("mov t0, v0\n", 63) + "mov o0, t0\n", kModel2).outcome, "ok");
    EXPECT_EQ(checkOne(fragment + "mov o0, t0\n", kModel3).outcome, "ok");
    // 65 one-slot instructions fit the fragment slots but not the ALU's.
    EXPECT_EQ(checkOne("agal 1 fragment\n" + repeated("mov t0, v0\n", 64) + "mov o0, t0\n", kModel2).outcome,
              "3716 [fragment] [64] [65]");
    // A sine costs 40 slots (range reduction, then a sincos and a move per
    // component); the vertex program's position epilogue one more.
    const std::string sines = "agal 1 vertex\n" + repeated("sin t0, a0\n", 6);
    // Six sines take 6 * 40 = 240 slots, the output move 1 and the position epilogue 1, which is
    // 242 of 256. A seventh sine brings the count to 282.
    EXPECT_EQ(checkOne(sines + "mov o0, t0\n", kModel2).stats.instructionSlots, 242);
    EXPECT_EQ(checkOne(sines + "mov o0, t0\n", kModel2).outcome, "ok");
    EXPECT_EQ(checkOne(sines + "sin t0, a0\nmov o0, t0\n", kModel2).outcome, "3715 [vertex] [256] [282]");
}

TEST(NativeShaderLimits, DependentReadsAndTemporaries)
{
    // All four fetches take their coordinates from t0, a temporary the shader wrote, so each is a
    // dependent read: 4 against a limit of 3. The next program samples straight from v0 and
    // passes.
    const Checked dependent = checkOne("agal 1 fragment\nmov t0, v0\n"
                                       "tex t1, t0, s0<2d,linear,mipnone,clamp>\n"
                                       "tex t2, t0, s0<2d,linear,mipnone,clamp>\n"
                                       "tex t3, t0, s0<2d,linear,mipnone,clamp>\n"
                                       "tex t4, t0, s0<2d,linear,mipnone,clamp>\n"
                                       "add t1, t1, t2\nadd t3, t3, t4\nadd t1, t1, t3\nmov o0, t1\n",
                                       kModel2);
    EXPECT_EQ(dependent.outcome, "3721 [fragment] [3] [4]");
    EXPECT_EQ(checkOne("agal 1 fragment\n"
                       "tex t1, v0, s0<2d,linear,mipnone,clamp>\n"
                       "tex t2, v0, s0<2d,linear,mipnone,clamp>\n"
                       "add t1, t1, t2\nmov o0, t1\n",
                       kModel2)
                  .outcome,
              "ok");
    // Each move reads the register written just before it, so t0 to t12 are all in use: 13
    // temporaries against a limit of 12.
    std::string chain = "agal 2 fragment\nmov t0, v0\n";
    for (int32_t t = 1; t <= 12; ++t)
        chain += "mov t" + std::to_string(t) + ", t" + std::to_string(t - 1) + "\n";
    const Checked temporaries = checkOne(chain + "mov o0, t12\n", kModel3);
    EXPECT_EQ(temporaries.stats.temporaries, 13);
    EXPECT_EQ(temporaries.outcome, "3719 [fragment] [12] [13]");
}

TEST(NativeShaderLimits, ProgramsWithoutANativeForm)
{
    // A vertex texture fetch has no native form: the check is skipped.
    EXPECT_FALSE(checkOne("agal 4 vertex\ntld t0, a0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n", kModel3).translated);
    // The instance id takes the highest free attribute; with all sixteen in
    // use there is none, and the translation fails rather than name one.
    std::string all = "agal 3 vertex\nmov t0, iid0\n";
    for (int32_t a = 0; a < 16; ++a)
        all += "add t0, t0, a" + std::to_string(a) + "\n";
    EXPECT_FALSE(checkOne(all + "mov o0, t0\n", kModel3).translated);
    // Fifteen attributes leave one free for the instance id, which makes the 16 inputs expected
    // below.
    std::string fifteen = "agal 3 vertex\nmov t0, iid0\n";
    for (int32_t a = 0; a < 15; ++a)
        fifteen += "add t0, t0, a" + std::to_string(a) + "\n";
    const Checked free = checkOne(fifteen + "mov o0, t0\n", kModel3);
    EXPECT_TRUE(free.translated);
    EXPECT_EQ(free.stats.inputs, 16);
    EXPECT_EQ(free.outcome, "ok");
}

// Unlike checkOne, this does not validate the programs, so the texts passed in must be well
// formed. One report serves both stages, and the stage named in the outcome tells which program
// was refused.
std::string checkPair(const std::string& vertexText, const std::string& fragmentText, bool shaderModel2)
{
    const std::vector<uint8_t> vertex = program(vertexText);
    const std::vector<uint8_t> fragment = program(fragmentText);
    AgalUsageSummary vertexSummary;
    AgalUsageSummary fragmentSummary;
    agal::summarizeAgalProgram(vertex.data(), vertex.size(), vertexSummary);
    agal::summarizeAgalProgram(fragment.data(), fragment.size(), fragmentSummary);
    ThrowingAgalSink sink;
    agal::AgalErrorReport report;
    agal::initAgalErrorReport(report, &sink, false);
    return outcomeOf([&] {
        return agal::checkNativeProgramLimits(shaderModel2, vertex.data(), vertex.size(), vertexSummary,
                                              fragment.data(), fragment.size(), fragmentSummary, &report);
    });
}

TEST(NativeShaderLimits, TheVertexProgramIsCheckedFirst)
{
    const std::string bigVertex = "agal 1 vertex\n" + repeated("sin t0, a0\n", 7) + "mov o0, t0\n";
    const std::string bigFragment = "agal 1 fragment\n" + repeated("mov t0, v0\n", 96) + "mov o0, t0\n";
    const std::string vertex = "agal 1 vertex\nmov o0, a0\n";
    // Both programs are too long here, 282 slots against 256 and 97 against 96, so the stage in
    // the outcome shows the order of the checks.
    EXPECT_EQ(checkPair(bigVertex, bigFragment, kModel2), "3715 [vertex] [256] [282]");
    EXPECT_EQ(checkPair(vertex, bigFragment, kModel2), "3715 [fragment] [96] [97]");
    // A vertex program without a native form skips the fragment check too.
    EXPECT_EQ(checkPair("agal 4 vertex\ntld t0, a0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n",
                        "agal 4 fragment\n" + repeated("mov t0, v0\n", 2048) + "mov o0, t0\n", kModel3),
              "ok");
}

} // namespace
