#include "tools/abc/CodeBuilder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace abcasm {

namespace {

using namespace razuvez;

bool endsFlow(Opcode opcode)
{
    return opcode == OP_jump || opcode == OP_throw || opcode == OP_returnvoid || opcode == OP_returnvalue ||
           opcode == OP_lookupswitch;
}

bool isRegisterOperand(Opcode opcode)
{
    switch (opcode) {
    case OP_getlocal:
    case OP_setlocal:
    case OP_kill:
    case OP_inclocal:
    case OP_declocal:
    case OP_inclocal_i:
    case OP_declocal_i:
        return true;
    default:
        return false;
    }
}

// What an instruction pops beyond its fixed stack effect: its arguments.
int32_t argumentPops(Opcode opcode, const std::vector<uint32_t>& operands)
{
    switch (opcode) {
    case OP_call:
    case OP_construct:
    case OP_constructsuper:
    case OP_newarray:
    case OP_applytype:
        return int32_t(operands[0]);
    case OP_newobject:
        return 2 * int32_t(operands[0]);
    case OP_callmethod:
    case OP_callstatic:
    case OP_callsuper:
    case OP_callproperty:
    case OP_constructprop:
    case OP_callproplex:
    case OP_callsupervoid:
    case OP_callpropvoid:
        return int32_t(operands[1]);
    default:
        return 0;
    }
}

} // namespace

Label CodeBuilder::newLabel()
{
    m_labels.emplace_back();
    return Label{uint32_t(m_labels.size() - 1)};
}

CodeBuilder& CodeBuilder::bind(Label label)
{
    if (m_labels.at(label.id))
        throw std::logic_error("label placed twice");
    m_labels[label.id] = position();
    const auto known = m_depthAtLabel.find(label.id);
    if (!m_reachable)
        m_depth = known == m_depthAtLabel.end() ? 0 : known->second;
    else
        m_depthAtLabel.emplace(label.id, m_depth);
    m_reachable = true;
    return *this;
}

CodeBuilder& CodeBuilder::op(Opcode opcode, std::initializer_list<uint32_t> operands)
{
    const OpcodeInfo& info = opcodeInfo(opcode);
    if (!info.isLegal() || info.operandCount != operands.size() || isBranchOpcode(opcode) ||
        opcode == OP_lookupswitch || opcode == OP_pushbyte || opcode == OP_debug)
        throw std::invalid_argument(std::string("operands do not fit ") + info.name);
    emitOpcode(opcode);
    for (uint32_t operand : operands)
        emitU30(operand);
    afterInstruction(opcode, operands);
    return *this;
}

CodeBuilder& CodeBuilder::branch(Opcode opcode, Label target)
{
    if (!isBranchOpcode(opcode))
        throw std::invalid_argument(std::string("not a branch: ") + opcodeInfo(opcode).name);
    emitOpcode(opcode);
    m_depth += opcodeInfo(opcode).stackEffect;
    noteDepthAt(target.id);
    emitS24Fixup(target, int64_t(position()) + 3);
    m_reachable = opcode != OP_jump;
    return *this;
}

CodeBuilder& CodeBuilder::lookupswitch(Label defaultTarget, const std::vector<Label>& cases)
{
    if (cases.empty())
        throw std::invalid_argument("lookupswitch needs at least one case");
    const int64_t base = position();
    emitOpcode(OP_lookupswitch);
    m_depth -= 1;
    noteDepthAt(defaultTarget.id);
    emitS24Fixup(defaultTarget, base);
    emitU30(uint32_t(cases.size() - 1));
    for (Label target : cases) {
        noteDepthAt(target.id);
        emitS24Fixup(target, base);
    }
    m_reachable = false;
    return *this;
}

CodeBuilder& CodeBuilder::pushbyte(int8_t value)
{
    emitOpcode(OP_pushbyte);
    m_code.push_back(uint8_t(value));
    afterInstruction(OP_pushbyte, {});
    return *this;
}

CodeBuilder& CodeBuilder::pushshort(int16_t value) { return op(OP_pushshort, {uint32_t(int32_t(value))}); }

CodeBuilder& CodeBuilder::debug(uint8_t kind, uint32_t index, uint8_t reg, uint32_t extra)
{
    emitOpcode(OP_debug);
    m_code.push_back(kind);
    emitU30(index);
    m_code.push_back(reg);
    emitU30(extra);
    return *this;
}

CodeBuilder& CodeBuilder::raw(const std::vector<uint8_t>& bytes)
{
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    return *this;
}

CodeBuilder& CodeBuilder::handler(Label from, Label to, Label target, uint32_t type, uint32_t name)
{
    m_handlers.push_back({from.id, to.id, target.id, type, name});
    // A handler starts with the thrown value alone on the stack.
    m_depthAtLabel[target.id] = 1;
    m_maxDepth = std::max(m_maxDepth, 1);
    return *this;
}

MethodBody CodeBuilder::finish(uint32_t method, const BodyLimits& limits) const
{
    MethodBody body;
    body.method = method;
    body.code = m_code;
    for (const Fixup& fixup : m_fixups) {
        const int64_t offset = offsetOf(fixup.label) - fixup.base;
        for (int i = 0; i < 3; ++i)
            body.code[fixup.at + i] = uint8_t(uint64_t(offset) >> (8 * i));
    }
    for (const PendingHandler& h : m_handlers)
        body.exceptions.push_back({uint32_t(offsetOf(h.from)), uint32_t(offsetOf(h.to)), uint32_t(offsetOf(h.target)),
                                   h.type, h.name});
    body.maxStack = limits.maxStack.value_or(uint32_t(m_maxDepth));
    body.localCount = limits.localCount.value_or(std::max(m_locals, limits.argumentLocals));
    body.initScopeDepth = limits.initScopeDepth;
    body.maxScopeDepth = limits.maxScopeDepth.value_or(limits.initScopeDepth + uint32_t(m_maxScope));
    return body;
}

void CodeBuilder::emitOpcode(Opcode opcode) { m_code.push_back(uint8_t(opcode)); }

void CodeBuilder::emitU30(uint32_t value)
{
    const std::vector<uint8_t> bytes = ByteWriter::encodeVarU32(value);
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
}

void CodeBuilder::emitS24Fixup(Label target, int64_t base)
{
    if (target.id >= m_labels.size())
        throw std::invalid_argument("unknown label");
    m_fixups.push_back({m_code.size(), base, target.id});
    m_code.insert(m_code.end(), 3, 0);
}

void CodeBuilder::afterInstruction(Opcode opcode, std::initializer_list<uint32_t> operands)
{
    const std::vector<uint32_t> values(operands);
    m_depth = std::max(0, m_depth + opcodeInfo(opcode).stackEffect - argumentPops(opcode, values));
    m_maxDepth = std::max(m_maxDepth, m_depth);
    if (opcode == OP_pushscope || opcode == OP_pushwith)
        m_maxScope = std::max(m_maxScope, ++m_scope);
    else if (opcode == OP_popscope)
        m_scope = std::max(0, m_scope - 1);
    if (isRegisterOperand(opcode))
        useRegister(values[0]);
    else if (opcode == OP_hasnext2) {
        useRegister(values[0]);
        useRegister(values[1]);
    } else if (opcode >= OP_getlocal0 && opcode <= OP_getlocal3)
        useRegister(uint32_t(opcode - OP_getlocal0));
    else if (opcode >= OP_setlocal0 && opcode <= OP_setlocal3)
        useRegister(uint32_t(opcode - OP_setlocal0));
    if (endsFlow(opcode))
        m_reachable = false;
}

void CodeBuilder::useRegister(uint32_t reg) { m_locals = std::max(m_locals, reg + 1); }

void CodeBuilder::noteDepthAt(uint32_t label)
{
    m_depthAtLabel.emplace(label, m_depth);
    m_maxDepth = std::max(m_maxDepth, m_depth);
}

int64_t CodeBuilder::offsetOf(uint32_t label) const
{
    if (!m_labels.at(label))
        throw std::logic_error("label used but never placed");
    return *m_labels[label];
}

}
