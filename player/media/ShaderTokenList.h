#pragma once

// The output of the GPU program compile front: 32-bit tokens in the
// Direct3D 9 shader bytecode layout (instruction tokens with their length in
// bits 24 to 27, parameter tokens with bit 31 set), kept in non-collected
// memory that grows in steps of 32 tokens.

#include <cstdint>

namespace coreplayer {

// One translated AGAL instruction as the program holds it.
struct AgalInstruction {
    uint32_t opcode;
    uint32_t destination;
    // Each source's top byte holds its indirect flag.
    uint64_t source[2];
};
static_assert(sizeof(AgalInstruction) == 24);

enum ShaderProgramKind : int32_t {
    kVertexProgram = 0,
    kFragmentProgram = 1,
};

class ShaderTokenList {
public:
    // A record without buffer; create() gives the compile front's list.
    ShaderTokenList() = default;
    ~ShaderTokenList();
    ShaderTokenList(const ShaderTokenList&) = delete;
    ShaderTokenList& operator=(const ShaderTokenList&) = delete;

    // A new list with room for 16 tokens; its owner deletes it.
    static ShaderTokenList* create();

    // Makes room for n more tokens. A list of 2^30 tokens or more stops the
    // process as a too-large allocation.
    void reserve(uint64_t n);
    void append(uint32_t token);

    // For an instruction of a vertex program with an indirect source, adds
    // the address register a0.x as one more parameter of the instruction
    // whose token is at tokenIndex; answers 1 when it wrote, else 0.
    static int32_t appendRelativeAddress(int32_t programKind, const AgalInstruction& instruction,
                                         ShaderTokenList& list, uint64_t tokenIndex);
    // Appends the `def` instruction of a constant register with four values.
    static void appendConstantDefinition(ShaderTokenList& list, const uint32_t* registerNumber, float x, float y,
                                         float z, float w);

    const uint32_t* tokens() const { return m_tokens; }
    uint64_t count() const { return m_count; }
    uint64_t capacity() const { return m_capacity; }

private:
    uint32_t* m_tokens = nullptr;
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
};

} // namespace coreplayer
