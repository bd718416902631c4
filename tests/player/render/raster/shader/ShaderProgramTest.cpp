// Shader programs are checked whole when made: what the interpreter would
// index (registers, input slots, the conditional stack) must lie inside
// what it holds, and a program that does not is refused, never run.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player/render/raster/shader/ShaderProgram.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer {
namespace {

using Refusal = ShaderProgram::Refusal;
using shaderasm::Assembler;

// Four program registers; a straight program that reads a pixel and stores
// it, to be changed by each case.
Assembler copyProgram()
{
    // The header takes index 0, so inputX is instruction 1, inputY 2, sample 3, store 4 and
    // advance 5, which makes count() 6. Cases below rely on this: one reads instruction 3 as the
    // sample, and one writes a count of 7 to be exactly one too many. Adding or removing an
    // instruction here means changing those numbers too.
    Assembler program(4);
    // The sample's destination is registers 0 to 3, which covers the coordinates held in 0 and 1,
    // so four program registers are enough.
    program.inputX(0, 1).inputY(1, 1).sample(0, 1, 0, 1).store(0).advance();
    return program;
}

// Starts from kNone, so a refusal that sets no reason fails the check below instead of passing as
// accepted. Pointer and reason must agree, which lets callers compare the reason alone.
Refusal refusalOf(const std::vector<uint8_t>& bytes)
{
    Refusal why = Refusal::kNone;
    const bool made = ShaderProgram::make(bytes, &why) != nullptr;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(made, why == Refusal::kNone);
    return why;
}

TEST(ShaderProgramTest, AcceptedProgramKeepsItsInstructionsAndRegisters)
{
    Assembler source = copyProgram();
    // The flag goes into the second byte of the header's first word, next to the opcode. The
    // opcode check below therefore also shows that the flag does not leak into the opcode.
    std::vector<uint8_t> bytes = source.bytes(0x5a);
    // Bytes past the count are not part of the program.
    bytes.resize(bytes.size() + 7, 0xee);
    const std::shared_ptr<const ShaderProgram> program = ShaderProgram::make(bytes);
    // Both ASSERTs guard what follows: a null program would be dereferenced, and a short
    // instruction list would be indexed out of range at 3.
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->instructions().size(), source.count());
    EXPECT_EQ(program->instructions()[0].opcode(), kShaderHeader);
    EXPECT_EQ(program->instructions()[3].opcode(), kShaderSample);
    EXPECT_EQ(program->instructions()[3].inputSlot(), 1);
    EXPECT_EQ(program->programRegisters(), 4u);
    // The program's own 4 registers come first, then 16 slot records of 120 bytes at 16 bytes a
    // register, 16 * 120 / 16 = 120, then the 8 constants.
    EXPECT_EQ(program->registerCount(), 4u + 120 + 8);
    EXPECT_EQ(program->headerFlag(), 0x5a);
    EXPECT_EQ(program->conditionalDepth(), 0u);
}

// One bad program and the reason it must be refused for. The bytes are built by a function, so
// they are made only when the loop reaches the case.
struct RefusalCase {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
    Refusal expected;
};

// Takes the bytes by value, so the patch lands in a copy that is then returned. The instruction
// must exist in the bytes and w must be 0 to 4, since patchWord does not check its index.
std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t instruction, size_t w, uint32_t value)
{
    shaderasm::patchWord(bytes, instruction, w, value);
    return bytes;
}

// The last register of the file and the first past it, for four-register
// groups and single registers.
constexpr uint32_t kFileEnd = 4 + 120 + 8;

// The register and slot cases end in advance() so that a missing advance cannot be the reason for
// the refusal. Keep a new case to one broken rule, or its result will depend on the order of the
// checks.
TEST(ShaderProgramTest, RefusesWhatTheInterpreterCouldNotHold)
{
    // Several numbers sit where 32-bit arithmetic wraps. An instruction is 20 bytes, so a count of
    // 214748365 needs 2^32 + 4 bytes, which would wrap to 4 and seem to fit. Header word 3 holds
    // the register count less one, so 0xffffffff would wrap to 0 registers, and
    // kMaxProgramRegisters there means one too many. A store covers four registers: from kFileEnd
    // - 3 = 129 it reaches 132, while the last is 131. An endif before its if balances in number,
    // so the order has to be checked too.
    const std::vector<RefusalCase> cases = {
        {"empty", [] { return std::vector<uint8_t>{}; }, Refusal::kNoHeader},
        {"shorter than a header", [] { auto b = copyProgram().bytes(); b.resize(19); return b; }, Refusal::kNoHeader},
        {"first opcode not the header", [] { return withWord(copyProgram().bytes(), 0, 0, kShaderAdvance); },
         Refusal::kNoHeader},
        {"count 0", [] { return withWord(copyProgram().bytes(), 0, 1, 0); }, Refusal::kNoInstructions},
        {"count one past the bytes", [] { return withWord(copyProgram().bytes(), 0, 1, 7); }, Refusal::kCountPastBytes},
        {"count 0xffffffff", [] { return withWord(copyProgram().bytes(), 0, 1, 0xffffffff); },
         Refusal::kCountPastBytes},
        {"count 214748365", [] { return withWord(copyProgram().bytes(), 0, 1, 214748365); },
         Refusal::kCountPastBytes},
        {"registers 0xffffffff", [] { return withWord(copyProgram().bytes(), 0, 3, 0xffffffff); },
         Refusal::kTooManyRegisters},
        {"registers one past the limit",
         [] { return withWord(copyProgram().bytes(), 0, 3, ShaderProgram::kMaxProgramRegisters); },
         Refusal::kTooManyRegisters},
        {"mov destination past the file", [] { return Assembler(4).op(kShaderMov, kFileEnd, 0).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"add source A past the file", [] { return Assembler(4).op(kShaderAdd, 0, kFileEnd, 1).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"sub source B past the file", [] { return Assembler(4).op(kShaderSub, 0, 1, kFileEnd).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"select source C past the file",
         [] { return Assembler(4).op(kShaderSelect, 0, 1, 2, kFileEnd).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"int division 0xffffffff", [] { return Assembler(4).op(kShaderIntDiv, 0xffffffff, 0, 1).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"store of the last three registers", [] { return Assembler(4).store(kFileEnd - 3).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"store wrapping past 2^32", [] { return Assembler(4).store(0xfffffffe).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"sample into the last three registers", [] { return Assembler(4).sample(kFileEnd - 3, 1, 0, 1).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"sample x past the file", [] { return Assembler(4).sample(0, 1, kFileEnd, 1).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"input x past the file", [] { return Assembler(4).inputX(kFileEnd, 1).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"load constant past the file", [] { return Assembler(4).loadConstant(kFileEnd, 1.0f).advance().bytes(); },
         Refusal::kRegisterOutside},
        {"if condition past the file", [] { return Assembler(4).beginIf(kFileEnd).endIf().advance().bytes(); },
         Refusal::kRegisterOutside},
        {"sample slot 16", [] { return Assembler(4).sample(0, 16, 0, 1).advance().bytes(); }, Refusal::kInputSlotOutside},
        {"input x slot 16", [] { return Assembler(4).inputX(0, 16).advance().bytes(); }, Refusal::kInputSlotOutside},
        {"input y slot 255", [] { return Assembler(4).inputY(0, 255).advance().bytes(); }, Refusal::kInputSlotOutside},
        {"if without endif", [] { return Assembler(4).beginIf(0).advance().bytes(); }, Refusal::kUnbalancedConditional},
        {"endif without if", [] { return Assembler(4).endIf().advance().bytes(); }, Refusal::kUnbalancedConditional},
        {"else without if", [] { return Assembler(4).elseBranch().advance().bytes(); }, Refusal::kUnbalancedConditional},
        {"endif closing before its if", [] { return Assembler(4).endIf().beginIf(0).advance().bytes(); },
         Refusal::kUnbalancedConditional},
        {"if capacity 178956971",
         [] { return Assembler(4).beginIf(0, 178956971).endIf().advance().bytes(); }, Refusal::kConditionalCapacity},
        {"no advance", [] { return Assembler(4).op(kShaderAdd, 0, 1, 2).store(0).bytes(); }, Refusal::kNoAdvance},
        {"advance only inside a conditional",
         [] { return Assembler(4).beginIf(0).advance().endIf().bytes(); }, Refusal::kNoAdvance},
    };
    // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
    for (const RefusalCase& c : cases)
        EXPECT_EQ(refusalOf(c.bytes()), c.expected) << c.name;
}

// The accepted side of the limits above: a check that is one too strict fails here, one that is
// too loose fails there.
TEST(ShaderProgramTest, AcceptsEveryIndexAtTheEdgeOfTheFile)
{
    // With kFileEnd at 132, a four-register store from 128 ends on 131, the last register. The
    // largest register count is kMaxProgramRegisters - 1 in the header, because the word holds one
    // less than the count.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"mov into the last constant", Assembler(4).op(kShaderMov, kFileEnd - 1, kFileEnd - 1).advance().bytes()},
        {"store of the last four registers", Assembler(4).store(kFileEnd - 4).advance().bytes()},
        {"sample into the last four, slot 15", Assembler(4).sample(kFileEnd - 4, 15, kFileEnd - 1, 0).advance().bytes()},
        {"input y of slot 15", Assembler(4).inputY(kFileEnd - 1, 15).advance().bytes()},
        {"if capacity 178956970", Assembler(4).beginIf(0, 178956970).endIf().advance().bytes()},
        // Opcodes without a handler do nothing and name no register.
        {"unknown opcodes", Assembler(4).op(40, 0xffffffff, 0xffffffff).op(200, 0xffffffff).advance().bytes()},
        {"largest register count",
         withWord(Assembler(4).advance().bytes(), 0, 3, ShaderProgram::kMaxProgramRegisters - 1)},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(refusalOf(bytes), Refusal::kNone) << name;
}

TEST(ShaderProgramTest, ConditionalDepthIsTheDeepestNesting)
{
    Assembler source(4);
    // The depth goes 1, 2, stays 2 across the else, then 3, and returns to 0.
    source.beginIf(0).beginIf(1).elseBranch().beginIf(2).endIf().endIf().endIf();
    // A second conditional after the first has closed reaches only depth 1. Four ifs in all must
    // still give 3, so a depth that merely counted ifs would fail.
    source.beginIf(0).endIf().advance();
    const std::shared_ptr<const ShaderProgram> program = ShaderProgram::make(source.bytes());
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->conditionalDepth(), 3u);
}

} // namespace
} // namespace coreplayer
