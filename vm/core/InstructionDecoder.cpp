/*
 * Decodes single bytecode instructions and prints them as readable text. readInstruction moves the
 * caller's position forward while it fills a DecodedInstruction; formatOpcode runs it on a copy of
 * pc and picks a writer by the kind of opcode. Indices are compared with the pool's counts before
 * an entry is fetched. A lookupswitch has a table of varying length, so a writer of its own walks
 * it.
 */
#include "vm/core/InstructionDecoder.h"

#include "vm/abc/AbcData.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/Opcodes.h"
#include "vm/core/TextWriter.h"

namespace razuvez {

namespace {

constexpr int32_t kS24Size = 3;

// Property calls are missing here on purpose: they print an argument count after the name and are
// recognized by isPropertyCall.
bool hasMultinameOperand(uint8_t opcode)
{
    switch (opcode) {
    case OP_getsuper:
    case OP_setsuper:
    case OP_findpropstrict:
    case OP_findproperty:
    case OP_finddef:
    case OP_setproperty:
    case OP_getproperty:
    case OP_initproperty:
    case OP_deleteproperty:
    case OP_coerce:
    case OP_astype:
    case OP_istype:
        return true;
    default:
        return false;
    }
}

bool isPropertyCall(uint8_t opcode)
{
    return opcode == OP_callsuper || opcode == OP_callproperty || opcode == OP_callproplex ||
           opcode == OP_callsupervoid || opcode == OP_callpropvoid;
}

// Entry 0 of these constant pools is not accepted: with a count of 5 the indices 1 to 4 pass, and
// with a count of 1 none does.
bool validIndex(uint32_t index, int32_t count) { return index >= 1 && index < uint32_t(count); }

void writeLookupswitch(TextWriter& writer, const uint8_t* pc, const uint8_t* codeEnd, int32_t codeOffset)
{
    const uint8_t* p = pc + 1;
    // Switch offsets count from the switch instruction itself, so at code offset 100 an encoded
    // -20 prints 80.
    writer.writeString(" default:").writeInt(codeOffset + InstructionDecoder::readS24(p));
    p += kS24Size;
    const uint32_t caseCount = InstructionDecoder::readU32(p);
    writer.writeString(" maxcase:").writeUint(caseCount);
    // The encoded number is the highest case, so one more offset than that follows: 2 prints three
    // targets. The 64-bit counter lets the loop end even for 0xFFFFFFFF, which no 32-bit counter
    // can exceed.
    for (uint64_t i = 0; i <= caseCount; ++i) {
        // A count larger than the table stops here once fewer than three bytes remain before
        // codeEnd.
        if (codeEnd - p < kS24Size) {
            writer.writeString(" invalid");
            return;
        }
        writer.writeChar(' ').writeInt(codeOffset + InstructionDecoder::readS24(p));
        p += kS24Size;
    }
}

void writeStringOperand(TextWriter& writer, uint32_t index, PoolObject* pool)
{
    if (!validIndex(index, pool->stringCount())) {
        writer.writeString(" invalid string index=").writeUint(index);
        return;
    }
    writer.writeString(" \"").writeStringOrNull(pool->getString(int32_t(index))).writeChar('"');
}

void writeConstantOperand(TextWriter& writer, uint8_t opcode, uint32_t index, PoolObject* pool)
{
    const int32_t i = int32_t(index);
    switch (opcode) {
    case OP_pushint:
        if (validIndex(index, pool->intCount())) {
            writer.writeChar(' ').writeInt(pool->intAt(i));
            return;
        }
        break;
    case OP_pushuint:
        if (validIndex(index, pool->uintCount())) {
            writer.writeChar(' ').writeUint(pool->uintAt(i));
            return;
        }
        break;
    case OP_pushdouble:
        if (validIndex(index, pool->doubleCount())) {
            writer.writeChar(' ').writeValue(pool->doubleAtomAt(i));
            return;
        }
        writer.writeString(" invalid_index=").writeUint(index);
        return;
    // Of the four opcodes formatOpcode sends here, only pushnamespace is left for this case.
    default:
        if (validIndex(index, pool->namespaceCount())) {
            writer.writeChar(' ').writeStringOrNull(pool->namespaceAt(i)->uri());
            return;
        }
        break;
    }
    writer.writeString(" invalid index=").writeUint(index);
}

void writeMethodOperand(TextWriter& writer, const DecodedInstruction& insn, PoolObject* pool)
{
    // Method ids start at 0, unlike the constant indices. A bad id is still printed, but no method
    // is fetched for it.
    const bool valid = insn.operand < uint32_t(pool->methodCount());
    if (!valid)
        writer.writeString(" invalid");
    writer.writeString(" method_id=").writeUint(insn.operand);
    if (insn.opcode == OP_callstatic)
        writer.writeString(" argc=").writeUint(insn.secondOperand);
    if (!valid)
        return;
    MethodInfo* method = pool->methodAt(int32_t(insn.operand));
    writer.writeChar(' ').writeStringOrNull(method ? method->qualifiedName(true) : nullptr);
}

void writePlainOperands(TextWriter& writer, const DecodedInstruction& insn)
{
    // Any operand count other than 1 or 2 adds nothing to the opcode's name.
    const uint8_t count = opcodeInfo(insn.opcode).operandCount;
    if (count == 1) {
        writer.writeChar(' ').writeUint(insn.operand);
    } else if (count == 2) {
        writer.writeChar(' ').writeUint(insn.operand).writeChar(' ').writeUint(insn.secondOperand);
    }
}

} // namespace

uint32_t InstructionDecoder::readU32(const uint8_t*& position) { return readAbcU32(position); }

// Leaves position behind the operands it has read. The case offsets of a lookupswitch are not
// among them, so a caller that steps through code must skip those itself.
DecodedInstruction InstructionDecoder::readInstruction(const uint8_t*& position)
{
    DecodedInstruction insn;
    insn.opcode = *position++;
    // An illegal opcode is taken to have no operands, so only its own byte is consumed.
    int32_t n = opcodeInfo(insn.opcode).isLegal() ? opcodeInfo(insn.opcode).operandCount : 0;
    // An instruction without operands may be the last byte of its buffer.
    if (n > 0)
        insn.rawByte = *position;
    // Both opcodes start with a plain byte, already kept in rawByte, so it is stepped over here
    // and one operand fewer remains.
    if (insn.opcode == OP_debug || insn.opcode == OP_pushbyte) {
        ++position;
        --n;
    }
    if (n > 0) {
        // These opcodes carry a signed three-byte offset instead of a variable-length number. The
        // test relies on their numbers forming one unbroken range.
        if (insn.opcode >= OP_ifnlt && insn.opcode <= OP_lookupswitch) {
            insn.offset = readS24(position);
            position += kS24Size;
        } else {
            insn.operand = readU32(position);
        }
    }
    // The byte in the middle of debug's operands is stored in offset. Returning here keeps the
    // general read below from consuming bytes of the following instruction.
    if (insn.opcode == OP_debug) {
        insn.offset = *position++;
        insn.secondOperand = readU32(position);
        return insn;
    }
    if (n >= 2)
        insn.secondOperand = readU32(position);
    return insn;
}

void InstructionDecoder::formatOpcode(TextWriter& writer, const uint8_t* pc, const uint8_t* codeEnd, uint8_t opcode,
                                      int32_t codeOffset, PoolObject* pool)
{
    writer.writeString(opcodeInfo(opcode).name);
    if (opcode == OP_lookupswitch) {
        writeLookupswitch(writer, pc, codeEnd, codeOffset);
        return;
    }
    // Reading through a copy leaves pc at the start, so next - pc is the instruction's length.
    const uint8_t* next = pc;
    const DecodedInstruction insn = readInstruction(next);
    if (hasMultinameOperand(opcode)) {
        writer.writeChar(' ');
        writeMultinameAt(writer, insn.operand, pool);
    } else if (isBranchOpcode(opcode)) {
        // Unlike switch offsets, branch offsets count from the end of the instruction: four bytes
        // at code offset 10 with an offset of 6 print 20.
        writer.writeChar(' ').writeInt(codeOffset + int32_t(next - pc) + insn.offset);
    } else if (opcode == OP_pushbyte) {
        // The byte is read as signed, so 0xFB prints as -5.
        writer.writeChar(' ').writeInt(int8_t(insn.rawByte));
    } else if (opcode == OP_pushstring || opcode == OP_debugfile) {
        writeStringOperand(writer, insn.operand, pool);
    } else if (opcode == OP_pushint || opcode == OP_pushuint || opcode == OP_pushdouble ||
               opcode == OP_pushnamespace) {
        writeConstantOperand(writer, opcode, insn.operand, pool);
    } else if (opcode == OP_newfunction || opcode == OP_callstatic) {
        writeMethodOperand(writer, insn, pool);
    } else if (isPropertyCall(opcode)) {
        writer.writeChar(' ');
        writeMultinameAt(writer, insn.operand, pool);
        writer.writeChar(' ').writeUint(insn.secondOperand);
    } else if (opcode == OP_newclass) {
        // An index out of range or an empty class entry leaves just the opcode's name.
        if (insn.operand < uint32_t(pool->classCount()) && pool->classAt(int32_t(insn.operand)))
            writer.writeChar(' ').writeTraitsName(pool->classAt(int32_t(insn.operand)));
    } else if (opcode != OP_debug) {
        // What remains is printed as bare numbers, except for debug, which shows its name alone.
        writePlainOperands(writer, insn);
    }
}

void InstructionDecoder::writeMultinameAt(TextWriter& writer, uint32_t index, PoolObject* pool)
{
    if (index == 0 || index >= uint32_t(pool->multinameCount())) {
        writer.writeString("invalid multiname index ").writeUint(index);
        return;
    }
    Multiname name;
    pool->parseMultiname(int32_t(index), name);
    name.print(writer, Multiname::kPrintFull);
}

} // namespace razuvez
