#pragma once

// The tests' program assembler: writes shader programs instruction by
// instruction and hands back their bytes, header first. The tests, the
// fuzzer's seeds and the benchmark take their programs from it.

#include <bit>
#include <cstdint>
#include <vector>

#include "player/render/raster/shader/ShaderProgram.h"

namespace shaderasm {

using coreplayer::ShaderInstruction;
using coreplayer::ShaderProgram;

// Words of an input slot record that registers overlay.
enum SlotWord : uint32_t { kSlotX = 0, kSlotY = 4, kSlotRowX = 8, kSlotRowY = 12 };

class Assembler {
public:
    // programRegisters: N + 1.
    explicit Assembler(uint32_t programRegisters)
        : m_programRegisters(programRegisters)
    {
        m_instructions.push_back({});
    }

    uint32_t programRegisters() const { return m_programRegisters; }
    // The register that holds words word .. word + 3 of slot's record: the
    // records are 120 bytes long, so only even slots start on a register.
    uint32_t slotRegister(uint32_t slot, uint32_t word) const
    {
        return m_programRegisters + (slot * 120 + word * 4) / 16;
    }
    // 0: 1/255, 1: 256, 2: 255, 3: 1, 4: -1, 5: 0.5, 6: 3, 7: 2^23.
    uint32_t constant(uint32_t index) const { return m_programRegisters + ShaderProgram::kSlotRegisters + index; }
    uint32_t registerCount() const { return constant(ShaderProgram::kConstantRegisters); }

    Assembler& op(uint8_t opcode, uint32_t dst, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
    {
        m_instructions.push_back({{opcode, dst, a, b, c}});
        return *this;
    }
    Assembler& word(uint32_t word0, uint32_t dst, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
    {
        m_instructions.push_back({{word0, dst, a, b, c}});
        return *this;
    }
    Assembler& loadConstant(uint32_t dst, float value)
    {
        return op(coreplayer::kShaderLoadConstant, dst, 0, 0, std::bit_cast<uint32_t>(value));
    }
    Assembler& loadInteger(uint32_t dst, int32_t value)
    {
        return op(coreplayer::kShaderLoadConstant, dst, 0, 0, uint32_t(value));
    }
    Assembler& sample(uint32_t dst, uint8_t slot, uint32_t x, uint32_t y, uint8_t mask = 15, bool bilinear = false)
    {
        return word(coreplayer::kShaderSample | uint32_t(bilinear) << 8 | uint32_t(mask) << 16 | uint32_t(slot) << 24,
                    dst, x, y);
    }
    Assembler& inputX(uint32_t dst, uint8_t slot) { return word(coreplayer::kShaderInputX | uint32_t(slot) << 24, dst); }
    Assembler& inputY(uint32_t dst, uint8_t slot) { return word(coreplayer::kShaderInputY | uint32_t(slot) << 24, dst); }
    Assembler& store(uint32_t dst, uint8_t mask = 15)
    {
        return word(coreplayer::kShaderStoreOutput | uint32_t(mask) << 16, dst);
    }
    Assembler& beginIf(uint32_t condition, uint32_t capacity = 4)
    {
        return op(coreplayer::kShaderIf, condition, capacity);
    }
    Assembler& elseBranch() { return op(coreplayer::kShaderElse, 0); }
    Assembler& endIf() { return op(coreplayer::kShaderEndif, 0); }
    Assembler& advance() { return op(coreplayer::kShaderAdvance, 0); }

    uint32_t count() const { return uint32_t(m_instructions.size()); }

    std::vector<uint8_t> bytes(uint8_t headerFlag = 0) const
    {
        std::vector<ShaderInstruction> all = m_instructions;
        all[0] = {{uint32_t(coreplayer::kShaderHeader) | uint32_t(headerFlag) << 8, count(), 0, m_programRegisters - 1, 0}};
        std::vector<uint8_t> out;
        for (const ShaderInstruction& instruction : all) {
            for (uint32_t w : instruction.word) {
                for (int shift = 0; shift < 32; shift += 8)
                    out.push_back(uint8_t(w >> shift));
            }
        }
        return out;
    }

private:
    uint32_t m_programRegisters;
    std::vector<ShaderInstruction> m_instructions;
};

// Overwrites word w of instruction i in assembled bytes.
inline void patchWord(std::vector<uint8_t>& bytes, size_t instruction, size_t w, uint32_t value)
{
    for (size_t k = 0; k < 4; ++k)
        bytes[instruction * ShaderInstruction::kBytes + w * 4 + k] = uint8_t(value >> (8 * k));
}

} // namespace shaderasm
