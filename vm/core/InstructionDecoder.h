#pragma once

// Walks bytecode one instruction at a time and lists an instruction on one
// line: what the verifier, the interpreter's trace and the debugger share.

#include <cstdint>

namespace razuvez {

class PoolObject;
class TextWriter;

struct DecodedInstruction {
    uint8_t opcode = 0;
    // The first variable-length operand.
    uint32_t operand = 0;
    // A branch's or lookupswitch's signed 24-bit offset; debug's register.
    int32_t offset = 0;
    uint32_t secondOperand = 0;
    // The byte after the opcode (for instructions with operands):
    // pushbyte's value, debug's kind.
    uint8_t rawByte = 0;
};

class InstructionDecoder {
public:
    // Reads one variable-length unsigned integer and advances past it.
    static uint32_t readU32(const uint8_t*& position);
    // Decodes the instruction at position and advances past it. The caller
    // has made sure the bytes are there.
    static DecodedInstruction readInstruction(const uint8_t*& position);
    // pc: the instruction's opcode byte; codeOffset: its offset in the body.
    static void formatOpcode(TextWriter& writer, const uint8_t* pc, const uint8_t* codeEnd, uint8_t opcode,
                             int32_t codeOffset, PoolObject* pool);
    static void writeMultinameAt(TextWriter& writer, uint32_t index, PoolObject* pool);

    // A branch offset: three bytes, little-endian, signed.
    static int32_t readS24(const uint8_t* position)
    {
        const uint32_t bits = uint32_t(position[0]) | uint32_t(position[1]) << 8 | uint32_t(position[2]) << 16;
        return int32_t(bits << 8) >> 8;
    }
};

} // namespace razuvez
