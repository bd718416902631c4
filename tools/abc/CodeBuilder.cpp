/*
 * Appends the bytes of each instruction to one code buffer and records a Step beside it: where it
 * starts, how it changes the stacks and where control goes next. Offsets to labels are written as
 * three zero bytes with a fixup, so a label may be bound before or after its use. finish() patches
 * a copy of the code, resolves the handlers and derives the limits from the steps, so each label
 * in use must be bound by then.
 */
#include "tools/abc/CodeBuilder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace abcasm {

namespace {

using namespace razuvez;

// op() records the inverse as fallsThrough, so that deepestStacks() does not carry depths past a
// return or a throw.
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
    // The count is operand 0, or operand 1 where a name or method index comes first. An object
    // literal pops a name and a value per entry, so 3 entries pop 6.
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

int32_t scopeEffectOf(Opcode opcode)
{
    if (opcode == OP_pushscope || opcode == OP_pushwith)
        return 1;
    return opcode == OP_popscope ? -1 : 0;
}

} // namespace

Label CodeBuilder::newLabel()
{
    // The id is the index into m_labels; the entry stays empty until bind() fills in a position.
    m_labels.emplace_back();
    return Label{uint32_t(m_labels.size() - 1)};
}

CodeBuilder& CodeBuilder::bind(Label label)
{
    if (m_labels.at(label.id))
        throw std::logic_error("label placed twice");
    m_labels[label.id] = position();
    return *this;
}

CodeBuilder& CodeBuilder::op(Opcode opcode, std::initializer_list<uint32_t> operands)
{
    const OpcodeInfo& info = opcodeInfo(opcode);
    // Pushbyte and debug hold single raw bytes that emitU30 would misencode, and branches and
    // switches need labels, so each of these has its own emitter.
    if (!info.isLegal() || info.operandCount != operands.size() || isBranchOpcode(opcode) ||
        opcode == OP_lookupswitch || opcode == OP_pushbyte || opcode == OP_debug)
        throw std::invalid_argument(std::string("operands do not fit ") + info.name);
    // Taken before the opcode is emitted, because deepestStacks() finds a jump target by comparing
    // label positions with step positions.
    const uint32_t at = position();
    emitOpcode(opcode);
    for (uint32_t operand : operands)
        emitU30(operand);
    const std::vector<uint32_t> values(operands);
    if (isRegisterOperand(opcode))
        useRegister(values[0]);
    else if (opcode == OP_hasnext2) {
        useRegister(values[0]);
        useRegister(values[1]);
    } else if (opcode >= OP_getlocal0 && opcode <= OP_getlocal3)
        useRegister(uint32_t(opcode - OP_getlocal0));
    else if (opcode >= OP_setlocal0 && opcode <= OP_setlocal3)
        useRegister(uint32_t(opcode - OP_setlocal0));
    m_steps.push_back({at, info.stackEffect - argumentPops(opcode, values), scopeEffectOf(opcode), !endsFlow(opcode), {}});
    return *this;
}

CodeBuilder& CodeBuilder::branch(Opcode opcode, Label target)
{
    if (!isBranchOpcode(opcode))
        throw std::invalid_argument(std::string("not a branch: ") + opcodeInfo(opcode).name);
    const uint32_t at = position();
    emitOpcode(opcode);
    // The base is the end of the three offset bytes: a jump at 10 has base 14, so a label at 20
    // gives offset 6.
    emitS24Fixup(target, int64_t(position()) + 3);
    m_steps.push_back({at, opcodeInfo(opcode).stackEffect, 0, opcode != OP_jump, {target.id}});
    return *this;
}

CodeBuilder& CodeBuilder::lookupswitch(Label defaultTarget, const std::vector<Label>& cases)
{
    // With no cases the size() - 1 below would wrap around to a huge count.
    if (cases.empty())
        throw std::invalid_argument("lookupswitch needs at least one case");
    const uint32_t at = position();
    emitOpcode(OP_lookupswitch);
    emitS24Fixup(defaultTarget, at);
    emitU30(uint32_t(cases.size() - 1));
    std::vector<uint32_t> targets = {defaultTarget.id};
    for (Label target : cases) {
        emitS24Fixup(target, at);
        targets.push_back(target.id);
    }
    // The switch pops its index and never falls through; the default counts as a target like the
    // cases.
    m_steps.push_back({at, -1, 0, false, targets});
    return *this;
}

CodeBuilder& CodeBuilder::pushbyte(int8_t value)
{
    const uint32_t at = position();
    emitOpcode(OP_pushbyte);
    m_code.push_back(uint8_t(value));
    m_steps.push_back({at, 1, 0, true, {}});
    return *this;
}

// The sign is extended, so -1 is passed as 0xFFFFFFFF and takes five bytes.
CodeBuilder& CodeBuilder::pushshort(int16_t value) { return op(OP_pushshort, {uint32_t(int32_t(value))}); }

CodeBuilder& CodeBuilder::debug(uint8_t kind, uint32_t index, uint8_t reg, uint32_t extra)
{
    const uint32_t at = position();
    emitOpcode(OP_debug);
    m_code.push_back(kind);
    emitU30(index);
    m_code.push_back(reg);
    emitU30(extra);
    m_steps.push_back({at, 0, 0, true, {}});
    return *this;
}

CodeBuilder& CodeBuilder::raw(const std::vector<uint8_t>& bytes)
{
    // No step or register is recorded, so limits that depend on these bytes have to come from
    // BodyLimits.
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    return *this;
}

CodeBuilder& CodeBuilder::handler(Label from, Label to, Label target, uint32_t type, uint32_t name)
{
    m_handlers.push_back({from.id, to.id, target.id, type, name});
    return *this;
}

MethodBody CodeBuilder::finish(uint32_t method, const BodyLimits& limits) const
{
    MethodBody body;
    body.method = method;
    body.code = m_code;
    for (const Fixup& fixup : m_fixups) {
        // Backward offsets are negative; the low three bytes of the two's complement form are
        // stored, so -6 becomes FA FF FF.
        const int64_t offset = offsetOf(fixup.label) - fixup.base;
        for (int i = 0; i < 3; ++i)
            body.code[fixup.at + i] = uint8_t(uint64_t(offset) >> (8 * i));
    }
    for (const PendingHandler& h : m_handlers)
        body.exceptions.push_back({uint32_t(offsetOf(h.from)), uint32_t(offsetOf(h.to)), uint32_t(offsetOf(h.target)),
                                   h.type, h.name});
    const auto [maxStack, maxScope] = deepestStacks();
    // A given limit replaces the computed one even when it is smaller.
    body.maxStack = limits.maxStack.value_or(maxStack);
    body.localCount = limits.localCount.value_or(std::max(m_locals, limits.argumentLocals));
    body.initScopeDepth = limits.initScopeDepth;
    // Computed scope depths start at 0, so the initial depth is added: 3 on entry and 2 pushed
    // give 5.
    body.maxScopeDepth = limits.maxScopeDepth.value_or(limits.initScopeDepth + maxScope);
    return body;
}

std::pair<uint32_t, uint32_t> CodeBuilder::deepestStacks() const
{
    std::map<uint32_t, size_t> stepAt;
    for (size_t i = 0; i < m_steps.size(); ++i)
        stepAt[m_steps[i].position] = i;
    std::map<size_t, std::pair<int32_t, int32_t>> entry;
    std::vector<size_t> work;
    auto reach = [&](uint32_t position, int32_t stack, int32_t scope) {
        const auto found = stepAt.find(position);
        // A step is queued only when emplace sees it for the first time, so loops in the code end.
        // A position without a step is ignored.
        if (found != stepAt.end() && entry.emplace(found->second, std::make_pair(stack, scope)).second)
            work.push_back(found->second);
    };
    int32_t deepest = 0;
    int32_t deepestScope = 0;
    reach(0, 0, 0);
    for (const PendingHandler& h : m_handlers) {
        reach(uint32_t(offsetOf(h.target)), 1, 0);
        deepest = std::max(deepest, 1);
    }
    while (!work.empty()) {
        const size_t i = work.back();
        work.pop_back();
        const Step& step = m_steps[i];
        // Clamped so that code which pops too much does not carry a negative depth onwards.
        const int32_t stack = std::max(0, entry[i].first + step.stackEffect);
        const int32_t scope = std::max(0, entry[i].second + step.scopeEffect);
        deepest = std::max({deepest, stack, entry[i].first});
        deepestScope = std::max(deepestScope, scope);
        for (uint32_t label : step.targets)
            reach(uint32_t(offsetOf(label)), stack, scope);
        // Steps are kept in the order of emission, so the next record is the instruction that
        // control falls into.
        if (step.fallsThrough && i + 1 < m_steps.size())
            reach(m_steps[i + 1].position, stack, scope);
    }
    return {uint32_t(deepest), uint32_t(deepestScope)};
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

// Registers count from 0, so using register 4 needs 5 locals.
void CodeBuilder::useRegister(uint32_t reg) { m_locals = std::max(m_locals, reg + 1); }

int64_t CodeBuilder::offsetOf(uint32_t label) const
{
    // Handler labels are first checked here; at() throws std::out_of_range for an id this builder
    // never gave out.
    if (!m_labels.at(label))
        throw std::logic_error("label used but never placed");
    return *m_labels[label];
}

}
