/*
 * Expands one macro list twice, into the Opcode enumerators and into a 256-entry table indexed by
 * the opcode byte, so a row added to the list reaches both. The table is built at compile time in
 * two passes: each byte first gets an illegal entry named by its hex value, then the listed rows
 * overwrite theirs. Check isLegal before using an entry's operand count, because illegal entries
 * carry a marker there instead of a number. Branches are recognised by their range of values, not
 * by a table field.
 */
#pragma once

// The instruction set of script bytecode: one table of every byte value, read
// by the VM's decoder, verifier and interpreter and by the project's own
// assembler, so that what is written and what is read can never disagree.
// Header only: the assembler is a build tool and links none of the VM.

#include <array>
#include <cstdint>

namespace razuvez {

// X(name, opcode, operand count, can throw, fixed stack effect). kIllegal
// marks opcodes that have a name but may not appear in a method body.
#define VYR_OPCODE_LIST(X) \
    X(bkpt, 0x01, 0, false, 0) \
    X(nop, 0x02, 0, false, 0) \
    X(throw, 0x03, 0, true, -1) \
    X(getsuper, 0x04, 1, true, 0) \
    X(setsuper, 0x05, 1, true, -2) \
    X(dxns, 0x06, 1, true, 0) \
    X(dxnslate, 0x07, 0, true, -1) \
    X(kill, 0x08, 1, false, 0) \
    X(label, 0x09, 0, false, 0) \
    X(DISABLED_lf32x4, 0x0a, kIllegal, false, 0) \
    X(DISABLED_sf32x4, 0x0b, kIllegal, false, 0) \
    X(ifnlt, 0x0c, 1, true, -2) \
    X(ifnle, 0x0d, 1, true, -2) \
    X(ifngt, 0x0e, 1, true, -2) \
    X(ifnge, 0x0f, 1, true, -2) \
    X(jump, 0x10, 1, false, 0) \
    X(iftrue, 0x11, 1, false, -1) \
    X(iffalse, 0x12, 1, false, -1) \
    X(ifeq, 0x13, 1, true, -2) \
    X(ifne, 0x14, 1, true, -2) \
    X(iflt, 0x15, 1, true, -2) \
    X(ifle, 0x16, 1, true, -2) \
    X(ifgt, 0x17, 1, true, -2) \
    X(ifge, 0x18, 1, true, -2) \
    X(ifstricteq, 0x19, 1, false, -2) \
    X(ifstrictne, 0x1a, 1, false, -2) \
    X(lookupswitch, 0x1b, 2, false, -1) \
    X(pushwith, 0x1c, 0, true, -1) \
    X(popscope, 0x1d, 0, false, 0) \
    X(nextname, 0x1e, 0, true, -1) \
    X(hasnext, 0x1f, 0, true, -1) \
    X(pushnull, 0x20, 0, false, 1) \
    X(pushundefined, 0x21, 0, false, 1) \
    X(DISABLED_pushfloat, 0x22, kIllegal, false, 0) \
    X(nextvalue, 0x23, 0, true, -1) \
    X(pushbyte, 0x24, 1, false, 1) \
    X(pushshort, 0x25, 1, false, 1) \
    X(pushtrue, 0x26, 0, false, 1) \
    X(pushfalse, 0x27, 0, false, 1) \
    X(pushnan, 0x28, 0, false, 1) \
    X(pop, 0x29, 0, false, -1) \
    X(dup, 0x2a, 0, false, 1) \
    X(swap, 0x2b, 0, false, 0) \
    X(pushstring, 0x2c, 1, false, 1) \
    X(pushint, 0x2d, 1, false, 1) \
    X(pushuint, 0x2e, 1, false, 1) \
    X(pushdouble, 0x2f, 1, false, 1) \
    X(pushscope, 0x30, 0, true, -1) \
    X(pushnamespace, 0x31, 1, false, 1) \
    X(hasnext2, 0x32, 2, true, 1) \
    X(lix8, 0x33, kIllegal, true, 0) \
    X(lix16, 0x34, kIllegal, true, 0) \
    X(li8, 0x35, 0, true, 0) \
    X(li16, 0x36, 0, true, 0) \
    X(li32, 0x37, 0, true, 0) \
    X(lf32, 0x38, 0, true, 0) \
    X(lf64, 0x39, 0, true, 0) \
    X(si8, 0x3a, 0, true, -2) \
    X(si16, 0x3b, 0, true, -2) \
    X(si32, 0x3c, 0, true, -2) \
    X(sf32, 0x3d, 0, true, -2) \
    X(sf64, 0x3e, 0, true, -2) \
    X(newfunction, 0x40, 1, true, 1) \
    X(call, 0x41, 1, true, -1) \
    X(construct, 0x42, 1, true, 0) \
    X(callmethod, 0x43, 2, true, 0) \
    X(callstatic, 0x44, 2, true, 0) \
    X(callsuper, 0x45, 2, true, 0) \
    X(callproperty, 0x46, 2, true, 0) \
    X(returnvoid, 0x47, 0, false, 0) \
    X(returnvalue, 0x48, 0, true, -1) \
    X(constructsuper, 0x49, 1, true, -1) \
    X(constructprop, 0x4a, 2, true, 0) \
    X(callsuperid, 0x4b, kIllegal, true, 0) \
    X(callproplex, 0x4c, 2, true, 0) \
    X(callinterface, 0x4d, kIllegal, true, 0) \
    X(callsupervoid, 0x4e, 2, true, -1) \
    X(callpropvoid, 0x4f, 2, true, -1) \
    X(sxi1, 0x50, 0, true, 0) \
    X(sxi8, 0x51, 0, true, 0) \
    X(sxi16, 0x52, 0, true, 0) \
    X(applytype, 0x53, 1, true, 0) \
    X(DISABLED_pushfloat4, 0x54, kIllegal, false, 0) \
    X(newobject, 0x55, 1, true, 1) \
    X(newarray, 0x56, 1, true, 1) \
    X(newactivation, 0x57, 0, true, 1) \
    X(newclass, 0x58, 1, true, 0) \
    X(getdescendants, 0x59, 1, true, 0) \
    X(newcatch, 0x5a, 1, true, 1) \
    X(findpropglobalstrict, 0x5b, kIllegal, true, 0) \
    X(findpropglobal, 0x5c, kIllegal, true, 0) \
    X(findpropstrict, 0x5d, 1, true, 1) \
    X(findproperty, 0x5e, 1, true, 1) \
    X(finddef, 0x5f, 1, true, 1) \
    X(getlex, 0x60, 1, true, 1) \
    X(setproperty, 0x61, 1, true, -2) \
    X(getlocal, 0x62, 1, false, 1) \
    X(setlocal, 0x63, 1, false, -1) \
    X(getglobalscope, 0x64, 0, false, 1) \
    X(getscopeobject, 0x65, 1, false, 1) \
    X(getproperty, 0x66, 1, true, 0) \
    X(getouterscope, 0x67, 1, false, 1) \
    X(initproperty, 0x68, 1, true, -2) \
    X(deleteproperty, 0x6a, 1, true, 0) \
    X(getslot, 0x6c, 1, true, 0) \
    X(setslot, 0x6d, 1, true, -2) \
    X(getglobalslot, 0x6e, 1, false, 1) \
    X(setglobalslot, 0x6f, 1, true, -1) \
    X(convert_s, 0x70, 0, true, 0) \
    X(esc_xelem, 0x71, 0, true, 0) \
    X(esc_xattr, 0x72, 0, true, 0) \
    X(convert_i, 0x73, 0, true, 0) \
    X(convert_u, 0x74, 0, true, 0) \
    X(convert_d, 0x75, 0, true, 0) \
    X(convert_b, 0x76, 0, true, 0) \
    X(convert_o, 0x77, 0, true, 0) \
    X(checkfilter, 0x78, 0, true, 0) \
    X(DISABLED_convert_f, 0x79, kIllegal, false, 0) \
    X(DISABLED_unplus, 0x7a, kIllegal, false, 0) \
    X(DISABLED_convert_f4, 0x7b, kIllegal, false, 0) \
    X(coerce, 0x80, 1, true, 0) \
    X(coerce_b, 0x81, 0, true, 0) \
    X(coerce_a, 0x82, 0, true, 0) \
    X(coerce_i, 0x83, 0, true, 0) \
    X(coerce_d, 0x84, 0, true, 0) \
    X(coerce_s, 0x85, 0, true, 0) \
    X(astype, 0x86, 1, true, 0) \
    X(astypelate, 0x87, 0, true, -1) \
    X(coerce_u, 0x88, 0, true, 0) \
    X(coerce_o, 0x89, 0, true, 0) \
    X(negate, 0x90, 0, true, 0) \
    X(increment, 0x91, 0, true, 0) \
    X(inclocal, 0x92, 1, true, 0) \
    X(decrement, 0x93, 0, true, 0) \
    X(declocal, 0x94, 1, true, 0) \
    X(typeof, 0x95, 0, false, 0) \
    X(not, 0x96, 0, false, 0) \
    X(bitnot, 0x97, 0, true, 0) \
    X(add, 0xa0, 0, true, -1) \
    X(subtract, 0xa1, 0, true, -1) \
    X(multiply, 0xa2, 0, true, -1) \
    X(divide, 0xa3, 0, true, -1) \
    X(modulo, 0xa4, 0, true, -1) \
    X(lshift, 0xa5, 0, true, -1) \
    X(rshift, 0xa6, 0, true, -1) \
    X(urshift, 0xa7, 0, true, -1) \
    X(bitand, 0xa8, 0, true, -1) \
    X(bitor, 0xa9, 0, true, -1) \
    X(bitxor, 0xaa, 0, true, -1) \
    X(equals, 0xab, 0, true, -1) \
    X(strictequals, 0xac, 0, true, -1) \
    X(lessthan, 0xad, 0, true, -1) \
    X(lessequals, 0xae, 0, true, -1) \
    X(greaterthan, 0xaf, 0, true, -1) \
    X(greaterequals, 0xb0, 0, true, -1) \
    X(instanceof, 0xb1, 0, true, -1) \
    X(istype, 0xb2, 1, true, 0) \
    X(istypelate, 0xb3, 0, true, -1) \
    X(in, 0xb4, 0, true, -1) \
    X(increment_i, 0xc0, 0, true, 0) \
    X(decrement_i, 0xc1, 0, true, 0) \
    X(inclocal_i, 0xc2, 1, true, 0) \
    X(declocal_i, 0xc3, 1, true, 0) \
    X(negate_i, 0xc4, 0, true, 0) \
    X(add_i, 0xc5, 0, true, -1) \
    X(subtract_i, 0xc6, 0, true, -1) \
    X(multiply_i, 0xc7, 0, true, -1) \
    X(getlocal0, 0xd0, 0, false, 1) \
    X(getlocal1, 0xd1, 0, false, 1) \
    X(getlocal2, 0xd2, 0, false, 1) \
    X(getlocal3, 0xd3, 0, false, 1) \
    X(setlocal0, 0xd4, 0, false, -1) \
    X(setlocal1, 0xd5, 0, false, -1) \
    X(setlocal2, 0xd6, 0, false, -1) \
    X(setlocal3, 0xd7, 0, false, -1) \
    X(debug, 0xef, 4, true, 0) \
    X(debugline, 0xf0, 1, true, 0) \
    X(debugfile, 0xf1, 1, true, 0) \
    X(bkptline, 0xf2, 1, false, 0) \
    X(timestamp, 0xf3, 0, false, 0) \
    X(restargc, 0xf4, kIllegal, true, 0) \
    X(restarg, 0xf5, kIllegal, true, 0)

// Takes the place of an operand count, so it must stay apart from the real ones, which run from 0
// to 4 in the list.
inline constexpr uint8_t kIllegal = 0xff;

// The numeric order matters: isBranchOpcode tests the range 0x0c to 0x1a, so each value in it has
// to be a branch with a single offset. lookupswitch, at 0x1b, falls just outside.
enum Opcode : uint8_t {
// The prefix is needed because names such as throw and not are reserved in C++ and could not be
// enumerators by themselves.
#define VYR_OPCODE_ENUM(name, code, operands, throws, effect) OP_##name = code,
    VYR_OPCODE_LIST(VYR_OPCODE_ENUM)
#undef VYR_OPCODE_ENUM
};

// What a reader needs to know about one byte value without a switch over the opcodes.
struct OpcodeInfo {
    uint8_t operandCount;
    bool canThrow;
    // Net change in stack depth that does not depend on the operands: add has -1 because two
    // values go and one comes back. call has the same -1 for any argument count, so the arguments
    // have to be accounted for separately. Signed, since the list runs from -2 to 1.
    int8_t stackEffect;
    // Points to static text, a literal for listed opcodes or a kHexNames row for the rest, so it
    // is never null in the table and must not be freed.
    const char* name;

    // False both for bytes absent from the list and for listed ones marked kIllegal. The name
    // tells them apart: 0x33 reads "lix8", while the absent 0x3f reads "0x3F".
    bool isLegal() const { return operandCount != kIllegal; }
};

namespace opcode_detail {

// Five characters a row: "0x", two digits and the terminating zero.
struct HexNames {
    char text[256][5];
};

constexpr HexNames makeHexNames()
{
    HexNames names{};
    constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
        names.text[i][0] = '0';
        names.text[i][1] = 'x';
        // The high four bits pick the first digit and the low four the second: 63 gives 3 and 15,
        // hence "0x3F".
        names.text[i][2] = digits[i >> 4];
        names.text[i][3] = digits[i & 15];
        names.text[i][4] = 0;
    }
    return names;
}

// The table stores pointers into this array, so it has to be a static object; a local one inside
// makeTable would be gone once the table was built, and the table could not be a constant.
inline constexpr HexNames kHexNames = makeHexNames();

constexpr std::array<OpcodeInfo, 256> makeTable()
{
    std::array<OpcodeInfo, 256> table{};
    // This pass has to cover all 256 entries and come before the list. An entry left
    // value-initialised would have an operand count of 0 and so pass as legal, with a null name.
    for (int i = 0; i < 256; ++i)
        table[i] = OpcodeInfo{kIllegal, false, 0, kHexNames.text[i]};
// The casts would silently cut a number that does not fit: operand counts must stay below 255,
// which would read as kIllegal, and effects within -128 to 127.
#define VYR_OPCODE_ENTRY(name, code, operands, throws, effect) \
    table[code] = OpcodeInfo{uint8_t(operands), throws, int8_t(effect), #name};
    // Each byte value may appear in only one row. With a duplicate the later row would replace the
    // earlier one here, while the enum would accept both names, and nothing would fail to compile.
    VYR_OPCODE_LIST(VYR_OPCODE_ENTRY)
#undef VYR_OPCODE_ENTRY
    return table;
}

} // namespace opcode_detail

// A compile-time constant, so it can be read even during static initialisation, and inline, so
// that the units including this header share one table.
inline constexpr std::array<OpcodeInfo, 256> kOpcodeTable = opcode_detail::makeTable();

// No bounds check is needed, since a uint8_t cannot exceed the last index, 255. A wider value
// would be reduced to its low byte before the lookup, so check its range first.
inline const OpcodeInfo& opcodeInfo(uint8_t opcode) { return kOpcodeTable[opcode]; }

// Branches carry one signed 24-bit offset from the end of the instruction.
inline constexpr bool isBranchOpcode(uint8_t opcode) { return opcode >= OP_ifnlt && opcode <= OP_ifstrictne; }

} // namespace razuvez
