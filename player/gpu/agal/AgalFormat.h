#pragma once

// The byte layout of a shader program: a 7-byte header, then 24-byte
// tokens of opcode, destination and two source operands (the second may be
// a sampler). Little-endian throughout. The opcode table gives each
// opcode's name and what its two source slots take.

#include <cstddef>
#include <cstdint>

namespace coreplayer::agal {

constexpr uint8_t kMagic = 0xA0;
constexpr uint8_t kProgramTypeId = 0xA1;
constexpr size_t kHeaderSize = 7;
constexpr size_t kTokenSize = 24;
// Anything this short holds no token.
constexpr size_t kMinimumLength = 30;
constexpr uint32_t kCurrentVersion = 4;

enum ShaderType : uint8_t { kVertex = 0, kFragment = 1 };

enum Opcode : uint32_t {
    kMov, kAdd, kSub, kMul, kDiv, kRcp, kMin, kMax, kFrc, kSqt, kRsq, kPow, kLog, kExp, kNrm, kSin, kCos,
    kCrs, kDp3, kDp4, kAbs, kNeg, kSat, kM33, kM44, kM34, kDdx, kDdy, kIfe, kIne, kIfg, kIfl, kEls, kEif,
    kReserved34, kReserved35, kReserved36, kReserved37, kTed, kKil, kTex, kSge, kSlt, kSgn, kSeq, kSne, kTld,
    kOpcodeCount
};

enum RegisterType : uint8_t {
    kAttribute = 0,
    kConstant = 1,
    kTemporary = 2,
    kOutput = 3,
    kVarying = 4,
    kSampler = 5,
    kDepthOutput = 6,
    kInstanceId = 7,
    // Written only by the rewrite pass.
    kLiteral = 17,
    kScratch = 18,
    kInline = 19,
    kAddress = 22,
};

// What a source slot takes.
enum OperandKind : uint8_t {
    kNone = 0,
    kScalar = 0x01,
    kOrdinary = 0x02,
    kSamplerOperand = 0x08,
    kMatrix3 = 0x10,
    kMatrix4 = 0x20,
    kNoIndirect = 0x40,
};

enum class Availability : uint8_t { kAll, kFragment, kVertexVersion4, kVersion2, kFragmentVersion2, kNever };

struct OpcodeInfo {
    char name[4];
    uint16_t opcode;
    uint8_t source1;
    uint8_t source2;
    bool hasDestination;
    // nrm, crs, m33, m34 write exactly xyz.
    bool destinationXyz;
    Availability availability;
};

extern const OpcodeInfo kOpcodes[kOpcodeCount];

inline const OpcodeInfo& opcodeInfo(uint32_t opcode) { return kOpcodes[opcode]; }
constexpr bool isConditionalOpen(uint32_t op) { return op >= kIfe && op <= kIfl; }
// els, eif and the reserved opcodes read no source.
constexpr bool readsNoSource(uint32_t op) { return op >= kEls && op <= kTed; }
bool isTwoSource(uint32_t opcode);
constexpr bool isMatrix(uint32_t op) { return op == kM33 || op == kM44 || op == kM34; }
constexpr bool isTextureSample(uint32_t op) { return op == kTex || op == kTld || op == kTed; }

struct Destination {
    uint16_t index = 0;
    uint8_t mask = 0;
    uint8_t type = 0;

    static Destination read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    uint32_t bits() const { return uint32_t(index) | uint32_t(mask) << 16 | uint32_t(type) << 24; }
};

struct Source {
    static constexpr uint8_t kIndirectBit = 0x80;
    static constexpr uint8_t kIdentity = 0xE4;

    uint16_t index = 0;
    uint8_t offset = 0;
    uint8_t swizzle = 0;
    uint8_t type = 0;
    uint8_t indexType = 0;
    uint8_t indexComponent = 0;
    uint8_t flags = 0;

    static Source read(const uint8_t* bytes);
    static Source fromBits(uint64_t bits);
    void write(uint8_t* bytes) const;
    uint64_t bits() const;
    bool indirect() const { return (flags & kIndirectBit) != 0; }
    uint8_t selector(int32_t component) const { return (swizzle >> (2 * component)) & 3; }
    // The components read: one bit per swizzle selector, or the index
    // register's one component for an indirect read.
    uint8_t componentMask() const;
};

struct Token {
    uint32_t opcode = 0;
    Destination destination;
    Source source1;
    // The sampler operand of a texture instruction, else source 2.
    uint64_t source2 = 0;

    static Token read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
    Source source2Operand() const { return Source::fromBits(source2); }
};

struct Header {
    uint8_t magic = kMagic;
    uint32_t version = 1;
    uint8_t programTypeId = kProgramTypeId;
    uint8_t shaderType = kVertex;

    static Header read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;
};

// Tokens are read while a whole one remains; trailing bytes are ignored.
constexpr size_t tokenCount(size_t length) { return length < kHeaderSize ? 0 : (length - kHeaderSize) / kTokenSize; }
constexpr const uint8_t* tokenAt(const uint8_t* program, size_t n) { return program + kHeaderSize + n * kTokenSize; }

constexpr bool isReplicatedSwizzle(uint8_t swizzle)
{
    return swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF;
}

// The four built-in vectors of the literal register file.
const float* literalVector(int32_t index);

uint16_t readU16(const uint8_t* bytes);
uint32_t readU32(const uint8_t* bytes);
uint64_t readU64(const uint8_t* bytes);
void writeU16(uint8_t* bytes, uint16_t value);
void writeU32(uint8_t* bytes, uint32_t value);
void writeU64(uint8_t* bytes, uint64_t value);

} // namespace coreplayer::agal
