/*
 * Describes the shader bytecode: the table of what each opcode accepts, and the conversion of
 * headers, tokens and operands between bytes and structs. Multi-byte values are little-endian and
 * assembled byte by byte, so buffers need no alignment and the host's byte order does not matter.
 * Reading neither validates values nor checks lengths: the caller must supply enough bytes, 7 for
 * a header and 24 for a token.
 */
#include "player/gpu/agal/AgalFormat.h"

namespace coreplayer::agal {

namespace {

using A = Availability;
// Both texture operands refuse indirect addressing, which ordinary operands leave open.
constexpr uint8_t kTexCoord = kOrdinary | kNoIndirect;
constexpr uint8_t kTexSampler = kSamplerOperand | kNoIndirect;

} // namespace

// Indexed directly by opcode number, so a row's position must equal its opcode: the reserved rows
// 34 to 37 hold places that keep kil at 39 and tex at 40. The first flag is false where an opcode
// writes no destination, such as the conditionals and kil; the second is true just for nrm, crs,
// m33 and m34, whose results have three components.
const OpcodeInfo kOpcodes[kOpcodeCount] = {
    {"mov", kMov, kOrdinary, kNone, true, false, A::kAll},
    {"add", kAdd, kOrdinary, kOrdinary, true, false, A::kAll},
    {"sub", kSub, kOrdinary, kOrdinary, true, false, A::kAll},
    {"mul", kMul, kOrdinary, kOrdinary, true, false, A::kAll},
    {"div", kDiv, kOrdinary, kOrdinary, true, false, A::kAll},
    {"rcp", kRcp, kOrdinary, kNone, true, false, A::kAll},
    {"min", kMin, kOrdinary, kOrdinary, true, false, A::kAll},
    {"max", kMax, kOrdinary, kOrdinary, true, false, A::kAll},
    {"frc", kFrc, kOrdinary, kNone, true, false, A::kAll},
    {"sqt", kSqt, kOrdinary, kNone, true, false, A::kAll},
    {"rsq", kRsq, kOrdinary, kNone, true, false, A::kAll},
    {"pow", kPow, kOrdinary, kOrdinary, true, false, A::kAll},
    {"log", kLog, kOrdinary, kNone, true, false, A::kAll},
    {"exp", kExp, kOrdinary, kNone, true, false, A::kAll},
    {"nrm", kNrm, kOrdinary, kNone, true, true, A::kAll},
    {"sin", kSin, kOrdinary, kNone, true, false, A::kAll},
    {"cos", kCos, kOrdinary, kNone, true, false, A::kAll},
    {"crs", kCrs, kOrdinary, kOrdinary, true, true, A::kAll},
    {"dp3", kDp3, kOrdinary, kOrdinary, true, false, A::kAll},
    {"dp4", kDp4, kOrdinary, kOrdinary, true, false, A::kAll},
    {"abs", kAbs, kOrdinary, kNone, true, false, A::kAll},
    {"neg", kNeg, kOrdinary, kNone, true, false, A::kAll},
    {"sat", kSat, kOrdinary, kNone, true, false, A::kAll},
    {"m33", kM33, kOrdinary, kMatrix3, true, true, A::kAll},
    {"m44", kM44, kOrdinary, kMatrix4, true, false, A::kAll},
    {"m34", kM34, kOrdinary, kMatrix3, true, true, A::kAll},
    {"ddx", kDdx, kOrdinary, kNone, true, false, A::kFragmentVersion2},
    {"ddy", kDdy, kOrdinary, kNone, true, false, A::kFragmentVersion2},
    {"ife", kIfe, kScalar, kScalar, false, false, A::kVersion2},
    {"ine", kIne, kScalar, kScalar, false, false, A::kVersion2},
    {"ifg", kIfg, kScalar, kScalar, false, false, A::kVersion2},
    {"ifl", kIfl, kScalar, kScalar, false, false, A::kVersion2},
    {"els", kEls, kNone, kNone, false, false, A::kVersion2},
    {"eif", kEif, kNone, kNone, false, false, A::kVersion2},
    {"___", kReserved34, kNone, kNone, false, false, A::kNever},
    {"___", kReserved35, kNone, kNone, false, false, A::kNever},
    {"___", kReserved36, kNone, kNone, false, false, A::kNever},
    {"___", kReserved37, kNone, kNone, false, false, A::kNever},
    {"ted", kTed, kNone, kNone, false, false, A::kNever},
    {"kil", kKil, kScalar, kNone, false, false, A::kFragment},
    {"tex", kTex, kTexCoord, kTexSampler, true, false, A::kFragment},
    {"sge", kSge, kOrdinary, kOrdinary, true, false, A::kAll},
    {"slt", kSlt, kOrdinary, kOrdinary, true, false, A::kAll},
    {"sgn", kSgn, kOrdinary, kNone, true, false, A::kNever},
    {"seq", kSeq, kOrdinary, kOrdinary, true, false, A::kAll},
    {"sne", kSne, kOrdinary, kOrdinary, true, false, A::kAll},
    {"tld", kTld, kTexCoord, kTexSampler, true, false, A::kVertexVersion4},
};

// The range test comes first so that an unknown opcode from bytecode answers false instead of
// reading past the table.
bool isTwoSource(uint32_t opcode) { return opcode < kOpcodeCount && kOpcodes[opcode].source2 != kNone; }

uint16_t readU16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not fit
// when shifted by 24. Bytes 01 00 00 80 give 0x80000001.
uint32_t readU32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }
uint64_t readU64(const uint8_t* b) { return uint64_t(readU32(b)) | uint64_t(readU32(b + 4)) << 32; }
void writeU16(uint8_t* b, uint16_t v)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
void writeU32(uint8_t* b, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i)
        b[i] = uint8_t(v >> (8 * i));
}
void writeU64(uint8_t* b, uint64_t v)
{
    writeU32(b, uint32_t(v));
    writeU32(b + 4, uint32_t(v >> 32));
}

// Four bytes: the index in 0 and 1, the mask in 2, the type in 3. write must keep the same layout.
Destination Destination::read(const uint8_t* b) { return {readU16(b), b[2], b[3]}; }

void Destination::write(uint8_t* b) const
{
    writeU16(b, index);
    b[2] = mask;
    b[3] = type;
}

Source Source::read(const uint8_t* b) { return {readU16(b), b[2], b[3], b[4], b[5], b[6], b[7]}; }

// Goes through the byte form so that the field layout is defined in read and write alone. The
// lowest byte comes first: the index is bits 0 to 15, the type bits 32 to 39, the flags bits 56 to
// 63.
Source Source::fromBits(uint64_t bits)
{
    uint8_t bytes[8];
    writeU64(bytes, bits);
    return read(bytes);
}

void Source::write(uint8_t* b) const
{
    writeU16(b, index);
    b[2] = offset;
    b[3] = swizzle;
    b[4] = type;
    b[5] = indexType;
    b[6] = indexComponent;
    b[7] = flags;
}

uint64_t Source::bits() const
{
    uint8_t bytes[8];
    write(bytes);
    return readU64(bytes);
}

// The components read from the register, one bit each with x lowest. Selectors 0, 0, 1, 1 give
// binary 0011, since repeats merge.
uint8_t Source::componentMask() const
{
    // An indirect operand reads just the one component of the index register that holds the
    // address, whatever its swizzle says; index component 2 gives mask 4.
    if (indirect())
        return uint8_t(1u << (indexComponent & 3));
    uint8_t mask = 0;
    for (int32_t c = 0; c < 4; ++c)
        mask |= uint8_t(1u << selector(c));
    return mask;
}

Token Token::read(const uint8_t* b)
{
    Token token;
    token.opcode = readU32(b);
    token.destination = Destination::read(b + 4);
    token.source1 = Source::read(b + 8);
    // Kept as raw bits because its meaning depends on the opcode: tex and tld have a sampler here,
    // while Source::fromBits decodes an ordinary operand.
    token.source2 = readU64(b + 16);
    return token;
}

void Token::write(uint8_t* b) const
{
    writeU32(b, opcode);
    destination.write(b + 4);
    source1.write(b + 8);
    writeU64(b + 16, source2);
}

// The version starts at byte 1, an odd offset that the bytewise read allows for. The magic and
// type bytes are returned as found, for the caller to check.
Header Header::read(const uint8_t* b) { return {b[0], readU32(b + 1), b[5], b[6]}; }

void Header::write(uint8_t* b) const
{
    b[0] = magic;
    writeU32(b + 1, version);
    b[5] = programTypeId;
    b[6] = shaderType;
}

// Returns four floats in static storage, which stay valid after the call.
const float* literalVector(int32_t index)
{
    static constexpr float kVectors[4][4] = {
        {0.0f, 1.0f, 0.0f, 0.0f},
        {-1.5500992e-06f, -2.1701389e-05f, 0.0026041667f, 0.00026041668f},
        {-0.020833334f, -0.125f, 1.0f, 0.5f},
        {0.15915494f, 0.5f, 6.2831855f, -3.1415927f},
    };
    // The mask keeps any index within the four rows by wrapping: 5 gives row 1.
    return kVectors[index & 3];
}

} // namespace coreplayer::agal
