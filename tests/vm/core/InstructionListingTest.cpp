/*
 * The tests assemble bytecode with CodeBuilder and read it back through InstructionDecoder, as
 * decoded fields and as text lines. readU32 and readInstruction move the pointer they are given
 * past what they read, so pointer distance gives the length and calls can be chained over a
 * buffer. lookupswitch is the exception: its case table stays unread, and the caller must skip it
 * or stop there. The text tests also need a loaded pool, from which operand names and constants
 * are looked up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/abc/CodeBuilder.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/Opcodes.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {
namespace {

using abcasm::CodeBuilder;

TEST(InstructionDecoderU32, ReadsSevenBitsABytePastTheFifthByte)
{
    // Each byte adds seven bits, lowest first: 80 01 is 0 + (1 << 7) = 128, and the 01 after four
    // 80 bytes is 1 << 28. The 0x55 after 0x7F and the 0x01 after five FF bytes must stay unread,
    // which the length shows.
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t value;
        size_t length;
    } cases[] = {
        {{0x00}, 0, 1},
        {{0x7F, 0x55}, 127, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFF, 5},
        // The fifth byte's bits beyond 32 are lost; it always ends the value.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0xFFFFFFFF, 5},
        {{0x80, 0x80, 0x80, 0x80, 0x01}, 0x10000000, 5},
    };
    for (const auto& c : cases) {
        const uint8_t* p = c.bytes.data();
        EXPECT_EQ(InstructionDecoder::readU32(p), c.value);
        EXPECT_EQ(size_t(p - c.bytes.data()), c.length);
    }
}

TEST(InstructionDecoderRead, DecodesEveryOperandForm)
{
    CodeBuilder code;
    abcasm::Label back = code.newLabel();
    abcasm::Label ahead = code.newLabel();
    code.bind(back)
        .op(OP_nop)
        .op(OP_getlocal, {300})
        .op(OP_callproperty, {7, 2})
        .branch(OP_iftrue, back)
        .pushbyte(-5)
        .pushshort(-2)
        .debug(1, 9, 3, 70000)
        .lookupswitch(ahead, {back, ahead})
        .bind(ahead)
        .op(OP_returnvoid);
    const std::vector<uint8_t> bytes = code.finish(0).code;
    const struct {
        uint8_t opcode;
        uint32_t operand;
        // Branch offsets count from the end of the instruction: iftrue ends at 11 and back is at
        // 0, giving -11. lookupswitch counts from its own opcode: it starts at 26 and ahead is at
        // 37, giving 11. For debug this field holds the third operand instead.
        int32_t offset;
        uint32_t second;
        // The first byte after the opcode, whatever the operand's form: 300 is written AC 02, so
        // 0xAC; -11 is written F5 FF FF, so 0xF5.
        uint8_t raw;
        // pushshort takes 6 bytes because -2 is written as the 32-bit value 0xFFFFFFFE, which
        // needs five bytes of seven bits each.
        size_t length;
    } expected[] = {
        // Without operands there is no raw byte: the next may lie past the buffer.
        {OP_nop, 0, 0, 0, 0, 1},
        {OP_getlocal, 300, 0, 0, 0xAC, 3},
        {OP_callproperty, 7, 0, 2, 7, 3},
        {OP_iftrue, 0, -11, 0, 0xF5, 4},
        {OP_pushbyte, 0, 0, 0, 0xFB, 2},
        {OP_pushshort, 0xFFFFFFFE, 0, 0, 0xFE, 6},
        {OP_debug, 9, 3, 70000, 1, 7},
        // The case table is left to the caller.
        {OP_lookupswitch, 0, 11, 1, 11, 5},
        {OP_returnvoid, 0, 0, 0, 0, 1},
    };
    const uint8_t* p = bytes.data();
    for (const auto& e : expected) {
        const uint8_t* start = p;
        const DecodedInstruction insn = InstructionDecoder::readInstruction(p);
        SCOPED_TRACE(opcodeInfo(e.opcode).name);
        EXPECT_EQ(insn.opcode, e.opcode);
        EXPECT_EQ(insn.operand, e.operand);
        EXPECT_EQ(insn.offset, e.offset);
        EXPECT_EQ(insn.secondOperand, e.second);
        EXPECT_EQ(insn.rawByte, e.raw);
        EXPECT_EQ(size_t(p - start), e.length);
        // The second operand is the highest case index, one less than the number of cases. Two
        // cases give 1, so 3 * (1 + 1) = 6 bytes of offsets are skipped; without this the next
        // round would read them as opcodes.
        if (e.opcode == OP_lookupswitch)
            p += 3 * (insn.secondOperand + 1);
    }
    EXPECT_EQ(p, bytes.data() + bytes.size());
}

// Every instruction the builder can write decodes to what was written.
TEST(InstructionDecoderRead, EveryLegalOpcodeReadsBackAsWritten)
{
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int value = 0; value < 256; ++value) {
        const auto opcode = Opcode(value);
        const OpcodeInfo& info = opcodeInfo(opcode);
        if (!info.isLegal())
            continue;
        SCOPED_TRACE(info.name);
        CodeBuilder code;
        abcasm::Label target = code.newLabel();
        // Opcodes with an operand layout of their own must be picked out before the operand count
        // is consulted; the general value 1000, for instance, would not fit pushbyte's single
        // byte.
        if (isBranchOpcode(opcode))
            code.branch(opcode, target);
        else if (opcode == OP_lookupswitch)
            code.lookupswitch(target, {target, target, target});
        else if (opcode == OP_pushbyte)
            code.pushbyte(-100);
        else if (opcode == OP_debug)
            code.debug(1, 200, 2, 300);
        else if (info.operandCount == 0)
            code.op(opcode);
        else if (info.operandCount == 1)
            code.op(opcode, {1000});
        else
            code.op(opcode, {1000, 20000000});
        // The label sits directly behind the instruction, so a branch, which counts from its own
        // end, must decode to offset 0.
        code.bind(target);
        const std::vector<uint8_t> bytes = code.finish(0).code;
        const uint8_t* p = bytes.data();
        const DecodedInstruction insn = InstructionDecoder::readInstruction(p);
        if (opcode == OP_lookupswitch)
            p += 3 * (insn.secondOperand + 1);
        EXPECT_EQ(p, bytes.data() + bytes.size());
        EXPECT_EQ(insn.opcode, opcode);
        if (isBranchOpcode(opcode)) {
            EXPECT_EQ(insn.offset, 0);
        } else if (opcode == OP_lookupswitch) {
            // Three cases were written, so the highest index is 2.
            EXPECT_EQ(insn.secondOperand, 2u);
        } else if (opcode == OP_pushbyte) {
            // The raw byte is unsigned: -100 is stored as 0x9C and needs the cast to become
            // negative again.
            EXPECT_EQ(int8_t(insn.rawByte), -100);
        } else if (opcode == OP_debug) {
            EXPECT_EQ(std::vector<uint32_t>({insn.rawByte, insn.operand, uint32_t(insn.offset), insn.secondOperand}),
                      std::vector<uint32_t>({1, 200, 2, 300}));
        } else if (info.operandCount >= 1) {
            EXPECT_EQ(insn.operand, 1000u);
        }
        // The second operand of lookupswitch is its highest case index, already checked above, and
        // not the general value.
        if (info.operandCount == 2 && opcode != OP_lookupswitch) {
            EXPECT_EQ(insn.secondOperand, 20000000u);
        }
    }
}

TEST(InstructionDecoderTable, NamesUnassignedBytesByTheirValue)
{
    int legal = 0;
    for (const OpcodeInfo& info : kOpcodeTable)
        legal += info.isLegal();
    // Pins the size of the instruction set: making an opcode legal or illegal in the table means
    // changing this number too.
    EXPECT_EQ(legal, 167);
    EXPECT_STREQ(opcodeInfo(0x3F).name, "0x3F");
    EXPECT_STREQ(opcodeInfo(0x00).name, "0x00");
    EXPECT_STREQ(opcodeInfo(OP_lix8).name, "lix8");
    // Having a name and being marked as able to throw does not make an opcode legal.
    EXPECT_FALSE(opcodeInfo(OP_lix8).isLegal());
    EXPECT_TRUE(opcodeInfo(OP_lix8).canThrow);
    EXPECT_EQ(opcodeInfo(OP_hasnext2).stackEffect, 1);
}

class InstructionListingTest : public TraitsFixture {
protected:
    // One line per instruction, as the trace and the debugger list them.
    std::vector<std::string> listing(const std::vector<uint8_t>& code)
    {
        std::vector<std::string> lines;
        const uint8_t* start = code.data();
        const uint8_t* end = start + code.size();
        // The loop has no step of its own; readInstruction at the bottom moves p to the next
        // opcode.
        for (const uint8_t* p = start; p < end;) {
            StringOutputBuffer buffer(gc);
            TextWriter writer(&buffer);
            InstructionDecoder::formatOpcode(writer, p, end, *p, int32_t(p - start), pool);
            // The text is copied because the buffer lasts for one round only.
            lines.emplace_back(buffer.text(), size_t(buffer.length()));
            // readInstruction would leave p at the case table, whose bytes would then be listed as
            // opcodes. A lookupswitch therefore has to be the last instruction of the code given
            // here.
            if (*p == OP_lookupswitch)
                break;
            InstructionDecoder::readInstruction(p);
        }
        return lines;
    }
};

TEST_F(InstructionListingTest, ListsOperandsInTheirOwnForms)
{
    const uint32_t greeting = abc.string("hi there");
    const uint32_t seven = abc.intConstant(-7);
    const uint32_t big = abc.uintConstant(4000000000u);
    const uint32_t half = abc.doubleConstant(0.5);
    const uint32_t uriNs = abc.ns(abcasm::NamespaceKind::Namespace, "urn:x");
    const uint32_t prop = abc.qname(abc.ns(abcasm::NamespaceKind::Package, "p"), "size");
    abcasm::MethodSpec spec;
    spec.name = "helper";
    const uint32_t helper = abc.addMethod(spec);
    const uint32_t klass = addClass("Thing", "Object", {});
    // Everything the code refers to is added to abc before this call, so that the pool used for
    // the listing contains it.
    loadBlock();

    CodeBuilder code;
    abcasm::Label top = code.newLabel();
    abcasm::Label out = code.newLabel();
    // The indices 999, 99 and 500 lie past the end of their tables, and multiname 0 is refused as
    // well. The listing must describe them in text and carry on with the next instruction.
    code.bind(top)
        .op(OP_pushstring, {greeting})
        .op(OP_pushstring, {999})
        .op(OP_pushint, {seven})
        .op(OP_pushint, {99})
        .op(OP_pushuint, {big})
        .op(OP_pushdouble, {half})
        .op(OP_pushdouble, {99})
        .op(OP_pushnamespace, {uriNs})
        .pushbyte(-3)
        .op(OP_getproperty, {prop})
        .op(OP_getproperty, {0})
        .op(OP_callproperty, {prop, 2})
        .op(OP_newfunction, {helper})
        .op(OP_newfunction, {500})
        .op(OP_callstatic, {helper, 1})
        .op(OP_newclass, {klass})
        .op(OP_getlocal, {4})
        .op(OP_hasnext2, {1, 2})
        .op(OP_debugfile, {greeting})
        .branch(OP_iffalse, out)
        .branch(OP_jump, top)
        .bind(out)
        .lookupswitch(top, {out, top});
    const std::vector<uint8_t> bytes = code.finish(0).code;
    // Branches are listed by absolute target and not by stored offset: iffalse ends at 47 and
    // stores 4, so it prints 51, where out is bound. The lookupswitch itself starts at 51, so its
    // case for out has a stored offset of 0 and prints 51 too.
    const std::vector<std::string> expected = {
        "pushstring \"hi there\"",
        "pushstring invalid string index=999",
        "pushint -7",
        "pushint invalid index=99",
        "pushuint 4000000000",
        "pushdouble 0.5",
        "pushdouble invalid_index=99",
        "pushnamespace urn:x",
        "pushbyte -3",
        "getproperty p::size",
        "getproperty invalid multiname index 0",
        "callproperty p::size 2",
        "newfunction method_id=" + std::to_string(helper) + " helper",
        "newfunction invalid method_id=500",
        "callstatic method_id=" + std::to_string(helper) + " argc=1 helper",
        "newclass Thing$",
        "getlocal 4",
        "hasnext2 1 2",
        "debugfile \"hi there\"",
        "iffalse 51",
        "jump 0",
        "lookupswitch default:0 maxcase:1 51 0",
    };
    EXPECT_EQ(listing(bytes), expected);
}

TEST_F(InstructionListingTest, CaseTableRunningPastTheCodeEndsInInvalid)
{
    loadBlock();
    // Case count 5, but room for the default and two cases only.
    const std::vector<uint8_t> bytes = {OP_lookupswitch, 0, 0, 0, 5, 4, 0, 0, 8, 0, 0, 0};
    // The instruction starts at 0, so the offsets 4 and 8 print unchanged. One byte is left, too
    // short for a third three-byte offset, so the list ends there, while maxcase still shows the 5
    // as written.
    EXPECT_EQ(listing(bytes), std::vector<std::string>({"lookupswitch default:0 maxcase:5 4 8 invalid"}));
}

} // namespace
} // namespace razuvez
