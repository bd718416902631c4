/*
 * Runs the shader program validator over small programs and compares each outcome as one string.
 * validateText assembles the text and validate checks the bytes with a throwing sink, so the first
 * error comes back as its id and arguments and a passing program gives "ok". Token numbers in the
 * outcomes count from 1. Because the first error ends the check, a case works only if nothing
 * ahead of the intended error is refused. The last tests cover the relaxed check for rewritten
 * programs and a report that keeps its error for later.
 */
#include <gtest/gtest.h>

#include "player/gpu/agal/AgalValidator.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::agaltest;

// Profile levels.
constexpr int32_t kBaselineConstrained = 0;
// The level bounds the program version: in the cases below version 2 is refused at level 1 and
// accepted at 3, and version 3 is refused at 3 and accepted at 5.
constexpr int32_t kBaseline = 1;
constexpr int32_t kStandardConstrained = 2;
constexpr int32_t kStandard = 3;
constexpr int32_t kEnhanced = 5;

std::string validate(const std::vector<uint8_t>& bytes, int32_t level, bool relaxed = false)
{
    ThrowingAgalSink sink;
    agal::AgalErrorReport report;
    agal::initAgalErrorReport(report, &sink, false);
    // Byte 6 holds the shader type, and the size is tested first so that input shorter than a
    // header is not read past its end. Any type other than fragment is named vertex, which is why
    // the type2 program reports [vertex].
    const char* name = bytes.size() > 6 && bytes[6] == agal::kFragment ? "fragment" : "vertex";
    return outcomeOf(
        [&] { return agal::validateAgalProgram(bytes.data(), bytes.size(), relaxed, level, &report, name); });
}

std::string validateText(const std::string& text, int32_t level = kStandard) { return validate(program(text), level); }

struct Case {
    const char* what;
    const char* text;
    int32_t level;
    const char* outcome;
};

void expectCases(const std::vector<Case>& cases)
{
    // A mismatch does not stop the loop, and the message carries the case's name and program,
    // because the source line of the failure is the same for all cases.
    for (const Case& c : cases)
        EXPECT_EQ(validateText(c.text, c.level), c.outcome) << c.what << "\n" << c.text;
}

TEST(AgalValidatorHeader, SizeMagicVersionAndTypeAreCheckedFirst)
{
    std::vector<uint8_t> one = program("agal 1 vertex\nmov o0, a0\n");
    // The 7 header bytes and one 24-byte token make 31, so taking off a single byte leaves no
    // whole token and gives 3615.
    ASSERT_EQ(one.size(), 31u);
    EXPECT_EQ(validate(one, kBaseline), "ok");
    EXPECT_EQ(validate({one.begin(), one.end() - 1}, kBaseline), "3615 [vertex] []");

    // 23 bytes past the last whole token are never read.
    std::vector<uint8_t> tail = one;
    tail.insert(tail.end(), 23, 0xEE);
    EXPECT_EQ(validate(tail, kBaseline), "ok");

    std::vector<uint8_t> bad = one;
    // Byte 0 is the magic 0xA0 and byte 5 the program type id 0xA1. Each is broken in a fresh
    // copy, so that the other checks still pass.
    bad[0] = 0xA1;
    EXPECT_EQ(validate(bad, kBaseline), "3616 [vertex] []");
    bad = one;
    bad[5] = 0xA0;
    EXPECT_EQ(validate(bad, kBaseline), "3618 [vertex] []");
    EXPECT_EQ(validateText("agal 5 vertex\nmov o0, a0\n", kEnhanced), "3617 [vertex] [4] []");
    EXPECT_EQ(validateText("agal 1 type2\nmov o0, a0\n"), "3619 [vertex] []");
    EXPECT_EQ(messageOf(3617, {"vertex", "4"}),
              "AGAL validation failed: Bad AGAL version for vertex program. Current version is 4.");
}

TEST(AgalValidatorHeader, VersionPicksItsLimitsRowUnderTheProfile)
{
    // Indices start at 0, so t7 needs eight temporaries, v8 nine varyings and a8 nine attributes.
    // Version 2 gains v8 between levels 2 and 3, but it does not gain a8 at level 5, because its
    // row stops rising at 3.
    expectCases({
        // Version 0 follows the level: 7 temporaries at level 0, 8 above.
        {"v0 row 0", "agal 0 vertex\nmov t7, a0\nmov o0, t7\n", kBaselineConstrained,
         "3661 [vertex] [destination operand] [1] [0]"},
        {"v0 row 1", "agal 0 vertex\nmov t7, a0\nmov o0, t7\n", kBaseline, "ok"},
        {"v2 under baseline", "agal 2 vertex\nmov o0, a0\n", kBaseline, "3725 [vertex] [2] []"},
        {"v3 under standard", "agal 3 vertex\nmov o0, a0\n", kStandard, "3725 [vertex] [3] []"},
        // Version 2 under standardConstrained has row 2's 8 varyings;
        // under standard row 3's 10.
        {"v2 row 2", "agal 2 vertex\nmov v8, a0\nmov o0, a0\n", kStandardConstrained,
         "3657 [vertex] [destination operand] [1] [0]"},
        {"v2 row 3", "agal 2 vertex\nmov v8, a0\nmov o0, a0\n", kStandard, "ok"},
        {"v2 stays at row 3", "agal 2 vertex\nmov t0, a8\nmov o0, t0\n", kEnhanced,
         "3658 [vertex] [source operand 1] [1] [0]"},
    });
}

TEST(AgalValidatorOpcodes, RefusedOpcodesAndTheirPrograms)
{
    // 47 lies past the opcode table, while 35 and sgn have entries in it and are refused with a
    // shared id. ife fails in a version 1 program even at the standard level, so the version
    // decides there and not the profile.
    expectCases({
        {"out of range", "agal 1 vertex\nop47 t0, a0, a0\n", kBaseline, "3620 [vertex] [47] [1]"},
        {"reserved", "agal 1 vertex\nop35\n", kBaseline, "3621 [vertex] [___] [1]"},
        {"sgn", "agal 1 vertex\nsgn t0, a0\n", kBaseline, "3621 [vertex] [sgn] [1]"},
        {"kil in vertex", "agal 1 vertex\nkil a0.x\n", kBaseline, "3622 [vertex] [kil] [1]"},
        {"ife in version 1", "agal 1 fragment\nife v0.x, v1.x\n", kStandard, "3726 [fragment] [ife] [1]"},
        {"tld in fragment", "agal 4 fragment\ntld t0, v0, s0<2d,linear,mipnone,clamp>\n", kEnhanced,
         "3803 [fragment] [tld] [1]"},
    });
}

// An instruction is refused when each source it has is a constant: for rcp a single c0 is enough,
// for add it takes two. mov is exempt, and so is a condition on two different constants read
// directly. Identical operands of a comparison are refused from row 2 on, where the outcome would
// be known in advance; the version 1 sge still passes.
TEST(AgalValidatorSources, ConstantSourcesAndConstantConditions)
{
    // The last case fails because the short swizzle .xy stands for xyyy, and a scalar operand has
    // to select one component throughout.
    expectCases({
        {"rcp of a constant", "agal 1 vertex\nrcp t0, c0\nmov o0, t0\n", kBaseline, "3625 [vertex] [1] [1]"},
        {"mov of a constant", "agal 1 vertex\nmov o0, c0\n", kBaseline, "ok"},
        {"add of two constants", "agal 1 vertex\nmov o0, a0\nadd t0, c0, c1\n", kBaseline, "3625 [vertex] [2] [2]"},
        {"ife of two different constants", "agal 2 vertex\nife c0.x, c1.x\nmov t0, a0\neif\nmov o0, a0\n", kStandard,
         "ok"},
        {"ife of identical sources", "agal 2 vertex\nife c0.x, c0.x\nmov t0, a0\neif\nmov o0, a0\n", kStandard,
         "3758 [vertex] [1] [1]"},
        {"sge of identical operands", "agal 2 vertex\nsge t0, a1, a1\nmov o0, t0\n", kStandard,
         "3758 [vertex] [1] [1]"},
        {"sge of identical operands below row 2", "agal 1 vertex\nsge t0, a1, a1\nmov o0, t0\n", kStandard, "ok"},
        // Only constants are read indirectly, so two indirect sources are two
        // constants, refused as such unless the opcode is a condition.
        {"two indirect reads", "agal 1 vertex\nadd t0, c[a0.x], c[a1.y+2]\nmov o0, t0\n", kBaseline,
         "3625 [vertex] [1] [1]"},
        {"two indirect conditions", "agal 2 vertex\nife c[a0.x].x, c[a1.y+2].x\nmov t0, a0\neif\nmov o0, a0\n",
         kStandard, "3626 [vertex] [ife] [1]"},
        {"swizzled matrix", "agal 1 vertex\nm44 o0, a0, c0.yyyy\n", kBaseline, "3689 [vertex] [m44] [1]"},
        {"scalar swizzle", "agal 2 fragment\nife v0.xy, v1.x\nmov t0, v0\neif\nmov o0, v0\n", kStandard,
         "3703 [fragment] [source operand 1] [1] [0]"},
    });
    EXPECT_EQ(messageOf(3625, {"vertex", "2", "2"}),
              "AGAL validation failed: Bad AGAL source operands. Both are constants (this must be precomputed) at "
              "token 2 of vertex program.");
}

// The last case is written as raw fields because the text form of mov takes no second source. The
// bytes in that unused operand are not all zero, which is enough for 3636.
TEST(AgalValidatorSources, RegisterFilesAndIndirectReads)
{
    // An index register is checked like a source, so an unwritten t1 gives the same 3647 as a
    // plain read. Writes are tracked by component: after mov t0.xy the swizzle xyzz is refused for
    // its z, while xyyx passes. A matrix is checked for its further rows too: from c125 the fourth
    // row would be c128, past the 128 constants, and from c124 it is c127, the last one.
    expectCases({
        {"attribute in fragment", "agal 1 fragment\nmov o0, a0\n", kBaseline,
         "3645 [fragment] [source operand 1] [1] [0]"},
        {"varying in vertex", "agal 1 vertex\nmov o0, v0\n", kBaseline, "3644 [vertex] [source operand 1] [1] [0]"},
        {"output read", "agal 1 vertex\nmov o0, a0\nmov t0, o0\n", kBaseline,
         "3646 [vertex] [source operand 1] [2] [0]"},
        {"unwritten temporary", "agal 1 vertex\nmov o0, t0\n", kBaseline, "3647 [vertex] [source operand 1] [1] [0]"},
        {"unwritten component", "agal 1 vertex\nmov t0.xy, a0\nmov o0, t0.xyzz\n", kBaseline,
         "3648 [vertex] [source operand 1] [2] [0]"},
        {"written components", "agal 1 vertex\nmov t0.xy, a0\nmov o0, t0.xyyx\n", kBaseline, "ok"},
        {"indirect in fragment", "agal 1 fragment\nmov o0, c[v0.x]\n", kBaseline,
         "3639 [fragment] [source operand 1] [1] [0]"},
        {"indirect into attributes", "agal 1 vertex\nmov o0, a[a0.x]\n", kBaseline,
         "3640 [vertex] [source operand 1] [1] [0]"},
        {"indirect through an unwritten temporary", "agal 1 vertex\nmov o0, c[t1.x]\n", kBaseline,
         "3647 [vertex] [source operand 1] [1] [0]"},
        {"indirect through a varying", "agal 1 vertex\nmov o0, c[v1.x]\n", kBaseline,
         "3642 [vertex] [source operand 1] [1] [0]"},
        {"indirect through the instance id before version 3", "agal 2 vertex\nmov o0, c[iid0.x]\n", kStandard,
         "3789 [vertex] [source operand 1] [1] [0]"},
        {"indirect through the instance id", "agal 3 vertex\nmov o0, c[iid0.x+4]\n", kEnhanced, "ok"},
        {"matrix rows past the file", "agal 1 vertex\nm44 o0, a0, c125\n", kBaseline,
         "3659 [vertex] [source operand 2] [1] [0]"},
        {"matrix rows inside the file", "agal 1 vertex\nm44 o0, a0, c124\n", kBaseline, "ok"},
        {"unused operand", "agal 1 vertex\nraw 00000000 00000f03 000000e400000000 0100005500000000\n", kBaseline,
         "3636 [vertex] [source operand 2] [1] [0]"},
    });
}

// Special flag 8 is for rewritten programs and gives 3668 in this strict check, while flag 4
// passes. Sampling in a vertex program needs version 4: version 2 answers with 3637 and version 3
// with 3805.
TEST(AgalValidatorSources, SamplerOperands)
{
    const std::string head = "agal 1 fragment\n";
    // Where a sampler property has a bad value, the last argument is that value: filter6 ends in
    // [6], and anisotropic4x, which is filter 3, ends in [3].
    expectCases({
        {"cube with wrap", "agal 1 fragment\ntex t0, v0, s0<cube,linear,mipnone,repeat>\nmov o0, t0\n", kBaseline,
         "3662 [fragment] [source operand 2] [1] [0]"},
        {"cube with clamp", "agal 1 fragment\ntex t0, v0, s0<cube,linear,mipnone,clamp>\nmov o0, t0\n", kBaseline,
         "ok"},
        {"dimension 2", "agal 1 fragment\ntex t0, v0, s0<3d,linear,mipnone,clamp>\nmov o0, t0\n", kBaseline,
         "3664 [fragment] [source operand 2] [1] [2]"},
        {"filter 6", "agal 1 fragment\ntex t0, v0, s0<2d,filter6,mipnone,clamp>\nmov o0, t0\n", kBaseline,
         "3665 [fragment] [source operand 2] [1] [6]"},
        {"mipmap 3", "agal 1 fragment\ntex t0, v0, s0<2d,linear,mip3,clamp>\nmov o0, t0\n", kBaseline,
         "3666 [fragment] [source operand 2] [1] [3]"},
        {"wrap 4", "agal 1 fragment\ntex t0, v0, s0<2d,linear,mipnone,wrap4>\nmov o0, t0\n", kBaseline,
         "3667 [fragment] [source operand 2] [1] [4]"},
        {"rewrite's special flag", "agal 1 fragment\ntex t0, v0, s0<2d,linear,mipnone,clamp,special8>\nmov o0, t0\n",
         kBaseline, "3668 [fragment] [source operand 2] [1] [8]"},
        {"ignore-sampler flag", "agal 1 fragment\ntex t0, v0, s0<2d,linear,mipnone,clamp,special4>\nmov o0, t0\n",
         kBaseline, "ok"},
        {"sampler index past the row", "agal 1 fragment\ntex t0, v0, s8<2d,linear,mipnone,clamp>\nmov o0, t0\n",
         kBaseline, "3656 [fragment] [source operand 2] [1] [0]"},
        {"sampler as source 1", "agal 1 fragment\nadd t0, s0<2d,linear,mipnone,clamp>, v0\nmov o0, t0\n", kBaseline,
         "3638 [fragment] [source operand 1] [1] [0]"},
        {"tex without a sampler", "agal 1 fragment\ntex t0, v0, v1\nmov o0, t0\n", kBaseline,
         "3693 [fragment] [source operand 2] [1] [0]"},
        {"sampler in vertex", "agal 2 vertex\ntld t0, a0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n", kStandard,
         "3637 [vertex] [source operand 2] [1] [0]"},
        {"vertex fetch before version 4", "agal 3 vertex\ntld t0, a0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n",
         kEnhanced, "3805 [vertex] [1]"},
        {"vertex fetch", "agal 4 vertex\ntld t0, a0, s3<2d,nearest,mipnone,clamp>\nmov o0, t0\n", kEnhanced, "ok"},
        {"anisotropic vertex fetch", "agal 4 vertex\ntld t0, a0, s0<2d,anisotropic4x,mipnone,clamp>\nmov o0, t0\n",
         kEnhanced, "3804 [vertex] [source operand 2] [1] [3]"},
    });
}

TEST(AgalValidatorSources, SecondUseOfASamplerKeepsItsProperties)
{
    // The first use of a sampler index fixes its properties for the rest of the program. Special
    // flags are left out of the comparison but the bias is not, and another index has properties
    // of its own. 3696 names token 2, the second use.
    expectCases({
        {"differing special flags", "agal 1 fragment\n"
                                    "tex t0, v0, s0<2d,linear,mipnone,clamp>\n"
                                    "tex t1, v0, s0<2d,linear,mipnone,clamp,special4>\n"
                                    "add t0, t0, t1\nmov o0, t0\n",
         kBaseline, "ok"},
        {"differing bias", "agal 1 fragment\n"
                           "tex t0, v0, s0<2d,linear,mipnone,clamp>\n"
                           "tex t1, v0, s0<2d,linear,mipnone,clamp,bias-4>\n"
                           "add t0, t0, t1\nmov o0, t0\n",
         kBaseline, "3696 [fragment] [2] [2]"},
        {"another sampler", "agal 1 fragment\n"
                            "tex t0, v0, s0<2d,linear,mipnone,clamp>\n"
                            "tex t1, v0, s1<2d,linear,mipnone,clamp,bias-4>\n"
                            "add t0, t0, t1\nmov o0, t0\n",
         kBaseline, "ok"},
    });
}

// m0 and m16 give the mask by number: 0 writes no component, and 16 is a bit beyond the four
// components. The ife case is written as raw fields because its text form takes no destination.
TEST(AgalValidatorDestinations, WritesToEachRegisterFile)
{
    // A fragment colour has to be written whole and only once. A vertex program may write o0 in
    // parts, which the linkage check refuses later with 3635, and may write it again, as the token
    // count test does. Depth needs a fragment program, the mask x alone and a limits row above 2.
    expectCases({
        {"attribute", "agal 1 vertex\nmov a0, a1\n", kBaseline, "3651 [vertex] [destination operand] [1] [0]"},
        {"constant", "agal 1 vertex\nmov c0, a1\n", kBaseline, "3652 [vertex] [destination operand] [1] [0]"},
        {"masked colour", "agal 1 fragment\nmov o0.xyz, v0\n", kBaseline,
         "3701 [fragment] [destination operand] [1] [0]"},
        {"varying in fragment", "agal 1 fragment\nmov v0, v1\nmov o0, v1\n", kBaseline,
         "3650 [fragment] [destination operand] [1] [0]"},
        {"sampler", "agal 1 fragment\nmov s0, v1\n", kBaseline, "3649 [fragment] [destination operand] [1] [0]"},
        {"depth mask", "agal 2 fragment\nmov d0.xy, v1\nmov o0, v1\n", kStandard,
         "3756 [fragment] [destination operand] [1] [0]"},
        {"depth at row 2", "agal 2 fragment\nmov d0.x, v1\nmov o0, v1\n", kStandardConstrained,
         "3749 [fragment] [destination operand] [1] [0]"},
        {"depth in vertex", "agal 2 vertex\nmov d0.x, a1\nmov o0, a1\n", kStandard,
         "3750 [vertex] [destination operand] [1] [0]"},
        {"instance id", "agal 3 vertex\nmov iid0, a1\n", kEnhanced, "3786 [vertex] [destination operand] [1] [0]"},
        {"rewrite register", "agal 1 vertex\nmov scr0, a1\n", kBaseline,
         "3654 [vertex] [destination operand] [1] [0]"},
        {"zero mask", "agal 1 vertex\nmov t0.m0, a1\n", kBaseline, "3653 [vertex] [destination operand] [1] [0]"},
        {"reserved mask", "agal 1 vertex\nmov t0.m16, a1\n", kBaseline,
         "3654 [vertex] [destination operand] [1] [0]"},
        {"unknown type", "agal 1 vertex\nmov reg9:0, a1\n", kBaseline, "3655 [vertex] [destination operand] [1] [0]"},
        {"nrm into xyzw", "agal 1 vertex\nnrm t0, a1\n", kBaseline, "3628 [vertex] [nrm] [1]"},
        {"second vertex output", "agal 1 vertex\nmov o1, a1\n", kBaseline,
         "3660 [vertex] [destination operand] [1] [0]"},
        {"colour twice", "agal 1 fragment\nmov o0, v0\nmov o0, v1\n", kBaseline, "3744 [fragment] [2] [2]"},
        {"output in a conditional", "agal 2 vertex\nife a0.x, a1.x\nmov o0, a0\neif\n", kStandard,
         "3751 [vertex] [2] [2]"},
        {"destination on ife", "agal 2 vertex\nraw 1c000000 01000f02 0000000000000000 0100000000000000\n", kStandard,
         "3627 [vertex] [ife] [1]"},
    });
    EXPECT_EQ(messageOf(3660, {"vertex", "destination operand", "1", "0"}),
              "AGAL validation failed: Output register index out of bounds for destination operand at token 1 of "
              "vertex program.");
}

// ife, els and eif count as tokens, so "then only" fails at token 4. Four conditionals may nest
// and the fifth ife is refused. A program that ends inside a conditional reports its token count,
// which is 3 here.
TEST(AgalValidatorNesting, BranchesTrackWhatTheyWrite)
{
    // After eif a temporary counts as written only if that happened before the ife or in both
    // branches; otherwise one path would read an unset register. In the nested case the inner then
    // branch alone writes t0, so the write is dropped at the inner eif and the read at token 7 is
    // refused.
    expectCases({
        {"then only", "agal 2 vertex\nife a0.x, a1.x\nmov t0, a0\neif\nmov o0, t0\n", kStandard,
         "3647 [vertex] [source operand 1] [4] [0]"},
        {"both branches", "agal 2 vertex\nife a0.x, a1.x\nmov t0, a0\nels\nmov t0, a1\neif\nmov o0, t0\n", kStandard,
         "ok"},
        {"written before", "agal 2 vertex\nmov t0, a1\nife a0.x, a1.x\nmov t0, a0\neif\nmov o0, t0\n", kStandard, "ok"},
        {"nested then only",
         "agal 2 vertex\nife a0.x, a1.x\nife a0.y, a1.y\nmov t0, a0\neif\nmov t1, a0\neif\nmov o0, t0\n", kStandard,
         "3647 [vertex] [source operand 1] [7] [0]"},
        {"eif without if", "agal 2 vertex\nmov o0, a0\neif\n", kStandard, "3623 [vertex] [2] [2]"},
        {"else without if", "agal 2 vertex\nmov o0, a0\nels\n", kStandard, "3752 [vertex] [2] [2]"},
        {"two elses", "agal 2 vertex\nife a0.x, a1.x\nmov t0, a0\nels\nmov t0, a0\nels\n", kStandard,
         "3752 [vertex] [5] [5]"},
        {"empty branch", "agal 2 vertex\nife a0.x, a1.x\neif\nmov o0, a0\n", kStandard, "3748 [vertex] [2] [2]"},
        {"open at end", "agal 2 vertex\nmov o0, a0\nife a0.x, a1.x\nmov t0, a0\n", kStandard, "3739 [vertex] [3]"},
        {"five deep",
         "agal 2 vertex\nife a0.x, a1.x\nife a0.x, a1.y\nife a0.x, a1.z\nife a0.x, a1.w\nife a0.y, a1.x\n", kStandard,
         "3624 [vertex] [5] [5]"},
        {"ddx inside", "agal 2 fragment\nife v0.x, v1.x\nddx t0, v0\neif\nmov o0, v0\n", kStandard,
         "3742 [fragment] [2] [2]"},
        {"computed coordinate inside",
         "agal 2 fragment\nmov t1, v0\nife v0.x, v1.x\ntex t0, t1, s0<2d,linear,mipnone,clamp>\neif\nmov o0, v0\n",
         kStandard, "3741 [fragment] [3] [3]"},
    });
}

TEST(AgalValidatorTokens, TheRowBoundsTheTokenCount)
{
    // A vertex output may be written again, so one repeated line can fill the program up to the
    // 200 tokens that version 1 allows here, and one more makes 201.
    std::string text = "agal 1 vertex\n";
    for (int32_t n = 0; n < 200; ++n)
        text += "mov o0, a0\n";
    EXPECT_EQ(validateText(text, kBaseline), "ok");
    EXPECT_EQ(validateText(text + "mov o0, a0\n", kBaseline), "3629 [vertex] [201] [201]");
    // Rewritten programs are checked without the bound.
    EXPECT_EQ(validate(program(text + "mov o0, a0\n"), kBaseline, true), "ok");
    EXPECT_EQ(messageOf(3629, {"vertex", "201", "201"}), "AGAL validation failed: Too many tokens (201) for vertex program.");
}

TEST(AgalValidatorRelaxed, RewrittenProgramsMayUseTheRewriteRegisters)
{
    // The program gathers things the relaxed check admits and the strict one does not: scr, lit
    // and adr registers and the rcp of a constant.
    const std::vector<uint8_t> bytes =
        program("agal 1 vertex\nmov scr0, lit0.x\nmov adr0.x, a0.x\nmov o0, scr0\nrcp t0, c0\nmov o0, t0\n");
    EXPECT_EQ(validate(bytes, kBaseline, true), "ok");
    // Both operands of the first token are rewrite registers, yet the error names source operand
    // 1, so the source is checked before the destination.
    EXPECT_EQ(validate(bytes, kBaseline), "3654 [vertex] [source operand 1] [1] [0]");
    // Without an environment the check only answers.
    EXPECT_FALSE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, kBaseline, nullptr, "vertex"));
}

TEST(AgalValidatorReport, CollectOnlyKeepsTheErrorForLater)
{
    ThrowingAgalSink sink;
    agal::AgalErrorReport report;
    // Passing true makes the check keep its error in the report and just return false. The sink
    // throws, so an error raised during the check would leave the test right there, outside
    // outcomeOf.
    agal::initAgalErrorReport(report, &sink, true);
    const std::vector<uint8_t> bytes = program("agal 1 vertex\nrcp t0, c0\n");
    EXPECT_FALSE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, kBaseline, &report, "vertex"));
    ASSERT_TRUE(report.failed());
    // The kept error has to carry the same id and arguments as a direct raise. If nothing were
    // raised, the lambda would reach its return and the outcome would read "ok".
    EXPECT_EQ(outcomeOf([&] {
                  agal::raiseAgalError(report);
                  return true;
              }),
              "3625 [vertex] [1] [1]");
    EXPECT_EQ(messageOf(3614, {"0:1: syntax error"}), "The native shader compilation failed.\nOpenGL specific: 0:1: syntax error");
}

} // namespace
