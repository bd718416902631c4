/*
 * Turns a shader program into a native shader token stream and measures that stream against the
 * limits of a shader model. The program is first rewritten into forms that have a native
 * counterpart, and its usage summary then decides which registers are declared and which literals
 * are defined. Translation emits the version, declarations, literals and instructions in that
 * order. A separate pass reads the finished stream back to count slots, registers and dependent
 * reads. What remains is the statistics held by the translator, which the limit checks must read
 * before the next program overwrites them.
 */
#include "player/gpu/agal/NativeShaderTranslator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "player/gpu/agal/AgalFormat.h"
#include "player/gpu/agal/AgalRewrite.h"
#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/device3d/AgalLimits.h"
#include "player/gpu/device3d/SamplerToken.h"

namespace coreplayer::agal {

namespace {

// Instruction codes of the native token format.
enum NativeOpcode : uint32_t {
    kNMov = 1, kNAdd = 2, kNMad = 4, kNMul = 5, kNRcp = 6, kNRsq = 7, kNDp3 = 8, kNDp4 = 9, kNMin = 10,
    kNMax = 11, kNSlt = 12, kNSge = 13, kNExp = 14, kNLog = 15, kNFrc = 19, kNM4x4 = 20, kNM4x3 = 21,
    kNM3x4 = 22, kNM3x3 = 23, kNM3x2 = 24, kNCall = 25, kNLoop = 27, kNLabel = 30, kNDcl = 31, kNPow = 32,
    kNCrs = 33, kNSgn = 34, kNAbs = 35, kNNrm = 36, kNSinCos = 37, kNRep = 38, kNIf = 40, kNIfc = 41,
    kNElse = 42, kNEndif = 43, kNBreakc = 45, kNMova = 46, kNDefb = 47, kNDefi = 48, kNTexkill = 65,
    kNTexld = 66, kNLrp = 18, kNDef = 81, kNCmp = 88, kNDp2add = 90, kNDsx = 91, kNDsy = 92, kNSetp = 94,
    kNTexldl = 95, kNBreakp = 96,
};

// Register types of the native format.
enum NativeRegister : uint32_t {
    // Address and texture share the number 3. A vertex shader takes it as the address register and
    // a fragment shader as a texture coordinate, so the shader type is needed to tell them apart.
    kRTemp = 0, kRInput = 1, kRConst = 2, kRAddress = 3, kRTexture = 3, kRRasterOut = 4, kROutput = 6,
    kRColorOut = 8, kRDepthOut = 9, kRSampler = 10, kRPredicate = 19,
};

// These values go into the control field of the comparing instructions, kNIfc and kNSetp.
enum Comparison : uint32_t { kGt = 1, kEq = 2, kGe = 3, kLt = 4, kNe = 5 };
enum Usage : uint32_t { kUsagePosition = 0, kUsageTexcoord = 5 };

// The slots one instruction takes, split by kind. The instruction total is the sum of the two.
struct SlotCost {
    uint8_t alu;
    uint8_t texture;
};

// One more than kNBreakp, the highest instruction code, so each code in the enum can index the
// cost table.
constexpr int32_t kCostedOpcodes = 97;

// The table starts zeroed at compile time, so a code that is not set here costs nothing.
// Declarations and literal definitions rely on that.
constexpr auto kSlotCosts = [] {
    struct Table {
        SlotCost at[kCostedOpcodes];
    } t{};
    for (uint32_t op : {kNMov, kNAdd, kNMul, kNMad, kNRcp, kNRsq, kNDp3, kNDp4, kNMin, kNMax, kNSlt, kNSge, kNExp,
                        kNLog, kNFrc, kNSgn, kNAbs, kNMova, kNElse, kNEndif, kNSetp, kNCmp})
        t.at[op] = {1, 0};
    t.at[kNIfc] = {3, 0};
    t.at[kNM4x4] = {4, 0};
    t.at[kNM4x3] = {3, 0};
    t.at[kNM3x3] = {3, 0};
    t.at[kNPow] = {3, 0};
    t.at[kNCrs] = {2, 0};
    t.at[kNNrm] = {3, 0};
    t.at[kNSinCos] = {8, 0};
    t.at[kNDsx] = {2, 0};
    t.at[kNDsy] = {2, 0};
    t.at[kNTexkill] = {0, 2};
    t.at[kNTexld] = {0, 1};
    t.at[kNTexldl] = {0, 5};
    return t;
}();

constexpr uint32_t kParameterBit = 0x80000000u;
constexpr uint32_t kRelativeBit = 1u << 13;

// The five-bit type is split: its low three bits go to bits 28 to 30 and its upper two to bits 11
// and 12, just above the 11-bit number. Sampler 3 has type 10, binary 01010, and becomes
// 0x80000000 | 0x20000000 | 0x800 | 3 = 0xA0000803.
uint32_t registerBits(uint32_t type, uint32_t number)
{
    return kParameterBit | (number & 0x7FF) | ((type & 7) << 28) | ((type >> 3) << 11);
}
// Joins the two halves again: 0xA0000803 gives 2 from the upper bits and 1 from bit 11, so 2 | 1
// << 3 = 10.
uint32_t typeOf(uint32_t parameter) { return ((parameter >> 28) & 7) | (((parameter >> 11) & 3) << 3); }
uint32_t numberOf(uint32_t parameter) { return parameter & 0x7FF; }

struct NativeRegisterRef {
    uint32_t type;
    uint32_t number;
};

struct Operand {
    NativeRegisterRef reg;
    // A four-bit component mask in a destination, but an eight-bit swizzle with two bits per
    // component in a source. Both are placed from bit 16 of the parameter.
    uint8_t maskOrSwizzle;
    bool negate = false;
    bool relative = false;
};

// Appends to a token vector it does not own, so that vector has to outlive the emitter.
class Emitter {
public:
    Emitter(std::vector<uint32_t>& tokens, bool vertex) : m_tokens(tokens), m_vertex(vertex) {}

    void instruction(uint32_t op, std::initializer_list<Operand> sources, const Operand* destination,
                     uint32_t control = 0, bool saturate = false, int32_t predicate = 0)
    {
        const size_t at = m_tokens.size();
        // Holds the place of the instruction token, which needs the parameter count. That is known
        // only after the operands are pushed, since a relative source can take two tokens. The
        // position is kept as an index because push_back may move the storage.
        m_tokens.push_back(0);
        if (destination)
            m_tokens.push_back(registerBits(destination->reg.type, destination->reg.number) |
                               uint32_t(destination->maskOrSwizzle & 0xF) << 16 | (saturate ? 1u << 20 : 0));
        // The predicate goes between the destination and the sources. 0xE4 is the swizzle xyzw,
        // and a negative value adds the modifier that inverts the test.
        if (predicate)
            m_tokens.push_back(registerBits(kRPredicate, 0) | uint32_t(0xE4) << 16 |
                               (predicate < 0 ? 0xDu << 24 : 0));
        for (const Operand& s : sources) {
            m_tokens.push_back(registerBits(s.reg.type, s.reg.number) | uint32_t(s.maskOrSwizzle) << 16 |
                               (s.negate ? 1u << 24 : 0) | (s.relative ? kRelativeBit : 0));
            // In a vertex shader a relative operand is followed by a token that names the address
            // register. Its swizzle bits stay zero, which selects x.
            if (s.relative && m_vertex)
                m_tokens.push_back(registerBits(kRAddress, 0));
        }
        const uint32_t parameters = uint32_t(m_tokens.size() - at - 1);
        // An add with a destination and two sources has 3 parameters, so its token is 2 | 3 << 24
        // = 0x03000002. The count has four bits, and count() uses it to step to the next
        // instruction.
        m_tokens[at] = op | control << 16 | (parameters & 0xF) << 24 | (predicate ? 1u << 28 : 0);
    }
    void declare(uint32_t usageToken, NativeRegisterRef reg, uint8_t mask = 0xF)
    {
        // The length of 2 covers the usage token and the register, which are pushed next.
        m_tokens.push_back(kNDcl | 2u << 24);
        m_tokens.push_back(kParameterBit | usageToken);
        m_tokens.push_back(registerBits(reg.type, reg.number) | uint32_t(mask) << 16);
    }
    void define(NativeRegisterRef reg, const float* values)
    {
        m_tokens.push_back(kNDef | 5u << 24);
        m_tokens.push_back(registerBits(reg.type, reg.number) | 0xFu << 16);
        for (int32_t i = 0; i < 4; ++i) {
            uint32_t bits;
            // Takes over the bit pattern of the float, since the stream stores constants as raw
            // 32-bit words. A cast would convert the number instead.
            std::memcpy(&bits, &values[i], 4);
            m_tokens.push_back(bits);
        }
    }

private:
    std::vector<uint32_t>& m_tokens;
    bool m_vertex;
};

// Where each register file of a program lands among the native registers.
struct RegisterMap {
    bool vertex;
    bool model3;
    uint32_t literalBase;
    uint32_t scratchBase;
    uint32_t instanceSlot;

    // Returns false for a register type with no native place, which makes the translation of the
    // whole program fail.
    bool map(uint8_t type, uint32_t index, NativeRegisterRef& out) const
    {
        switch (type) {
        case kAttribute: out = {kRInput, index}; return true;
        case kConstant: out = {kRConst, index}; return true;
        case kLiteral: out = {kRConst, literalBase + index}; return true;
        case kTemporary: out = {kRTemp, index}; return true;
        case kScratch: out = {kRTemp, scratchBase + index}; return true;
        case kVarying:
            // A vertex program's texture-coordinate outputs share the output
            // register type in both models.
            out = vertex ? NativeRegisterRef{kROutput, index}
                         : NativeRegisterRef{model3 ? kRInput : kRTexture, index};
            return true;
        case kOutput:
            // The output of a vertex program is collected in a temporary because translate() ends
            // with an instruction that reads it back to form the position. Offset 4 keeps it clear
            // of scratch registers 0 and 1, which trigonometry and comparisons overwrite.
            out = vertex ? NativeRegisterRef{kRTemp, scratchBase + 4} : NativeRegisterRef{kRColorOut, index};
            return true;
        case kDepthOutput: out = {kRDepthOut, 0}; return true;
        case kSampler: out = {kRSampler, index}; return true;
        case kInstanceId: out = {kRInput, instanceSlot}; return true;
        case kAddress: out = {kRAddress, 0}; return true;
        default: return false;
        }
    }
    NativeRegisterRef temp(uint32_t j) const { return {kRTemp, scratchBase + j}; }
    NativeRegisterRef literal(uint32_t j) const { return {kRConst, literalBase + j}; }
};

class TokenTranslation {
public:
    TokenTranslation(Emitter& emit, const RegisterMap& map, bool shaderModel2)
        : m_emit(emit), m_map(map), m_sm2(shaderModel2)
    {
    }
    bool token(const Token& token);

private:
    bool destination(const Destination& d, Operand& out) const
    {
        // Depth is a single value, so the mask is x regardless of the one in the token.
        out.maskOrSwizzle = d.type == kDepthOutput ? 0x1 : d.mask;
        return m_map.map(d.type, d.index, out.reg);
    }
    bool source(const Source& s, Operand& out) const
    {
        out.maskOrSwizzle = s.swizzle;
        if (s.indirect()) {
            // The operand names the constant by its offset and leaves out the index register. The
            // index must therefore already be in the address register when this instruction runs.
            out.reg = {kRConst, s.offset};
            out.relative = true;
            return true;
        }
        return m_map.map(s.type, s.index, out.reg);
    }
    static Operand temp(NativeRegisterRef r, uint8_t maskOrSwizzle) { return {r, maskOrSwizzle}; }
    bool trigonometry(const Token& token, const Operand& d, const Operand& s1);
    void compare(uint32_t op, const Operand& d, Operand s1, Operand s2);

    Emitter& m_emit;
    const RegisterMap& m_map;
    bool m_sm2;
};

// The native instruction takes one angle at a time. The source is therefore copied and reduced for
// the needed components together, and each of them then gets its own sincos and move. The angles
// wait in scratch register 0, so a destination that is also the source can be overwritten one
// component at a time.
bool TokenTranslation::trigonometry(const Token& token, const Operand& d, const Operand& s1)
{
    const Operand t = temp(m_map.temp(0), d.maskOrSwizzle);
    const Operand tRead = temp(m_map.temp(0), Source::kIdentity);
    const NativeRegisterRef c3 = m_map.literal(3);
    m_emit.instruction(kNMov, {s1}, &t);
    // Literal 3 supplies two scales and two biases: t * x + y, then the fraction f of that, then f
    // * z + w. The fraction lies between 0 and 1, so the angle ends up in one fixed interval
    // however large the input was.
    m_emit.instruction(kNMad, {tRead, temp(c3, 0x00), temp(c3, 0x55)}, &t);
    m_emit.instruction(kNFrc, {tRead}, &t);
    m_emit.instruction(kNMad, {tRead, temp(c3, 0xAA), temp(c3, 0xFF)}, &t);
    const bool cosine = token.opcode == kCos;
    for (uint32_t c = 0; c < 4; ++c) {
        if (!((d.maskOrSwizzle >> c) & 1))
            continue;
        // The cosine arrives in x and the sine in y, which decides both the mask here and the
        // swizzle of the move below.
        const Operand result = temp(m_map.temp(1), cosine ? 0x1 : 0x2);
        // Multiplying by 0x55 repeats the component number in the four two-bit fields: c = 2 gives
        // 0xAA, which is zzzz.
        const Operand angle = temp(m_map.temp(0), uint8_t(c * 0x55));
        // The shader model 2 form takes two further constant operands, held in literals 1 and 2.
        if (m_sm2)
            m_emit.instruction(kNSinCos, {angle, temp(m_map.literal(1), 0xE4), temp(m_map.literal(2), 0xE4)},
                               &result);
        else
            m_emit.instruction(kNSinCos, {angle}, &result);
        Operand component = d;
        component.maskOrSwizzle = uint8_t(1u << c);
        m_emit.instruction(kNMov, {temp(m_map.temp(1), cosine ? 0x00 : 0x55)}, &component);
    }
    return true;
}

// Writes 1 or 0 to each component in one of three ways. Vertex programs have native instructions
// for the ordered comparisons. Fragment programs in shader model 2 mode subtract and select by
// sign. The remaining cases set a predicate and follow it with two predicated moves. Literal 0
// supplies the zero from x and the one from y.
void TokenTranslation::compare(uint32_t op, const Operand& d, Operand s1, Operand s2)
{
    const NativeRegisterRef zeroOne = m_map.literal(0);
    const Operand zero = temp(zeroOne, 0x00);
    const Operand one = temp(zeroOne, 0x55);
    const bool fragment = !m_map.vertex;
    const bool equality = op == kSeq || op == kSne;
    if (!equality && !fragment) {
        m_emit.instruction(op == kSge ? kNSge : kNSlt, {s1, s2}, &d);
        return;
    }
    if (m_sm2 && fragment) {
        const Operand t0 = temp(m_map.temp(0), 0xF);
        const Operand t0Read = temp(m_map.temp(0), Source::kIdentity);
        Operand negated2 = s2;
        negated2.negate = !negated2.negate;
        m_emit.instruction(kNAdd, {s1, negated2}, &t0);
        if (!equality) {
            // cmp takes its second operand where the first is at least 0 and its third elsewhere.
            // For s1 = 2 and s2 = 3 the difference is -1, so kSge yields 0 and kSlt yields 1.
            const bool ge = op == kSge;
            m_emit.instruction(kNCmp, {t0Read, ge ? one : zero, ge ? zero : one}, &d);
            return;
        }
        const bool eq = op == kSeq;
        // Equality is tested from both sides, s1 - s2 in t0 and s2 - s1 in t1. For 2 and 3, kSeq
        // gets 0 and 1, whose product is 0, while equal values give 1 * 1 = 1. kSne swaps the
        // selected values, so 2 and 3 give 1 + 0 = 1 and equal values give 0 + 0 = 0.
        m_emit.instruction(kNCmp, {t0Read, eq ? one : zero, eq ? zero : one}, &t0);
        const Operand t1 = temp(m_map.temp(1), 0xF);
        const Operand t1Read = temp(m_map.temp(1), Source::kIdentity);
        Operand negated1 = s1;
        negated1.negate = !negated1.negate;
        m_emit.instruction(kNAdd, {s2, negated1}, &t1);
        m_emit.instruction(kNCmp, {t1Read, eq ? one : zero, eq ? zero : one}, &t1);
        if (eq)
            m_emit.instruction(kNMul, {t0Read, t1Read}, &d);
        else
            m_emit.instruction(kNAdd, {t0Read, t1Read}, &d, 0, true);
        return;
    }
    // Equality in a vertex program of shader model 2 mode does not get this far, because token()
    // refuses it.
    const uint32_t comparison = op == kSge ? kGe : op == kSlt ? kLt : op == kSeq ? kEq : kNe;
    const Operand p0{{kRPredicate, 0}, 0xF};
    m_emit.instruction(kNSetp, {s1, s2}, &p0, comparison);
    // The two moves have opposite predicates, so each component in the mask is written by exactly
    // one of them. The sources were read when the predicate was set, so d may be the same register
    // as either source.
    m_emit.instruction(kNMov, {zero}, &d, 0, false, -1);
    m_emit.instruction(kNMov, {one}, &d, 0, false, 1);
}

bool TokenTranslation::token(const Token& token)
{
    const uint32_t op = token.opcode;
    Operand d;
    Operand s1;
    Operand s2;
    // Operands are resolved before the opcode is looked at, so a register type without a native
    // place fails here whichever opcode uses it.
    const bool hasDestination = op < kOpcodeCount && kOpcodes[op].hasDestination;
    if (hasDestination && !destination(token.destination, d))
        return false;
    if (!readsNoSource(op) && !source(token.source1, s1))
        return false;
    if (isTwoSource(op) && !readsNoSource(op) && !source(token.source2Operand(), s2))
        return false;
    // The operands are captured by reference, so a case can flip a negate flag first and the
    // emitted instruction picks it up.
    auto same = [&](uint32_t native) {
        if (isTwoSource(op))
            m_emit.instruction(native, {s1, s2}, &d);
        else
            m_emit.instruction(native, {s1}, &d);
        return true;
    };
    switch (op) {
    // Loading the address register takes a move instruction of its own.
    case kMov: return same(token.destination.type == kAddress ? kNMova : kNMov);
    case kAdd: return same(kNAdd);
    case kMul: return same(kNMul);
    case kRcp: return same(kNRcp);
    case kMin: return same(kNMin);
    case kMax: return same(kNMax);
    case kFrc: return same(kNFrc);
    case kRsq: return same(kNRsq);
    case kPow: return same(kNPow);
    case kLog: return same(kNLog);
    case kExp: return same(kNExp);
    case kNrm: return same(kNNrm);
    case kCrs: return same(kNCrs);
    case kDp3: return same(kNDp3);
    case kDp4: return same(kNDp4);
    case kAbs: return same(kNAbs);
    case kSgn: return same(kNSgn);
    case kM33: return same(kNM3x3);
    case kM44: return same(kNM4x4);
    // The two formats name matrix sizes in opposite order: kM34 has three rows of four components,
    // which is the native 4x3 form.
    case kM34: return same(kNM4x3);
    case kDdx: return same(kNDsx);
    case kDdy: return same(kNDsy);
    case kSub:
        // Subtraction is emitted as an addition, a + (-b). The flag is toggled and not set, so an
        // operand that was already negated would turn positive.
        s2.negate = !s2.negate;
        return same(kNAdd);
    case kNeg:
        s1.negate = !s1.negate;
        return same(kNMov);
    case kSat:
        m_emit.instruction(kNMov, {s1}, &d, 0, true);
        return true;
    case kSin:
    case kCos:
        return trigonometry(token, d, s1);
    case kIfe: case kIne: case kIfg: case kIfl: {
        const uint32_t comparison = op == kIfe ? kEq : op == kIne ? kNe : op == kIfg ? kGt : kLt;
        m_emit.instruction(kNIfc, {s1, s2}, nullptr, comparison);
        return true;
    }
    case kEls:
        m_emit.instruction(kNElse, {}, nullptr);
        return true;
    case kEif:
        m_emit.instruction(kNEndif, {}, nullptr);
        return true;
    case kTed: return same(kNTexldl);
    case kTex: return same(kNTexld);
    case kKil: {
        // texkill carries its register in the destination position. The index is taken as a
        // scratch register without a look at the operand's type, so the tested value must have
        // been moved to scratch, which the fragment rewrite is asked for with kKillReadsScratch.
        const Operand killed = temp(m_map.temp(token.source1.index), 0xF);
        m_emit.instruction(kNTexkill, {}, &killed);
        return true;
    }
    case kSge: case kSlt: case kSeq: case kSne:
        // The route that compare() has left for equality needs a predicate. For these programs
        // translateForLimits asks the rewrite for kLowerEquality instead.
        if (m_sm2 && m_map.vertex && (op == kSeq || op == kSne))
            return false;
        compare(op, d, s1, s2);
        return true;
    default:
        // div, sqt, tld and the reserved codes have no native form.
        return false;
    }
}

// What a parameter list names, for the register counts.
enum class Marks { kAll, kSecond, kFirst };

// The first parameter of a declaration is a usage token, and the last four of a float definition
// are raw values. Read as registers, they would add registers the program does not use.
Marks marksOf(uint32_t op)
{
    if (op == kNDcl)
        return Marks::kSecond;
    if (op == kNDef || op == kNDefb || op == kNDefi)
        return Marks::kFirst;
    return Marks::kAll;
}

} // namespace

// Rewrites, translates and counts one program, and leaves summary describing the rewritten form.
// On false nothing has been counted, so the statistics are still those of the program before and
// should not be read.
bool NativeShaderTranslator::translateForLimits(uint8_t shaderType, const uint8_t* program, size_t length,
                                                AgalUsageSummary& summary)
{
    const bool vertex = shaderType == kVertex;
    uint64_t flags = 0;
    if (vertex) {
        // The rewrite has to remove what token() cannot express, such as division and square root,
        // for which it returns false.
        for (RewriteBit bit : {kLowerDivide, kLowerSaturate, kNormalizeThroughScratch, kIndirectThroughAddress,
                               kLowerSquareRoot, kTwoAttributesThroughScratch, kSplitScalarOpcodes,
                               kNarrowNormalizeThroughScratch, kSwizzledCrossThroughScratch,
                               kIndirectSourceThroughScratch, kPowAliasThroughScratch, kCrossAliasThroughScratch,
                               kMatrixAliasThroughScratch, kExpandMaskedMatrices})
            flags |= rewriteFlag(bit);
        if (m_shaderModel2)
            flags |= rewriteFlag(kLowerEquality);
    } else {
        for (RewriteBit bit : {kExpandMatrices, kLowerNormalize, kLowerDivide, kLowerSquareRoot,
                               kMaskedSampleThroughScratch, kKillReadsScratch, kSplitScalarOpcodes,
                               kTwoVaryingsThroughScratch, kSwizzledCoordinateThroughScratch,
                               kSwizzledCrossThroughScratch, kOutputsByMove, kPowAliasThroughScratch,
                               kCrossAliasThroughScratch, kOpaqueCompressedAlpha, kConstantCoordinateThroughScratch,
                               kZeroMissingChannels, kDepthThroughScalar, kTwoConstantsThroughScratch})
            flags |= rewriteFlag(bit);
        // Bits 3 and 33 of the fragment set select nothing.
        flags |= uint64_t(1) << 3 | uint64_t(1) << 33;
        if (m_shaderModel2)
            flags |= rewriteFlag(kLegalizeSwizzles);
    }
    std::vector<uint8_t> rewritten;
    if (!rewriteAgalProgram(program, length, flags, rewritten, summary))
        return false;
    // An empty result leaves the caller's bytes in use. Otherwise the summary is built again,
    // because rewritten code can use literals that translate() has to define. program then points
    // into the local vector, which lives until this function returns.
    if (!rewritten.empty()) {
        summarizeAgalProgram(rewritten.data(), rewritten.size(), summary);
        program = rewritten.data();
        length = rewritten.size();
    }
    // The token stream lives only for the count.
    std::vector<uint32_t> tokens;
    if (!translate(shaderType, program, length, summary, tokens))
        return false;
    count(tokens);
    return true;
}

bool NativeShaderTranslator::translate(uint8_t shaderType, const uint8_t* program, size_t length,
                                       AgalUsageSummary& summary, std::vector<uint32_t>& tokens) const
{
    const bool vertex = shaderType == kVertex;
    const Header header = Header::read(program);
    // Versions above 1 become shader model 3. Version 1 becomes 2.0 in shader model 2 mode and 2.1
    // otherwise. The first token of a vertex program is then 0xFFFE0300, 0xFFFE0200 or 0xFFFE0201
    // respectively.
    const bool model3 = header.version > 1;
    const uint32_t minor = model3 ? 0 : (m_shaderModel2 ? 0 : 1);
    const uint32_t major = model3 ? 3 : 2;
    RegisterMap map{vertex, model3, 0, 0, 0};
    if (summary.readsInstanceId) {
        // The instance id takes the highest free attribute; with all
        // sixteen in use there is none, and the program has no native form.
        int32_t slot = 15;
        while (slot >= 0 && summary.attributes[slot])
            --slot;
        if (slot < 0)
            return false;
        map.instanceSlot = uint32_t(slot);
        // Marking the slot as used lets the attribute loop below declare it like the other inputs.
        summary.attributes[slot] = 0xF;
    }
    // Literals and scratch registers sit above the files of a limits row:
    // row 0 in shader-model-2 mode, else the row numbered by the version.
    const AgalLimits& row = kAgalLimitsRows[m_shaderModel2 ? 0 : std::min<uint32_t>(header.version, 5)];
    // Starting above the registers a program may use itself keeps the added ones from colliding
    // with them. With 128 constants in the row, literal 2 would become constant 130.
    map.literalBase = vertex ? row.vertexConstants : row.fragmentConstants;
    map.scratchBase = row.temporaries;

    tokens.push_back((vertex ? 0xFFFE0000u : 0xFFFF0000u) | major << 8 | minor);
    Emitter emit(tokens, vertex);
    if (!vertex) {
        for (uint32_t v = 0; v < std::size(summary.varyings); ++v) {
            if (!summary.varyings[v])
                continue;
            if (model3)
                emit.declare(kUsageTexcoord | v << 16, {kRInput, v});
            else
                emit.declare(0, {kRTexture, v});
        }
        for (uint32_t k = 0; k < std::size(summary.fragmentSamplers); ++k) {
            const uint64_t sampler = summary.fragmentSamplers[k];
            // A slot counts as used when the token stored for it has the sampler type.
            if (sampler_token::type(sampler) != kSampler)
                continue;
            const uint32_t textureType = sampler_token::dimension(sampler) == 1 ? 3 : 2;
            emit.declare(textureType << 27, {kRSampler, k});
        }
    } else {
        for (uint32_t a = 0; a < std::size(summary.attributes); ++a) {
            if (summary.attributes[a])
                emit.declare(kUsageTexcoord | a << 16, {kRInput, a});
        }
        // Shader model 3 vertex outputs share one register type, so each gets a usage that can be
        // matched with the fragment inputs, and position takes register 11. Earlier models have a
        // separate register type for position, and no outputs are declared.
        if (model3) {
            for (uint32_t v = 0; v < std::size(summary.varyings); ++v) {
                if (summary.varyings[v])
                    emit.declare(kUsageTexcoord | v << 16, {kROutput, v});
            }
            emit.declare(kUsagePosition, {kROutput, 11});
        }
    }
    for (uint32_t j = 0; j < 4; ++j) {
        // Translation adds uses of its own that the literal masks do not show: trigonometry reads
        // literals 1 to 3 and comparisons read literal 0. Without these two flags such literals
        // would be read but not defined.
        const bool used = summary.literals[j] || summary.usesTrigonometry || (j == 0 && summary.usesKillOrCompare);
        if (used)
            emit.define(map.literal(j), literalVector(int32_t(j)));
    }
    TokenTranslation translation(emit, map, m_shaderModel2);
    const size_t programTokens = tokenCount(length);
    for (size_t n = 0; n < programTokens; ++n) {
        if (!translation.token(Token::read(tokenAt(program, n))))
            return false;
    }
    if (vertex) {
        const Operand position{model3 ? NativeRegisterRef{kROutput, 11} : NativeRegisterRef{kRRasterOut, 0}, 0xF};
        const NativeRegisterRef outpos = map.temp(4);
        // Computes out.wwww * c254 + out. Scaling by w turns the shift into a fixed amount after
        // the division by w, provided the w of c254 is zero. It has to come last, once the program
        // has finished writing the temporary. Constant 254 is not defined in the stream, and its
        // use here adds to the constant count.
        emit.instruction(kNMad, {Operand{outpos, 0xFF}, Operand{{kRConst, 254}, 0xE4}, Operand{outpos, 0xE4}},
                         &position);
    }
    return true;
}

void NativeShaderTranslator::count(const std::vector<uint32_t>& tokens)
{
    m_stats = NativeShaderStats();
    // Sets make a register that is used many times count once.
    std::set<uint32_t> temporaries;
    std::set<uint32_t> constants;
    std::set<uint32_t> inputs;
    std::set<uint32_t> textureResults;
    // Register types other than these three, such as address, sampler and predicate, are passed
    // over.
    auto mark = [&](uint32_t parameter) {
        const uint32_t type = typeOf(parameter);
        if (type == kRTemp)
            temporaries.insert(numberOf(parameter));
        else if (type == kRConst)
            constants.insert(numberOf(parameter));
        else if (type == kRInput)
            inputs.insert(numberOf(parameter));
    };
    // Index 0 holds the version token, which is not an instruction.
    size_t i = 1;
    while (i < tokens.size()) {
        const uint32_t instruction = tokens[i];
        const uint32_t op = instruction & 0xFFFF;
        const size_t parameters = (instruction >> 24) & 0xF;
        const uint32_t* p = tokens.data() + i + 1;
        // Keeps the reads inside the vector when an instruction claims more parameters than are
        // left. The step at the end of the loop then goes past the end and stops it.
        const size_t available = std::min(parameters, tokens.size() - i - 1);
        if (op < kCostedOpcodes) {
            m_stats.instructionSlots += kSlotCosts.at[op].alu + kSlotCosts.at[op].texture;
            m_stats.aluSlots += kSlotCosts.at[op].alu;
            m_stats.textureSlots += kSlotCosts.at[op].texture;
        }
        if (op == kNTexkill && available >= 1) {
            mark(p[0]);
            // A kill on a temporary counts as a dependent read. It also enters the register as a
            // texture result, so a later sample into that register counts as well.
            if (typeOf(p[0]) == kRTemp) {
                ++m_stats.dependentReads;
                textureResults.insert(numberOf(p[0]));
            }
        } else if ((op == kNTexld || op == kNTexldl) && available >= 3) {
            // p[0] is the destination and p[1] the coordinate. A first sample into r0 at an input
            // coordinate adds nothing. A second one into r0 that also takes its coordinate from r0
            // adds two, one for the reused result register and one for the temporary coordinate.
            if (typeOf(p[0]) == kRTemp) {
                if (textureResults.count(numberOf(p[0])))
                    ++m_stats.dependentReads;
                else
                    textureResults.insert(numberOf(p[0]));
            }
            if (typeOf(p[1]) == kRTemp)
                ++m_stats.dependentReads;
            for (size_t k = 0; k < available; ++k)
                mark(p[k]);
        } else {
            switch (marksOf(op)) {
            case Marks::kSecond:
                if (available >= 2)
                    mark(p[1]);
                break;
            case Marks::kFirst:
                if (available >= 1)
                    mark(p[0]);
                break;
            case Marks::kAll:
                for (size_t k = 0; k < available; ++k) {
                    if (!(op == kNElse || op == kNEndif))
                        mark(p[k]);
                }
                break;
            }
        }
        i += 1 + parameters;
    }
    m_stats.temporaries = int32_t(temporaries.size());
    m_stats.constants = int32_t(constants.size());
    m_stats.inputs = int32_t(inputs.size());
    const bool sm2 = m_shaderModel2;
    // The limits follow the mode of the translator alone, not the version written into the stream.
    m_stats.fragmentInstructionLimit = sm2 ? 96 : 2048;
    m_stats.vertexInstructionLimit = sm2 ? 256 : 2048;
    m_stats.aluLimit = sm2 ? 64 : 2048;
    m_stats.textureLimit = sm2 ? 32 : 2048;
    m_stats.fragmentConstantLimit = sm2 ? 32 : 1024;
    m_stats.vertexConstantLimit = sm2 ? 256 : 1024;
    m_stats.temporaryLimit = 12;
    m_stats.inputLimit = sm2 ? 8 : 16;
    m_stats.dependentReadLimit = sm2 ? 4 : 2048;
}

// Stops at the first limit exceeded, so the order of the tests decides which message a program
// over several limits gets. ALU and texture slots are limited separately for fragment programs,
// while a vertex program has just its instruction total.
bool checkNativeLimits(const NativeShaderStats& s, AgalErrorReport* report, bool isVertex)
{
    auto over = [&](int32_t id, int32_t limit, int32_t count) {
        return reportNativeLimitError(report, id, limit, count, isVertex);
    };
    if (isVertex) {
        if (s.instructionSlots > s.vertexInstructionLimit)
            return over(kErrNativeInstructions, s.vertexInstructionLimit, s.instructionSlots);
        if (s.constants > s.vertexConstantLimit)
            return over(kErrNativeConstants, s.vertexConstantLimit, s.constants);
    } else {
        if (s.instructionSlots > s.fragmentInstructionLimit)
            return over(kErrNativeInstructions, s.fragmentInstructionLimit, s.instructionSlots);
        if (s.aluSlots > s.aluLimit)
            return over(kErrNativeAlu, s.aluLimit, s.aluSlots);
        if (s.textureSlots > s.textureLimit)
            return over(kErrNativeTexture, s.textureLimit, s.textureSlots);
        if (s.constants > s.fragmentConstantLimit)
            return over(kErrNativeConstants, s.fragmentConstantLimit, s.constants);
    }
    if (s.inputs > s.inputLimit)
        return over(kErrNativeInputs, s.inputLimit, s.inputs);
    if (s.temporaries > s.temporaryLimit)
        return over(kErrNativeTemporaries, s.temporaryLimit, s.temporaries);
    // Unlike the other limits this one is exclusive. In shader model 2 mode it is 4, so 3 reads
    // pass and 4 fail, and the message gives 3 as the maximum.
    if (s.dependentReads >= s.dependentReadLimit)
        return over(kErrNativeDependentReads, s.dependentReadLimit - 1, s.dependentReads);
    if (s.unusedCount > s.unusedLimit)
        return over(kErrNativeTexture, s.unusedLimit, s.unusedCount);
    return true;
}

// Returns true for a program that cannot be translated, since there is no stream to measure. When
// that happens to the vertex program, the fragment program is not examined and its summary stays
// as it was.
bool checkNativeProgramLimits(bool shaderModel2, const uint8_t* vertex, size_t vertexLength,
                              AgalUsageSummary& vertexSummary, const uint8_t* fragment, size_t fragmentLength,
                              AgalUsageSummary& fragmentSummary, AgalErrorReport* report)
{
    NativeShaderTranslator translator(shaderModel2);
    if (!translator.translateForLimits(kVertex, vertex, vertexLength, vertexSummary))
        return true;
    if (!checkNativeLimits(translator.stats(), report, true))
        return false;
    if (!translator.translateForLimits(kFragment, fragment, fragmentLength, fragmentSummary))
        return true;
    return checkNativeLimits(translator.stats(), report, false);
}

} // namespace coreplayer::agal
