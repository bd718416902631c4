#pragma once

// A flat pixel-shader program: 20-byte instructions of five 32-bit words,
// instruction 0 the header. A program is checked whole when it is made, so
// the interpreter never meets a register, input slot or conditional it
// cannot hold; a program that fails the check is refused and never runs.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace coreplayer {

enum ShaderOpcode : uint8_t {
    kShaderMov = 0,
    kShaderAdd = 1,
    kShaderSub = 2,
    kShaderMul = 3,
    kShaderDiv = 4,
    kShaderMin = 5,
    kShaderMax = 6,
    kShaderMod = 7,
    kShaderPow = 8,
    kShaderStep = 9,
    kShaderAtan2 = 10,
    kShaderAbs = 11,
    kShaderRcp = 12,
    kShaderSin = 13,
    kShaderCos = 14,
    kShaderTan = 15,
    kShaderAsin = 16,
    kShaderAcos = 17,
    kShaderAtan = 18,
    kShaderSign = 19,
    kShaderSqrt = 20,
    kShaderRsqrt = 21,
    kShaderExp = 22,
    kShaderExp2 = 23,
    kShaderLog = 24,
    kShaderLog2 = 25,
    kShaderFloor = 26,
    kShaderCeil = 27,
    kShaderFract = 28,
    kShaderEqual = 29,
    kShaderNotEqual = 30,
    kShaderLessThan = 31,
    kShaderLessThanEqual = 32,
    kShaderFloatToInt = 33,
    kShaderIntAdd = 48,
    kShaderIntSub = 49,
    kShaderIntMul = 50,
    kShaderIntDiv = 51,
    kShaderNot = 52,
    kShaderOr = 53,
    kShaderAnd = 54,
    kShaderXor = 55,
    kShaderIntEqual = 56,
    kShaderIntNotEqual = 57,
    kShaderIntLessThan = 58,
    kShaderIntLessThanEqual = 59,
    kShaderIntToFloat = 60,
    kShaderClearWhereZero = 61,
    kShaderHeader = 129,
    kShaderAdvance = 130,
    kShaderLoadConstant = 131,
    kShaderSample = 132,
    kShaderInputX = 133,
    kShaderInputY = 134,
    kShaderStoreOutput = 135,
    kShaderSelect = 136,
    kShaderIf = 137,
    kShaderElse = 138,
    kShaderEndif = 139,
};

struct ShaderInstruction {
    static constexpr uint32_t kBytes = 20;

    uint32_t word[5];

    uint8_t opcode() const { return uint8_t(word[0]); }
    // Bit 0: bilinear sampling.
    uint8_t filter() const { return uint8_t(word[0] >> 8); }
    // Bit 3 the first register of a group of four ... bit 0 the fourth.
    uint8_t channelMask() const { return uint8_t(word[0] >> 16); }
    uint8_t inputSlot() const { return uint8_t(word[0] >> 24); }
    uint32_t dst() const { return word[1]; }
    uint32_t a() const { return word[2]; }
    uint32_t b() const { return word[3]; }
    uint32_t c() const { return word[4]; }
};

// Which words of an instruction name registers, how many registers its
// destination covers and whether it names an input slot.
struct ShaderOperands {
    bool dst = false, a = false, b = false, c = false;
    uint32_t dstWidth = 1;
    bool slot = false;
};
constexpr ShaderOperands shaderOperands(uint8_t opcode)
{
    ShaderOperands operands;
    const bool binary = (opcode >= kShaderAdd && opcode <= kShaderAtan2) ||
                        (opcode >= kShaderEqual && opcode <= kShaderLessThanEqual) ||
                        (opcode >= kShaderIntAdd && opcode <= kShaderIntDiv) ||
                        (opcode >= kShaderOr && opcode <= kShaderIntLessThanEqual);
    const bool unary = opcode == kShaderMov || (opcode >= kShaderAbs && opcode <= kShaderFract) ||
                       opcode == kShaderFloatToInt || opcode == kShaderNot || opcode == kShaderIntToFloat ||
                       opcode == kShaderClearWhereZero;
    if (binary || unary) {
        operands.dst = operands.a = true;
        operands.b = binary;
        return operands;
    }
    switch (opcode) {
    case kShaderLoadConstant:
    case kShaderIf:
        operands.dst = true;
        break;
    case kShaderSample:
        operands.dst = operands.a = operands.b = operands.slot = true;
        operands.dstWidth = 4;
        break;
    case kShaderInputX:
    case kShaderInputY:
        operands.dst = operands.slot = true;
        break;
    case kShaderStoreOutput:
        operands.dst = true;
        operands.dstWidth = 4;
        break;
    case kShaderSelect:
        operands.dst = operands.a = operands.b = operands.c = true;
        break;
    default:
        // The header, advance, else, endif and the opcodes that do nothing.
        break;
    }
    return operands;
}


class ShaderProgram {
public:
    // After the program's own registers the register file holds the 16
    // input slot records (120 registers) and the 8 constants.
    static constexpr uint32_t kSlotRegisters = 120;
    static constexpr uint32_t kConstantRegisters = 8;
    static constexpr uint32_t kInputSlots = 16;
    // Every interpreter instance (up to 17 per run context) holds 16 bytes
    // per program register: a header asking for more is not a program.
    static constexpr uint32_t kMaxProgramRegisters = 1u << 16;
    // Above this an if's stack capacity would not even be addressable as
    // entries of the conditional stack.
    static constexpr uint32_t kMaxConditionalCapacity = 178956970;

    enum class Refusal {
        kNone,
        kNoHeader,
        kNoInstructions,
        kCountPastBytes,
        kTooManyRegisters,
        kRegisterOutside,
        kInputSlotOutside,
        kUnbalancedConditional,
        kConditionalCapacity,
        kNoAdvance,
    };

    // The program in bytes, or null (with the reason in refusal when
    // given) when it fails the check.
    static std::shared_ptr<const ShaderProgram> make(std::span<const uint8_t> bytes, Refusal* refusal = nullptr);

    // The header first, the count the header gives.
    std::span<const ShaderInstruction> instructions() const { return m_instructions; }
    // N + 1: the first register past the program's own.
    uint32_t programRegisters() const { return m_programRegisters; }
    uint32_t registerCount() const { return m_programRegisters + kSlotRegisters + kConstantRegisters; }
    uint8_t headerFlag() const { return m_headerFlag; }
    // The deepest nesting of conditional regions, which bounds the stack a
    // run can use.
    uint32_t conditionalDepth() const { return m_conditionalDepth; }

private:
    ShaderProgram(std::vector<ShaderInstruction> instructions, uint32_t programRegisters, uint8_t headerFlag,
                  uint32_t conditionalDepth);

    static Refusal checkRegisters(const ShaderInstruction& instruction, uint32_t registerCount);
    static Refusal checkConditionals(std::span<const ShaderInstruction> instructions, uint32_t& depth);

    std::vector<ShaderInstruction> m_instructions;
    uint32_t m_programRegisters;
    uint8_t m_headerFlag;
    uint32_t m_conditionalDepth;
};

} // namespace coreplayer
