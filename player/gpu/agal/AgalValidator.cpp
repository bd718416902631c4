/*
 * Checks a shader program in one forward pass, the header first and then each token, stopping at
 * the first broken rule. A token goes through opcode, source, nesting, destination and texture
 * checks in that order. The order matters because sources are judged against the temporaries
 * written before the token, while the destination check records the token's own write. State that
 * spans tokens, such as open conditional blocks, written outputs and sampler settings, lives in
 * one walk object. The operand and register index checks keep no state and receive what they need
 * as parameters.
 */
#include "player/gpu/agal/AgalValidator.h"


#include "player/gpu/device3d/SamplerToken.h"

namespace coreplayer::agal {

namespace {

constexpr const char* kSource1Name = "source operand 1";
constexpr const char* kSource2Name = "source operand 2";
constexpr const char* kDestinationName = "destination operand";
constexpr int32_t kMaxNesting = 4;

bool operandError(AgalErrorReport* report, int32_t id, int32_t value = 0)
{
    // The tests of the form "condition || operandError(...)" depend on reportError returning
    // false, which turns a filed message into a failed check.
    return reportError(report, ErrorKind::kOperand, id, value);
}

// These types may be written by a relaxed program. A literal is not among them, so relaxed mode
// can read one but not write it.
bool isRewriteType(uint8_t type) { return type == kScratch || type == kInline || type == kAddress; }

// Script programs have type values up to 15, so bits 4 to 7 must be clear. Relaxed mode frees bit
// 4 as well, which admits values up to 31.
uint8_t reservedTypeBits(bool relaxed) { return relaxed ? 0xE0 : 0xF0; }

bool checkSampler(uint64_t operand, uint8_t kind, uint8_t shaderType, bool relaxed, const AgalLimits& row,
                  AgalErrorReport* report)
{
    namespace st = sampler_token;
    if (!checkAgalRegisterIndex(kSampler, st::registerNumber(operand), shaderType, row, report))
        return false;
    // In a row without vertex samplers the index check above accepts numbers up to 65535, so this
    // test is what rejects the operand.
    if (shaderType == kVertex && row.vertexSamplers == 0)
        return operandError(report, kErrSamplerInVertex);
    if (!(kind & kSamplerOperand))
        return operandError(report, kErrSamplerNotSecond);
    const uint32_t dimension = st::dimension(operand);
    const uint32_t filter = st::filter(operand);
    // For dimension 1 each nonzero wrap value is refused here, 4 and above included, so the
    // general wrap test further down matters for dimension 0 alone.
    if (dimension == 1 && st::wrap(operand) != 0)
        return operandError(report, kErrCubeWrap);
    if (dimension > 1)
        return operandError(report, kErrSamplerDimension, int32_t(dimension));
    // Filters 2 to 5 are legal in a fragment program, so a vertex program gets a message of its
    // own for them. From 6 up they are refused for both.
    if (filter >= 2 && filter <= 5 && shaderType == kVertex)
        return operandError(report, kErrAnisotropicInVertex, int32_t(filter));
    if (filter >= 6)
        return operandError(report, kErrSamplerFilter, int32_t(filter));
    if (st::mipFilter(operand) >= 3)
        return operandError(report, kErrSamplerMipmap, int32_t(st::mipFilter(operand)));
    if (st::wrap(operand) >= 4)
        return operandError(report, kErrSamplerWrap, int32_t(st::wrap(operand)));
    const uint32_t allowedSpecial = relaxed ? 0xC : 0x4;
    // The field is a set of flags, and a bit outside the allowed ones fails. With 0x4 allowed, a
    // value of 0x6 leaves 0x2 and is refused. Relaxed mode also lets 0x8 through.
    if (st::special(operand) & ~allowedSpecial)
        return operandError(report, kErrSamplerSpecial, int32_t(st::special(operand)));
    return true;
}

// Indirect reads happen in vertex programs only, so the index register is
// bounded as a vertex program's.
bool checkIndexRegister(const Source& source, bool relaxed, const TemporaryMasks& written, const AgalLimits& row,
                        AgalErrorReport* report, uint8_t versionByte)
{
    if (!checkAgalRegisterIndex(source.indexType, source.index, kVertex, row, report))
        return false;
    switch (source.indexType) {
    case kAttribute:
    case kConstant:
        return true;
    case kTemporary: {
        const uint8_t mask = written.masks[source.index];
        if (mask == 0)
            return operandError(report, kErrTemporaryUnwritten);
        // Just the component that supplies the index has to be written: a mask of 0x2 satisfies
        // indexComponent 1 but not indexComponent 0.
        if (mask != 0xF && !(mask & (1u << source.indexComponent)))
            return operandError(report, kErrTemporaryComponentUnwritten);
        return true;
    }
    case kInstanceId:
        return versionByte > 2 || operandError(report, kErrInstanceIdVersion);
    case kScratch:
    case kInline:
    case kAddress:
        // Only the rewrite pass writes these; a script program naming one
        // fails without a message of its own.
        return relaxed;
    default:
        return operandError(report, kErrIndirectSourceType);
    }
}

bool checkDirectRead(const Source& source, uint8_t kind, uint8_t shaderType, bool relaxed,
                     const TemporaryMasks& written, const AgalLimits& row, AgalErrorReport* report)
{
    // The offset and index fields have no meaning in a direct read, and leftovers in them are
    // refused instead of ignored.
    if (source.offset || source.indexType || source.indexComponent)
        return operandError(report, kErrIndirectFieldsNotZero);
    if (!checkAgalRegisterIndex(source.type, source.index, shaderType, row, report))
        return false;
    // A matrix operand also reads the rows after the one it names, so those have to exist too. A
    // kMatrix4 operand at constant 126 needs 127, 128 and 129 to lie inside the file.
    const uint32_t following = (kind & kMatrix4) ? 3 : (kind & kMatrix3) ? 2 : 0;
    for (uint32_t r = 1; r <= following; ++r) {
        if (!checkAgalRegisterIndex(source.type, uint32_t(source.index) + r, shaderType, row, report))
            return false;
    }
    if ((kind & kScalar) && !isReplicatedSwizzle(source.swizzle))
        return operandError(report, kErrScalarSwizzle);
    switch (source.type) {
    case kAttribute:
        return shaderType != kFragment || operandError(report, kErrAttributeReadInFragment);
    case kConstant:
        return true;
    case kTemporary: {
        const uint8_t mask = written.masks[source.index];
        if (mask == 0)
            return operandError(report, kErrTemporaryUnwritten);
        // In a relaxed fragment program one written component is enough. Otherwise the components
        // the swizzle selects must be among those written: reading x and z (0x5) after writing x
        // and y (0x3) leaves 0x4 and fails.
        if ((relaxed && shaderType == kFragment) || mask == 0xF)
            return true;
        return (source.componentMask() & ~mask) == 0 || operandError(report, kErrTemporaryComponentUnwritten);
    }
    case kOutput:
        return operandError(report, kErrOutputRead);
    case kVarying:
        return shaderType != kVertex || operandError(report, kErrVaryingReadInVertex);
    case kInstanceId:
        return shaderType != kFragment || operandError(report, kErrInstanceIdInFragment);
    case kLiteral:
    case kScratch:
    case kInline:
    case kAddress:
        return relaxed || operandError(report, kErrUnknownRegister);
    default:
        return operandError(report, kErrUnknownRegister);
    }
}

// The masks of temporaries written, as the conditional blocks nest: a
// block's writes reach the code after it only when both of its branches
// made them.
struct Nesting {
    TemporaryMasks root;
    // Slot depth - 1 of these arrays belongs to the innermost open block.
    TemporaryMasks thenMasks[kMaxNesting];
    TemporaryMasks elseMasks[kMaxNesting];
    bool elseSeen[kMaxNesting] = {};
    // Reads are checked against these masks and writes land in them, so the other checks need not
    // know which branch is open. The pointer aims into this same object, so a copied Nesting would
    // go on using the original's masks.
    TemporaryMasks* current = &root;
    int32_t depth = 0;
};

// Carries what the checks of one token need to know about the tokens before it. The header and the
// limits row are held by reference, so both must outlive the walk.
class ProgramWalk {
public:
    ProgramWalk(const Header& header, const AgalLimits& row, int32_t rowIndex, bool relaxed,
                AgalErrorReport* report)
        : m_header(header), m_row(row), m_rowIndex(rowIndex), m_relaxed(relaxed), m_report(report)
    {
    }

    bool token(const uint8_t* bytes, uint32_t n);
    // Meant to be called after the last token, since a block left open shows only once the program
    // has ended.
    bool finish() const { return m_nesting.depth == 0 || fail(ErrorKind::kNameToken, kErrOpenConditional); }

private:
    bool fail(ErrorKind kind, int32_t id, int32_t value = 0, const OpcodeInfo* opcode = nullptr) const
    {
        return reportError(m_report, kind, id, value, opcode);
    }
    bool failAtToken(int32_t id) const { return fail(ErrorKind::kNameValueToken, id, int32_t(m_n)); }
    bool checkOpcode(uint32_t op) const;
    bool checkSources(const Token& token, const OpcodeInfo& info) const;
    bool checkNesting(uint32_t op);
    bool checkDestination(const Token& token, const OpcodeInfo& info);
    bool checkTexture(const Token& token);
    // The operand checks receive no operand name, so it is left in the report for their messages
    // and has to be updated before each operand is checked.
    void setOperandName(const char* name) const
    {
        if (m_report && m_report->environment)
            m_report->operandName = name;
    }

    const Header& m_header;
    const AgalLimits& m_row;
    int32_t m_rowIndex;
    bool m_relaxed;
    AgalErrorReport* m_report;
    Nesting m_nesting;
    uint8_t m_outputs[4] = {};
    uint64_t m_samplers[16] = {};
    bool m_samplerSeen[16] = {};
    uint32_t m_n = 0;
    // No opcode has this value, so the first token sees no predecessor.
    uint32_t m_previousOp = ~0u;
};

bool ProgramWalk::checkOpcode(uint32_t op) const
{
    // This has to come first, because op indexes the opcode table on the next line and again in
    // token().
    if (op >= kOpcodeCount)
        return fail(ErrorKind::kNameValueToken, kErrOpcodeRange, int32_t(op));
    const OpcodeInfo& info = kOpcodes[op];
    // These codes have a table entry, which goes to the error report, but a program may not use
    // them in either mode.
    if ((op >= kReserved34 && op <= kTed) || op == kSgn)
        return fail(ErrorKind::kNameOpcodeToken, kErrOpcodeNotImplemented, 0, &info);
    if (m_header.shaderType == kVertex && (op == kDdx || op == kDdy || op == kKil || op == kTex))
        return fail(ErrorKind::kNameOpcodeToken, kErrFragmentOnlyOpcode, 0, &info);
    // The range depends on how the opcodes are numbered: one added between kDdx and kEif would be
    // refused for rows 0 and 1 as well.
    if (m_rowIndex <= 1 && op >= kDdx && op <= kEif)
        return fail(ErrorKind::kNameOpcodeToken, kErrNeedsVersion2, 0, &info);
    return true;
}

bool ProgramWalk::checkSources(const Token& token, const OpcodeInfo& info) const
{
    const uint8_t versionByte = uint8_t(m_header.version);
    setOperandName(kSource1Name);
    // Both operands are validated whatever the opcode is. One of kind kNone has to be zero, so
    // stray bits in an unused field fail the token.
    if (!validateAgalOperand(token.source1.bits(), info.source1, m_header.shaderType, m_relaxed, *m_nesting.current,
                             m_row, m_report, versionByte))
        return false;
    setOperandName(kSource2Name);
    if (!validateAgalOperand(token.source2, info.source2, m_header.shaderType, m_relaxed, *m_nesting.current, m_row,
                             m_report, versionByte))
        return false;
    const uint32_t op = token.opcode;
    if (readsNoSource(op))
        return true;
    const Source source2 = token.source2Operand();
    if (isTwoSource(op)) {
        // Conditional opcodes may compare two constants, while the other two-source opcodes may
        // not, even in relaxed mode. The branch below applies a similar rule to one-source
        // opcodes, with kMov and relaxed programs exempt.
        if (token.source1.type == kConstant && source2.type == kConstant && !isConditionalOpen(op))
            return failAtToken(kErrBothConstants);
        if (isMatrix(op) && source2.swizzle != Source::kIdentity)
            return fail(ErrorKind::kNameOpcodeToken, kErrMatrixSwizzle, 0, &info);
    } else if (op != kMov && !m_relaxed && token.source1.type == kConstant) {
        return failAtToken(kErrBothConstants);
    }
    // The texture opcodes are left out because their second operand holds sampler settings, where
    // the indirect flag would be read from unrelated bits.
    if (isTwoSource(op) && op != kTex && op != kTld && token.source1.indirect() && source2.indirect())
        return fail(ErrorKind::kNameOpcodeToken, kErrBothIndirect, 0, &info);
    const bool comparison = isConditionalOpen(op) || op == kSge || op == kSlt || op == kSeq || op == kSne;
    // The raw 64 bits are compared, so one register with two different swizzles counts as two
    // operands and passes: x against y of the same temporary is a real comparison.
    if (m_rowIndex >= 2 && comparison && token.source1.bits() == token.source2)
        return failAtToken(kErrConstantCondition);
    return true;
}

bool ProgramWalk::checkNesting(uint32_t op)
{
    Nesting& nest = m_nesting;
    if (isConditionalOpen(op)) {
        // The row's limit and the array size both apply. At depth 4 a further block would need
        // slot 4 of arrays that end at slot 3.
        if (nest.depth >= m_row.nesting || nest.depth >= kMaxNesting)
            return failAtToken(kErrNestingOverflow);
        nest.elseSeen[nest.depth] = false;
        // The then branch works on a copy of what has been written so far, so its writes stay out
        // of the enclosing masks while the block is open.
        nest.thenMasks[nest.depth] = *nest.current;
        nest.current = &nest.thenMasks[nest.depth];
        ++nest.depth;
    } else if (op == kEls) {
        // elseSeen is kept per level, so the else of a nested block does not use up that of the
        // block around it.
        if (nest.depth < 1 || nest.elseSeen[nest.depth - 1])
            return failAtToken(kErrBrokenElse);
        const int32_t level = nest.depth - 1;
        nest.elseSeen[level] = true;
        // The else branch starts from what the then branch had written at
        // the outermost level, and from the enclosing then branch deeper in.
        nest.elseMasks[level] = nest.depth == 1 ? *nest.current : nest.thenMasks[nest.depth - 2];
        nest.current = &nest.elseMasks[level];
    } else if (op == kEif) {
        if (nest.depth <= 0)
            return failAtToken(kErrNestingUnderflow);
        const int32_t level = nest.depth - 1;
        // The masks the enclosing code was writing to: the root at the outermost level, otherwise
        // whichever branch of the enclosing block is open.
        TemporaryMasks* enclosing = level == 0 ? &nest.root
                                    : nest.elseSeen[level - 1] ? &nest.elseMasks[level - 1]
                                                               : &nest.thenMasks[level - 1];
        // A block without an else may be skipped altogether, so nothing it wrote is carried out to
        // the code after it.
        if (nest.elseSeen[level]) {
            for (int32_t t = 0; t < 26; ++t)
                enclosing->masks[t] |= nest.thenMasks[level].masks[t] & nest.elseMasks[level].masks[t];
        }
        nest.current = enclosing;
        --nest.depth;
        // An end directly after the opening or the else closes a branch with no token in it.
        // token() updates m_previousOp after its checks, so here it still names the token before
        // this one.
        if (isConditionalOpen(m_previousOp) || m_previousOp == kEls)
            return failAtToken(kErrEmptyBranch);
    }
    return true;
}

bool ProgramWalk::checkDestination(const Token& token, const OpcodeInfo& info)
{
    const Destination& d = token.destination;
    if (!info.hasDestination)
        return d.bits() == 0 || fail(ErrorKind::kNameOpcodeToken, kErrDestinationNotZero, 0, &info);
    setOperandName(kDestinationName);
    const uint8_t shader = m_header.shaderType;
    if (!checkAgalRegisterIndex(d.type, d.index, shader, m_row, m_report))
        return false;
    if (d.mask > 15 || (d.type & reservedTypeBits(m_relaxed)))
        return operandError(m_report, kErrReservedBits);
    switch (d.type) {
    case kAttribute:
        return operandError(m_report, kErrAttributeWritten);
    case kConstant:
        return operandError(m_report, kErrConstantWritten);
    case kOutput:
        if (shader == kFragment && d.mask != 0xF)
            return operandError(m_report, kErrColorOutputMask);
        break;
    case kVarying:
        if (shader == kFragment)
            return operandError(m_report, kErrVaryingWrittenInFragment);
        break;
    case kSampler:
        return operandError(m_report, kErrSamplerWritten);
    case kDepthOutput:
        if (shader == kFragment && d.mask != 1)
            return operandError(m_report, kErrDepthMask);
        break;
    case kInstanceId:
        return operandError(m_report, kErrInstanceIdWritten);
    case kTemporary:
        break;
    default:
        // Reached by the types that no case names. In relaxed mode the scratch, inline and address
        // registers pass, and the rest count as unknown.
        if (!(m_relaxed && isRewriteType(d.type)))
            return operandError(m_report, kErrUnknownRegister);
    }
    if (d.mask == 0)
        return operandError(m_report, kErrMaskZero);
    if (info.destinationXyz && d.mask != 0x7)
        return fail(ErrorKind::kNameOpcodeToken, kErrDestinationMaskXyz, 0, &info);
    if (d.type == kOutput) {
        // An output written inside a block would depend on the path taken, so the write has to
        // stand outside.
        if (m_nesting.depth != 0)
            return failAtToken(kErrOutputInConditional);
        // A fragment program has to write a color output with the full mask, so a second write to
        // the same one necessarily overlaps the first. A vertex program may build its output from
        // several partial writes.
        if (shader == kFragment && (m_outputs[d.index] & d.mask))
            return failAtToken(kErrColorWrittenTwice);
        m_outputs[d.index] |= d.mask;
    } else if (d.type == kDepthOutput && m_nesting.depth != 0) {
        return failAtToken(kErrOutputInConditional);
    } else if (d.type == kTemporary) {
        // The sources of this token have been checked by now, so a first write to a temporary
        // cannot satisfy a read of it in the same token.
        m_nesting.current->masks[d.index] |= d.mask;
    }
    return true;
}

bool ProgramWalk::checkTexture(const Token& token)
{
    const uint32_t op = token.opcode;
    if (op == kTld && m_header.shaderType == kFragment)
        return fail(ErrorKind::kNameOpcodeToken, kErrVertexOnlyOpcode, 0, &kOpcodes[kTld]);
    if (op == kTld && m_header.version < 4)
        return fail(ErrorKind::kNameToken, kErrVertexTextureVersion);
    if (op != kTex && op != kTld)
        return true;
    // Inside a block a fragment program may sample only at a coordinate taken straight from a
    // varying. The derivatives that choose a mip level are not dependable for a value computed
    // under a condition.
    if (m_nesting.depth != 0 && m_header.shaderType == kFragment && token.source1.type != kVarying)
        return failAtToken(kErrComputedCoordinateInIf);
    const uint32_t index = sampler_token::registerNumber(token.source2);
    if (index >= 16)
        return true;
    constexpr uint64_t kSpecialBits = uint64_t(0xF) << 48;
    if (m_samplerSeen[index]) {
        // Uses of one sampler must agree in everything but the special flags in bits 48 to 51.
        // Those are masked out of the comparison and gathered instead, so 0x0 followed by 0x4
        // passes and leaves 0x4 stored.
        if ((m_samplers[index] & ~kSpecialBits) != (token.source2 & ~kSpecialBits))
            return failAtToken(kErrSamplerDiffers);
        m_samplers[index] |= token.source2 & kSpecialBits;
    } else {
        m_samplerSeen[index] = true;
        m_samplers[index] = token.source2;
    }
    return true;
}

bool ProgramWalk::token(const uint8_t* bytes, uint32_t n)
{
    m_n = n;
    if (m_report && m_report->environment)
        m_report->setTokenNumber(n);
    const Token token = Token::read(bytes);
    const uint32_t op = token.opcode;
    if (!checkOpcode(op))
        return false;
    const OpcodeInfo& info = kOpcodes[op];
    if (!checkSources(token, info) || !checkNesting(op) || !checkDestination(token, info))
        return false;
    if ((op == kDdx || op == kDdy) && m_nesting.depth != 0)
        return failAtToken(kErrDerivativeInIf);
    if (!checkTexture(token))
        return false;
    // n counts from 1, so a program with exactly as many tokens as the row allows passes and one
    // more fails.
    if (!m_relaxed && n > m_row.tokens)
        return failAtToken(kErrTooManyTokens);
    m_previousOp = op;
    return true;
}

bool versionAllowed(uint32_t version, int32_t level)
{
    // Versions 0 and 1 work at each level and reach the last line. Versions from 5 up are refused
    // before this is called.
    if (version == 2)
        return level >= 2;
    if (version == 3)
        return level >= 4;
    if (version == 4)
        return level >= 5;
    return true;
}

} // namespace

bool checkAgalRegisterIndex(uint8_t type, uint32_t index, uint8_t shaderType, const AgalLimits& row,
                            AgalErrorReport* report)
{
    switch (type) {
    case kAttribute:
        return index < row.attributes || operandError(report, kErrAttributeIndex);
    case kConstant:
        if (shaderType == kVertex)
            return index < row.vertexConstants || operandError(report, kErrConstantIndex);
        if (shaderType == kFragment)
            return index < row.fragmentConstants || operandError(report, kErrConstantIndex);
        return true;
    case kTemporary:
        return index < row.temporaries || operandError(report, kErrTemporaryIndex);
    case kOutput:
        // A vertex program has output 0 alone, whatever the row allows a fragment program.
        return (shaderType == kVertex ? index == 0 : index < row.outputs) || operandError(report, kErrOutputIndex);
    case kVarying:
        return index < row.varyings || operandError(report, kErrVaryingIndex);
    case kSampler:
        // With zero vertex samplers the subtraction wraps round to 65535, which leaves the
        // rejection to the sampler check and its more specific message.
        if (shaderType == kVertex)
            return index <= uint16_t(row.vertexSamplers - 1) || operandError(report, kErrSamplerIndex);
        return index < row.fragmentSamplers || operandError(report, kErrSamplerIndex);
    case kDepthOutput:
        if (shaderType == kVertex)
            return operandError(report, kErrDepthInVertex);
        return index < row.depthOutputs || operandError(report, kErrDepthIndex);
    case kInstanceId:
    case kLiteral:
    case kScratch:
    case kInline:
    case kAddress:
        return true;
    default:
        return operandError(report, kErrUnknownRegister);
    }
}

bool validateAgalOperand(uint64_t operand, uint8_t kind, uint8_t shaderType, bool relaxed,
                         const TemporaryMasks& written, const AgalLimits& row, AgalErrorReport* report,
                         uint8_t versionByte)
{
    if (kind == kNone)
        return operand == 0 || operandError(report, kErrUnusedOperand);
    const Source source = Source::fromBits(operand);
    // The type field means the same in both operand layouts, so it is looked at first. The other
    // bits of a sampler have their own meaning and could trip the reserved-bit test below.
    if (source.type == kSampler)
        return checkSampler(operand, kind, shaderType, relaxed, row, report);
    if (kind & kSamplerOperand)
        return operandError(report, kErrSecondNotSampler);
    // Bit 7 is the one flag bit that may be set. Holding indexComponent to 3 here also keeps the
    // shift in checkIndexRegister within the four mask bits.
    if ((source.flags & 0x7F) || source.indexComponent > 3 ||
        ((source.type | source.indexType) & reservedTypeBits(relaxed)))
        return operandError(report, kErrReservedBits);
    if (!source.indirect())
        return checkDirectRead(source, kind, shaderType, relaxed, written, row, report);
    // From here on the read is indirect, which is accepted for a constant in a vertex program and
    // nowhere else.
    if (shaderType == kFragment)
        return operandError(report, kErrIndirectInFragment);
    if (source.type != kConstant)
        return operandError(report, kErrIndirectNotConstant);
    if (kind & kNoIndirect)
        return operandError(report, kErrIndirectNotAllowed);
    return checkIndexRegister(source, relaxed, written, row, report, versionByte);
}

bool validateAgalProgram(const uint8_t* program, size_t length, bool relaxed, int32_t profileLevel,
                         AgalErrorReport* report, const char* programName)
{
    if (report && report->environment)
        report->setProgramName(programName);
    // This test must stay ahead of Header::read, which is given no length and cannot notice a
    // short buffer.
    if (length <= kMinimumLength)
        return reportError(report, ErrorKind::kNameToken, kErrTooShort);
    const Header header = Header::read(program);
    if (header.magic != kMagic)
        return reportError(report, ErrorKind::kNameToken, kErrMagic);
    // The message carries the current version and not the one found, while the profile error below
    // carries the program's own.
    if (header.version >= 5)
        return reportError(report, ErrorKind::kNameValueToken, kErrVersion, int32_t(kCurrentVersion));
    if (header.programTypeId != kProgramTypeId)
        return reportError(report, ErrorKind::kNameToken, kErrProgramType);
    if (header.shaderType >= 2)
        return reportError(report, ErrorKind::kNameToken, kErrShaderType);
    if (!versionAllowed(header.version, profileLevel))
        return reportError(report, ErrorKind::kNameValueToken, kErrVersionForProfile, int32_t(header.version));
    const int32_t rowIndex = agalLimitsRowIndex(header.version, profileLevel);
    ProgramWalk walk(header, kAgalLimitsRows[rowIndex], rowIndex, relaxed, report);
    const size_t tokens = tokenCount(length);
    for (size_t n = 0; n < tokens; ++n) {
        if (!walk.token(tokenAt(program, n), uint32_t(n + 1)))
            return false;
    }
    return walk.finish();
}

} // namespace coreplayer::agal
