#pragma once

// Assembles one method body: an emit call per instruction, with its operands
// in the encodings the VM's decoder reads (vm/core/Opcodes.h is the one table
// of both), labels fixed up forwards and backwards, exception entries between
// labels, and the body's limits worked out from the code unless given.
//
// The limits follow every path through the code: a target takes the depths
// of the first path that reaches it, a handler starts with one value and no
// scopes, and the run-time parts of names are not counted, so the stack
// limit may be larger than needed, never smaller. raw() bytes are not looked
// at. Malformed code comes from raw() and from operand
// values the encoding allows but the verifier refuses.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "tools/abc/AbcBlock.h"
#include "tools/abc/ByteWriter.h"
#include "vm/core/Opcodes.h"

namespace abcasm {

using razuvez::Opcode;

struct Label {
    uint32_t id = 0;
};

struct BodyLimits {
    std::optional<uint32_t> maxStack;
    std::optional<uint32_t> localCount;
    std::optional<uint32_t> maxScopeDepth;
    uint32_t initScopeDepth = 0;
    // The receiver, the parameters and a rest or arguments array: the
    // locals a computed count never goes below.
    uint32_t argumentLocals = 1;
};

class CodeBuilder {
public:
    Label newLabel();
    // Places the label at the next instruction.
    CodeBuilder& bind(Label label);

    // Any instruction whose operands are all variable-length integers; the
    // count must be the opcode's (std::invalid_argument otherwise).
    CodeBuilder& op(Opcode opcode, std::initializer_list<uint32_t> operands = {});
    // A branch (ifnlt .. ifstrictne, jump): the offset runs from the end of
    // the instruction.
    CodeBuilder& branch(Opcode opcode, Label target);
    // The offsets run from the opcode byte; cases.size() - 1 is the case count.
    CodeBuilder& lookupswitch(Label defaultTarget, const std::vector<Label>& cases);
    CodeBuilder& pushbyte(int8_t value);
    // The 32-bit pattern of the value, which the VM reads as 16 bits signed.
    CodeBuilder& pushshort(int16_t value);
    CodeBuilder& debug(uint8_t kind, uint32_t index, uint8_t reg, uint32_t extra);
    CodeBuilder& raw(const std::vector<uint8_t>& bytes);

    // from .. to (exclusive) is the protected range; type and name are
    // multiname indices (0: any type, no variable).
    CodeBuilder& handler(Label from, Label to, Label target, uint32_t type = 0, uint32_t name = 0);

    uint32_t position() const { return uint32_t(m_code.size()); }

    // std::logic_error for a label used but never placed.
    MethodBody finish(uint32_t method, const BodyLimits& limits = {}) const;

private:
    struct Fixup {
        size_t at;
        // Offsets count from here.
        int64_t base;
        uint32_t label;
    };
    struct PendingHandler {
        uint32_t from, to, target, type, name;
    };
    // What the limits are worked out from: one record per instruction.
    struct Step {
        uint32_t position;
        int32_t stackEffect;
        int32_t scopeEffect;
        bool fallsThrough;
        std::vector<uint32_t> targets;
    };

    void emitOpcode(Opcode opcode);
    void emitU30(uint32_t value);
    void emitS24Fixup(Label target, int64_t base);
    void useRegister(uint32_t reg);
    int64_t offsetOf(uint32_t label) const;
    // The deepest operand and scope stacks over every path from the start
    // and from each handler.
    std::pair<uint32_t, uint32_t> deepestStacks() const;

    std::vector<uint8_t> m_code;
    std::vector<std::optional<uint32_t>> m_labels;
    std::vector<Fixup> m_fixups;
    std::vector<PendingHandler> m_handlers;
    std::vector<Step> m_steps;
    uint32_t m_locals = 0;
};

}
