/*
 * Turns raw bytes into an immutable shader program or gives the reason for refusing them. The
 * header instruction supplies the instruction and register counts; each instruction is then
 * decoded and its operands checked in turn, and the nesting of conditionals is checked once the
 * list is complete. The first failure stops the work, and the program object is built only when
 * there was none.
 */
#include "player/render/raster/shader/ShaderProgram.h"

namespace coreplayer {

namespace {

// Lowest byte first on any host, so the first four bytes of an instruction are its opcode, filter,
// mask and slot in that order. The caller guarantees four bytes at offset.
uint32_t wordAt(std::span<const uint8_t> bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

ShaderInstruction instructionAt(std::span<const uint8_t> bytes, size_t index)
{
    ShaderInstruction instruction;
    for (size_t w = 0; w < 5; ++w)
        instruction.word[w] = wordAt(bytes, index * ShaderInstruction::kBytes + w * 4);
    return instruction;
}

// Subtracts instead of adding first + width, which could wrap for a huge first. With 130
// registers, a group of four may start at 126 but not at 127.
bool inside(uint32_t first, uint32_t width, uint32_t registerCount)
{
    return first < registerCount && registerCount - first >= width;
}

} // namespace

ShaderProgram::ShaderProgram(std::vector<ShaderInstruction> instructions, uint32_t programRegisters,
                             uint8_t headerFlag, uint32_t conditionalDepth)
    : m_instructions(std::move(instructions))
    , m_programRegisters(programRegisters)
    , m_headerFlag(headerFlag)
    , m_conditionalDepth(conditionalDepth)
{
}

std::shared_ptr<const ShaderProgram> ShaderProgram::make(std::span<const uint8_t> bytes, Refusal* refusal)
{
    Refusal why = Refusal::kNone;
    uint32_t depth = 0;
    std::vector<ShaderInstruction> instructions;
    uint32_t programRegisters = 0;
    uint8_t headerFlag = 0;
    // The size test comes first, so that reading byte 0 and decoding a whole header stay within
    // the bytes.
    if (bytes.size() < ShaderInstruction::kBytes || bytes[0] != kShaderHeader) {
        why = Refusal::kNoHeader;
    } else {
        const ShaderInstruction header = instructionAt(bytes, 0);
        // The count includes the header itself: a count of 5 needs 100 bytes. Bytes after that are
        // ignored.
        const uint32_t count = header.dst();
        headerFlag = header.filter();
        // These tests must precede the reserve below, which trusts count. Dividing the size avoids
        // the overflow that count * 20 could have in 32 bits.
        if (count == 0)
            why = Refusal::kNoInstructions;
        else if (count > bytes.size() / ShaderInstruction::kBytes)
            why = Refusal::kCountPastBytes;
        else if (header.b() >= kMaxProgramRegisters)
            why = Refusal::kTooManyRegisters;
        if (why == Refusal::kNone) {
            // The header names the highest register, not the number of them: 9 means 10 registers,
            // and with the 128 slot and constant registers an operand may be 0 .. 137.
            programRegisters = header.b() + 1;
            instructions.reserve(count);
            for (uint32_t i = 0; i < count && why == Refusal::kNone; ++i) {
                instructions.push_back(instructionAt(bytes, i));
                why = checkRegisters(instructions.back(),
                                     programRegisters + kSlotRegisters + kConstantRegisters);
            }
        }
        if (why == Refusal::kNone)
            why = checkConditionals(instructions, depth);
    }
    if (refusal)
        *refusal = why;
    if (why != Refusal::kNone)
        return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const ShaderProgram>(
        new ShaderProgram(std::move(instructions), programRegisters, headerFlag, depth));
}

ShaderProgram::Refusal ShaderProgram::checkRegisters(const ShaderInstruction& instruction, uint32_t registerCount)
{
    // An opcode without operands, known or not, passes here. A group of four must fit whole,
    // whatever its channel mask says.
    const ShaderOperands operands = shaderOperands(instruction.opcode());
    if ((operands.dst && !inside(instruction.dst(), operands.dstWidth, registerCount)) ||
        (operands.a && !inside(instruction.a(), 1, registerCount)) ||
        (operands.b && !inside(instruction.b(), 1, registerCount)) ||
        (operands.c && !inside(instruction.c(), 1, registerCount)))
        return Refusal::kRegisterOutside;
    if (operands.slot && instruction.inputSlot() >= kInputSlots)
        return Refusal::kInputSlotOutside;
    return Refusal::kNone;
}

// Every else and endif closes an open if and every if is closed; an if's
// stack capacity (its word 2) is addressable; an advance stands outside
// every conditional region, since a row ends only when advances have moved
// its pixel counter past the row.
ShaderProgram::Refusal ShaderProgram::checkConditionals(std::span<const ShaderInstruction> instructions,
                                                         uint32_t& deepest)
{
    uint32_t depth = 0;
    bool advances = false;
    deepest = 0;
    for (const ShaderInstruction& instruction : instructions) {
        switch (instruction.opcode()) {
        case kShaderIf:
            // For an if, word 2 is a capacity and not a register, so checkRegisters does not look
            // at it.
            if (instruction.a() > kMaxConditionalCapacity)
                return Refusal::kConditionalCapacity;
            // Tracks nesting, not the number of ifs: two in a row give 1, one inside the other
            // gives 2.
            deepest = std::max(deepest, ++depth);
            break;
        case kShaderElse:
            if (depth == 0)
                return Refusal::kUnbalancedConditional;
            // The depth stays as it is; the region still needs its endif.
            break;
        case kShaderEndif:
            if (depth == 0)
                return Refusal::kUnbalancedConditional;
            --depth;
            break;
        case kShaderAdvance:
            // One advance at depth 0 is enough. Those inside a conditional are accepted but do not
            // count.
            advances = advances || depth == 0;
            break;
        default:
            break;
        }
    }
    if (depth != 0)
        return Refusal::kUnbalancedConditional;
    return advances ? Refusal::kNone : Refusal::kNoAdvance;
}

} // namespace coreplayer
