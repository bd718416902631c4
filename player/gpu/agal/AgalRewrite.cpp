/*
 * Rewrites a shader program token by token, passing each token through an ordered chain of rules
 * that either copy it or replace it with a short sequence. rewriteAgalProgram starts a Pass on a
 * copy of the header, prepends clears for conditional varyings, feeds it the tokens in order,
 * validates the result and calls itself on that result with the next scratch number. A rule mostly
 * makes one change and leaves the rest to a later pass, so its output must no longer match its own
 * condition or the recursion would run out of scratch registers. The Pass carries one piece of
 * state between tokens: which value the address register currently holds.
 */
#include "player/gpu/agal/AgalRewrite.h"

#include <cstring>
#include <iterator>

#include "player/gpu/agal/AgalFormat.h"
#include "player/gpu/agal/AgalValidator.h"

namespace coreplayer::agal {

namespace {

constexpr int32_t kRelaxedLevel = 5;
constexpr uint8_t kMaskXyz = 0x7;
constexpr uint8_t kMaskXyzw = 0xF;
constexpr uint8_t kSwizzleXyzz = 0xA4;
// Order matters here: legalized returns the first entry that fits, so earlier entries win when
// several agree on the cared-for components.
constexpr uint8_t kSimpleSwizzles[] = {0x00, 0x55, 0xAA, 0xFF, 0xE4, 0xC9, 0xD2, 0x1B};
// Bit 51 of the sampler operand. The texture rules set it on the samples they emit and skip
// samplers that already carry it, which stops the next pass from lowering the same sample again.
constexpr uint64_t kSpecialReadyBit = uint64_t(8) << 48;

// Multiplying by 0x55 copies the two-bit selector into all four fields: selector 2 gives 0xAA.
uint8_t replicated(uint8_t selector) { return uint8_t((selector & 3) * 0x55); }
bool isSimpleSwizzle(uint8_t swizzle)
{
    for (uint8_t simple : kSimpleSwizzles) {
        if (simple == swizzle)
            return true;
    }
    return false;
}
uint32_t readMode(uint64_t sampler) { return uint32_t(sampler >> 40) & 0xF; }
bool specialReady(uint64_t sampler) { return (sampler & kSpecialReadyBit) != 0; }
bool sameRegister(const Destination& d, const Source& s) { return d.type == s.type && d.index == s.index; }
// Scratch registers count as temporaries, so a result already redirected to scratch is not
// redirected again on the next pass.
bool isTemporaryLike(uint8_t type) { return type == kTemporary || type == kScratch; }
// Opcodes for which legalizeSwizzles takes the destination mask as the set of source components
// that matter. Adding an opcode that mixes components would let it change a selector that is still
// read.
bool isComponentWise(uint32_t op)
{
    switch (op) {
    case kMov: case kAdd: case kSub: case kMul: case kDiv: case kRcp: case kMin: case kMax: case kFrc:
    case kSqt: case kRsq: case kPow: case kLog: case kExp: case kSin: case kCos: case kAbs: case kNeg:
    case kSat: case kDdx: case kDdy: case kIfe: case kIne: case kIfg: case kIfl: case kEls: case kEif:
    case kKil: case kSge: case kSlt: case kSeq: case kSne:
        return true;
    default:
        return false;
    }
}

// A pass's view of one token and the output it appends to.
class Pass {
public:
    // Holds a reference to the output, which already contains the header and must outlive the
    // pass. The caller also appends to the same vector before the first token.
    Pass(uint64_t flags, int32_t scratch, std::vector<uint8_t>& out) : m_flags(flags), m_b(scratch), m_out(out) {}

    void rewrite(const Token& token);

private:
    bool has(RewriteBit bit) const { return (m_flags >> bit) & 1; }
    void emit(const Token& token)
    {
        // The position is kept as an offset because resize may move the storage.
        const size_t at = m_out.size();
        m_out.resize(at + kTokenSize);
        token.write(m_out.data() + at);
    }
    void emit(uint32_t op, const Destination& d, const Source& s1, uint64_t s2 = 0)
    {
        Token token;
        token.opcode = op;
        token.destination = d;
        token.source1 = s1;
        token.source2 = s2;
        emit(token);
    }
    void emit(uint32_t op, const Destination& d, const Source& s1, const Source& s2) { emit(op, d, s1, s2.bits()); }

    // Registers are numbered from this pass's own scratch number. The recursion raises that number
    // by one, so a later pass does not reuse this pass's base register.
    Destination scratchDestination(uint8_t mask = kMaskXyzw, int32_t offset = 0) const
    {
        return {uint16_t(m_b + offset), mask, kScratch};
    }
    Source scratchSource(uint8_t swizzle = Source::kIdentity, int32_t offset = 0) const
    {
        Source s;
        s.index = uint16_t(m_b + offset);
        s.swizzle = swizzle;
        s.type = kScratch;
        return s;
    }
    // Callers rely on the first component of literal vector 0 being zero (selector 0) and the
    // second being one (selector 1).
    static Source literalZeroOne(uint8_t selector)
    {
        Source s;
        s.type = kLiteral;
        s.swizzle = replicated(selector);
        return s;
    }
    // [mov S, source] then the token reading S in its place.
    void throughScratch(Token token, bool first, uint8_t replacementSwizzle = Source::kIdentity)
    {
        // The copy applies the operand's own swizzle, so the token afterwards reads the scratch
        // register with the identity swizzle, or with the replacement one, and not with the
        // original.
        const Source original = first ? token.source1 : token.source2Operand();
        emit(kMov, scratchDestination(), original);
        if (first)
            token.source1 = scratchSource(replacementSwizzle);
        else
            token.source2 = scratchSource(replacementSwizzle).bits();
        emit(token);
    }
    // [op S.mask, s1, s2] then [mov D, S].
    void resultThroughScratch(Token token, uint8_t mask)
    {
        // The real destination is written last and keeps its own mask, so the operation can still
        // read a source that shares the destination's register.
        const Destination d = token.destination;
        token.destination = scratchDestination(mask);
        emit(token);
        emit(kMov, d, scratchSource());
    }

    bool addressRegister(const Token& token);
    bool legalizeSwizzles(const Token& token);
    bool pairRules(const Token& token);
    // False when the opcode rules take the token.
    bool splitScalar(const Token& token);
    void opcodeRules(const Token& token);
    bool matrixRules(const Token& token);
    void textureRules(const Token& token);
    void forgetAddressIfWritten(const Destination& d);

    uint64_t m_flags;
    int32_t m_b;
    std::vector<uint8_t>& m_out;
    // The register component last copied into the address register, which lets consecutive reads
    // through the same index share one load. It starts invalid in each pass.
    struct AddressLoad {
        bool valid = false;
        uint8_t type = 0;
        uint16_t number = 0;
        uint8_t component = 0;
    } m_address;
};

// Turns c[t0.x + 3] into a move of t0.x to the address register followed by a read of c[a.x + 3].
// Only the index register is replaced; the operand's offset stays as it was.
bool Pass::addressRegister(const Token& token)
{
    const uint32_t op = token.opcode;
    const Source s2 = token.source2Operand();
    const bool first = token.source1.indirect();
    // For tex and tld the second operand is a sampler, so its bits must not be taken for an
    // indirect source.
    if (!first && !(s2.indirect() && op != kTex && op != kTld))
        return false;
    Source indirect = first ? token.source1 : s2;
    // Already in the wanted form from an earlier pass. Reporting no change lets the remaining
    // rules see the token.
    if (indirect.indexType == kAddress)
        return false;
    // A load is emitted only when the address register does not already hold this exact component.
    if (!(m_address.valid && m_address.type == indirect.indexType && m_address.number == indirect.index &&
          m_address.component == indirect.indexComponent)) {
        Source index;
        index.type = indirect.indexType;
        index.index = indirect.index;
        index.swizzle = replicated(indirect.indexComponent);
        emit(kMov, Destination{0, 0x1, kAddress}, index);
        m_address = {true, indirect.indexType, indirect.index, indirect.indexComponent};
    }
    // The register number and component now name the address register's x, so both become zero.
    indirect.indexType = kAddress;
    indirect.index = 0;
    indirect.indexComponent = 0;
    Token replaced = token;
    if (first)
        replaced.source1 = indirect;
    else
        replaced.source2 = indirect.bits();
    emit(replaced);
    return true;
}

// The first simple swizzle that agrees with the given one on the cared-for
// components; the swizzle itself when none does.
uint8_t legalized(uint8_t swizzle, uint8_t care)
{
    // Takes cared-for selectors from the given swizzle and the others from the table entry; a
    // result equal to the entry means they agree where it matters. Swizzle 0xA4 with care 0x7
    // gives 0xE4 when tried against 0xE4, so 0xE4 is returned.
    for (uint8_t simple : kSimpleSwizzles) {
        uint8_t candidate = 0;
        for (int32_t c = 0; c < 4; ++c) {
            const uint8_t from = (care >> c) & 1 ? swizzle : simple;
            candidate |= uint8_t(((from >> (2 * c)) & 3) << (2 * c));
        }
        if (candidate == simple)
            return simple;
    }
    return swizzle;
}

// First tries to swap an awkward swizzle for a simple one that reads the same needed components.
// If that fails, it builds the operand in scratch one component at a time. It handles one source
// per pass, so when both need copying the second waits for the next pass.
bool Pass::legalizeSwizzles(const Token& token)
{
    const uint32_t op = token.opcode;
    Source s1 = token.source1;
    Source s2 = token.source2Operand();
    const bool s2HasSwizzle = !isTextureSample(op);
    if (isSimpleSwizzle(s1.swizzle) && (!s2HasSwizzle || isSimpleSwizzle(s2.swizzle)))
        return false;
    // Opcodes matched by none of the cases below keep their swizzles as written and have all four
    // components copied.
    uint8_t care = kMaskXyzw;
    bool legalize1 = false;
    bool legalize2 = false;
    if (isComponentWise(op)) {
        care = token.destination.mask;
        legalize1 = legalize2 = true;
    } else if (op == kCrs || op == kDp3) {
        care = kMaskXyz;
        legalize1 = legalize2 = true;
    } else if (op == kTex && ((token.source2 >> 44) & 0xF) == 0) {
        // With this sampler field at zero only x and y of the coordinate are treated as
        // significant.
        care = 0x3;
        legalize1 = true;
    } else if (op == kM33) {
        care = kMaskXyz;
        legalize1 = legalize2 = true;
    }
    if (legalize1)
        s1.swizzle = legalized(s1.swizzle, care);
    if (legalize2)
        s2.swizzle = legalized(s2.swizzle, care);
    Token replaced = token;
    replaced.source1 = s1;
    if (s2HasSwizzle)
        replaced.source2 = s2.bits();
    const bool simple2 = !s2HasSwizzle || isSimpleSwizzle(s2.swizzle);
    if (isSimpleSwizzle(s1.swizzle) && simple2) {
        emit(replaced);
        return true;
    }
    const bool first = !isSimpleSwizzle(s1.swizzle);
    const Source copied = first ? s1 : s2;
    // Each move uses a replicated swizzle, which is itself simple, so these moves pass the check
    // at the top next time. Components outside the care mask are left unwritten in scratch.
    for (int32_t c = 0; c < 4; ++c) {
        if (!((care >> c) & 1))
            continue;
        Source component = copied;
        component.swizzle = replicated(copied.selector(c));
        emit(kMov, scratchDestination(uint8_t(1u << c)), component);
    }
    if (first)
        replaced.source1 = scratchSource();
    else
        replaced.source2 = scratchSource().bits();
    emit(replaced);
    return true;
}

// Rules 3 to 9: two-source shapes, equality, outputs and depth.
bool Pass::pairRules(const Token& token)
{
    // The rules are tried in order and the first match ends the function. A token that also breaks
    // a later rule is caught on the next pass, in its new form.
    const uint32_t op = token.opcode;
    const Source& s1 = token.source1;
    const Source s2 = token.source2Operand();
    const bool twoSource = isTwoSource(op) && !readsNoSource(op);
    if (has(kIndirectSourceThroughScratch) && twoSource && s1.indirect()) {
        throughScratch(token, true);
        return true;
    }
    if (has(kTwoAttributesThroughScratch) && twoSource && s1.type == kAttribute && s2.type == kAttribute) {
        throughScratch(token, true);
        return true;
    }
    // Builds equality from two opposite comparisons and uses two scratch registers. For sne with 2
    // and 3, slt gives 1 and 0 and max gives 1; with equal values both are 0. For seq, sge gives 0
    // and 1 and min gives 0, while equal values give 1 and 1.
    if (has(kLowerEquality) && (op == kSne || op == kSeq)) {
        const uint32_t compare = op == kSne ? kSlt : kSge;
        emit(compare, scratchDestination(), s1, s2);
        emit(compare, scratchDestination(kMaskXyzw, 1), s2, s1);
        emit(op == kSne ? kMax : kMin, token.destination, scratchSource(), scratchSource(Source::kIdentity, 1));
        return true;
    }
    // The copy leaves the selected condition value in the scratch register, and a conditional then
    // reads it back through a replicated x swizzle instead of the identity.
    const uint8_t conditionSwizzle = isConditionalOpen(op) ? 0x00 : Source::kIdentity;
    if (has(kTwoVaryingsThroughScratch) && twoSource && s1.type == kVarying && s2.type == kVarying) {
        throughScratch(token, true, conditionSwizzle);
        return true;
    }
    if (has(kTwoConstantsThroughScratch) && twoSource && s1.type == kConstant && s2.type == kConstant) {
        throughScratch(token, true, conditionSwizzle);
        return true;
    }
    const Destination& d = token.destination;
    const bool writes = op < kOpcodeCount && kOpcodes[op].hasDestination;
    // The plain identity move is exempt because it is what this rule itself emits; without the
    // exemption each pass would rewrite it again.
    if (has(kOutputsByMove) && writes && d.type == kOutput && !(op == kMov && s1.swizzle == Source::kIdentity)) {
        resultThroughScratch(token, kMaskXyzw);
        return true;
    }
    // Computes only the x component in scratch and moves it out with a replicated swizzle, so the
    // final move no longer meets this condition.
    if (has(kDepthThroughScalar) && writes && d.type == kDepthOutput &&
        (!isReplicatedSwizzle(s1.swizzle) || (twoSource && !isReplicatedSwizzle(s2.swizzle)))) {
        Token scalar = token;
        scalar.destination = scratchDestination(0x1);
        emit(scalar);
        emit(kMov, d, scratchSource(0x00));
        return true;
    }
    return false;
}

bool Pass::splitScalar(const Token& token)
{
    const uint32_t op = token.opcode;
    const Source s2 = token.source2Operand();
    const bool twoSource = isTwoSource(op) && !readsNoSource(op);
    // Fully replicated sources need no split, so the token goes on to the opcode rules. That is
    // also how the split pieces of sqt and pow reach their own lowering one pass later.
    if (isReplicatedSwizzle(token.source1.swizzle) && !(twoSource && !isReplicatedSwizzle(s2.swizzle)))
        return false;
    switch (op) {
    case kRcp: case kSqt: case kRsq: case kPow: case kLog: case kExp:
        for (int32_t c = 0; c < 4; ++c) {
            if (!((token.destination.mask >> c) & 1))
                continue;
            Source a;
            a.type = token.source1.type;
            a.index = token.source1.index;
            a.swizzle = replicated(token.source1.selector(c));
            Source b;
            if (twoSource) {
                b.type = s2.type;
                b.index = s2.index;
                b.swizzle = replicated(s2.selector(c));
            }
            Destination d = token.destination;
            d.mask = uint8_t(1u << c);
            emit(op, d, a, twoSource ? b.bits() : 0);
        }
        return true;
    // These opcodes have their own cases in opcodeRules and must be passed on. The default branch
    // emits its token directly, so an opcode that gains a case there must be added here too.
    case kDiv: case kNrm: case kCrs: case kNeg: case kSat: case kM33: case kM44: case kM34:
    case kTex: case kTed: case kTld: case kKil:
        return false;
    default:
        emit(token);
        return true;
    }
}

// Expands a matrix product into one dot product per row, or, if it stays whole, moves its result
// through scratch when the destination overlaps a source. Returns false when the token can be
// emitted as it is.
bool Pass::matrixRules(const Token& token)
{
    const uint32_t op = token.opcode;
    const Destination& d = token.destination;
    const uint8_t full = op == kM44 ? kMaskXyzw : kMaskXyz;
    // A partial mask can force expansion on its own. All rows are still computed, and the final
    // move applies the mask.
    const bool expand = has(kExpandMatrices) || (has(kExpandMaskedMatrices) && d.mask != full);
    const int32_t rows = op == kM44 ? 4 : 3;
    const Source s2 = token.source2Operand();
    if (expand) {
        Source s1 = token.source1;
        // Repeats the z selector in w, so the fourth selector of a three-component vector carries
        // no separate meaning: 0xE4 becomes 0xA4.
        if (op == kM33)
            s1.swizzle = uint8_t((s1.swizzle & 0x3F) | (((s1.swizzle >> 4) & 3) << 6));
        for (int32_t j = 0; j < rows; ++j) {
            // Rows sit in consecutive registers. For an indirect operand the index names the
            // register holding the address, so the row step has to go into the offset instead.
            Source row = s2;
            if (row.indirect())
                row.offset = uint8_t(row.offset + j);
            else
                row.index = uint16_t(row.index + j);
            if (op == kM33)
                row.swizzle = uint8_t((row.swizzle & 0x3F) | (((row.swizzle >> 4) & 3) << 6));
            // Rows are gathered in scratch because writing the destination directly could
            // overwrite the vector or a later row before it is read.
            emit(op == kM33 ? kDp3 : kDp4, scratchDestination(uint8_t(1u << j)), s1, row);
        }
        // With three rows the scratch w is never written, so the move reads z in its place.
        emit(kMov, d, scratchSource(op == kM44 ? Source::kIdentity : kSwizzleXyzz));
        return true;
    }
    bool overlaps = sameRegister(d, token.source1);
    // Checks each directly addressed row: m33 with rows starting at t4 overlaps a destination of
    // t5 through its second row. Indirect rows are left out, as their registers are not known
    // here.
    for (int32_t j = 0; j < rows && !s2.indirect(); ++j)
        overlaps = overlaps || (d.type == s2.type && d.index == s2.index + j);
    if (has(kMatrixAliasThroughScratch) && overlaps) {
        resultThroughScratch(token, d.mask);
        return true;
    }
    return false;
}

void Pass::textureRules(const Token& token)
{
    const uint32_t op = token.opcode;
    const Destination& d = token.destination;
    const uint64_t sampler = token.source2;
    const uint32_t mode = readMode(sampler);
    bool sampled = false;
    // Samples with the ready bit set, then zeroes the missing channels that the token writes: y
    // and z for mode 4, z alone for mode 5. With a destination mask of 0x9 there is nothing to
    // zero.
    if (has(kZeroMissingChannels) && (mode == 4 || mode == 5) && !specialReady(sampler)) {
        Token ready = token;
        ready.source2 = sampler | kSpecialReadyBit;
        emit(ready);
        const uint8_t missing = uint8_t((mode == 4 ? 0x6 : 0x4) & d.mask);
        if (missing) {
            Destination zeroed = d;
            zeroed.mask = missing;
            emit(kMov, zeroed, literalZeroOne(0));
        }
        sampled = true;
    }
    // The first sample's y is saved in w before the second sample overwrites y. The second writes
    // only xyz, so the saved value survives as alpha.
    if (has(kTwoPlaneSampling) && mode == 2 && !specialReady(sampler)) {
        const uint64_t planes = sampler | kSpecialReadyBit;
        emit(op, scratchDestination(), token.source1, planes);
        emit(kMov, scratchDestination(0x8), scratchSource(0x55));
        emit(op, scratchDestination(kMaskXyz), token.source1, planes);
        Destination whole = d;
        whole.mask = kMaskXyzw;
        emit(kMov, whole, scratchSource());
        return;
    }
    // Sets w to one in scratch after sampling; the last move then copies only the channels the
    // destination mask asks for.
    if (has(kOpaqueCompressedAlpha) && mode == 1 && !specialReady(sampler)) {
        emit(op, scratchDestination(), token.source1, sampler | kSpecialReadyBit);
        emit(kMov, scratchDestination(0x8), literalZeroOne(1));
        emit(kMov, d, scratchSource());
        return;
    }
    if (has(kMaskedSampleThroughScratch) && d.mask != kMaskXyzw) {
        resultThroughScratch(token, kMaskXyzw);
        return;
    }
    // After the copy the coordinate is a scratch register with the identity swizzle, so neither
    // condition holds on the next pass.
    if ((has(kSwizzledCoordinateThroughScratch) && token.source1.swizzle != Source::kIdentity) ||
        (has(kConstantCoordinateThroughScratch) && token.source1.type == kConstant)) {
        throughScratch(token, true);
        return;
    }
    // The missing-channel rule has already emitted its sample, so the token must not be sampled a
    // second time.
    if (!sampled)
        emit(token);
}

void Pass::opcodeRules(const Token& token)
{
    const uint32_t op = token.opcode;
    const Destination& d = token.destination;
    const Source& s1 = token.source1;
    const Source s2 = token.source2Operand();
    switch (op) {
    case kDiv:
        // The quotient is s1 times the reciprocal of s2. The destination is written last, so it
        // may share a register with either source.
        if (has(kLowerDivide)) {
            emit(kRcp, scratchDestination(), s2);
            emit(kMul, d, s1, scratchSource());
            return;
        }
        break;
    case kSqt:
        // Uses sqrt(x) = 1 / sqrt(1 / x): for 16 the reciprocal is 0.0625 and rsq of that is 4.
        if (has(kLowerSquareRoot)) {
            emit(kRcp, scratchDestination(d.mask), s1);
            emit(kRsq, d, scratchSource());
            return;
        }
        break;
    case kPow:
        if ((has(kPowCrossIntoTemporary) && !isTemporaryLike(d.type)) ||
            (has(kPowAliasThroughScratch) && sameRegister(d, s2))) {
            resultThroughScratch(token, d.mask);
            return;
        }
        break;
    case kNrm:
        // Scales the source by the reciprocal of its length, which stays in scratch x until the
        // last step. For (3, 4, 0) the dot product is 25, rsq gives 0.2 and the result is (0.6,
        // 0.8, 0).
        if (has(kLowerNormalize)) {
            Source xyz = s1;
            xyz.swizzle = uint8_t((s1.swizzle & 0x3F) | (((s1.swizzle >> 4) & 3) << 6));
            emit(kDp3, scratchDestination(0x1), xyz, xyz);
            emit(kRsq, scratchDestination(0x1), scratchSource(0x00));
            emit(kMul, d, scratchSource(0x00), s1);
            return;
        }
        if (has(kNormalizeThroughScratch) && (sameRegister(d, s1) || !isTemporaryLike(d.type))) {
            // The scratch w is not written by nrm, so the move selects z for it.
            emit(kNrm, scratchDestination(kMaskXyz), s1);
            emit(kMov, d, scratchSource(kSwizzleXyzz));
            return;
        }
        // Masks up to 6 lack at least one of x, y and z. The emitted nrm writes mask 7 and
        // therefore does not match again.
        if (has(kNarrowNormalizeThroughScratch) && d.mask <= 6) {
            Source widened = s1;
            widened.swizzle = kSwizzleXyzz;
            emit(kNrm, scratchDestination(kMaskXyz), widened);
            emit(kMov, d, scratchSource(s1.swizzle));
            return;
        }
        break;
    case kCrs:
        if (has(kPowCrossIntoTemporary) && !isTemporaryLike(d.type)) {
            resultThroughScratch(token, d.mask);
            return;
        }
        // One source is straightened per pass; the second operand's turn comes when the first
        // already has the identity swizzle.
        if (has(kSwizzledCrossThroughScratch) && s1.swizzle != Source::kIdentity) {
            throughScratch(token, true);
            return;
        }
        if (has(kSwizzledCrossThroughScratch) && s2.swizzle != Source::kIdentity) {
            throughScratch(token, false);
            return;
        }
        if (has(kCrossAliasThroughScratch) && (sameRegister(d, s1) || sameRegister(d, s2))) {
            resultThroughScratch(token, d.mask);
            return;
        }
        break;
    case kNeg:
        if (has(kLowerNegate)) {
            emit(kSub, d, literalZeroOne(0), s1);
            return;
        }
        break;
    case kSat:
        // Clamps with min against one, then max against zero: 1.7 becomes 1, and -0.3 passes the
        // min unchanged and becomes 0.
        if (has(kLowerSaturate)) {
            emit(kMov, scratchDestination(), literalZeroOne(1));
            emit(kMin, scratchDestination(), s1, scratchSource());
            emit(kMax, d, scratchSource(), literalZeroOne(0));
            return;
        }
        break;
    case kM33:
    case kM44:
    case kM34:
        if (matrixRules(token))
            return;
        break;
    case kTex:
    case kTed:
    case kTld:
        textureRules(token);
        return;
    case kKil:
        // The move applies the original swizzle, so scratch x holds the value to test. The scratch
        // source type keeps the rule from firing again.
        if (has(kKillReadsScratch) && s1.type != kScratch) {
            emit(kMov, scratchDestination(), s1);
            Token kill = token;
            kill.source1 = scratchSource(0x00);
            emit(kill);
            return;
        }
        break;
    default:
        break;
    }
    emit(token);
}

// Drops the remembered load once its source component is overwritten, since the address register
// would then hold a stale value. Writes to other components of that register keep it valid.
void Pass::forgetAddressIfWritten(const Destination& d)
{
    if (m_address.valid && d.type == m_address.type && d.index == m_address.number &&
        ((d.mask >> m_address.component) & 1))
        m_address.valid = false;
}

void Pass::rewrite(const Token& token)
{
    // Short-circuiting hands the token to the first stage that accepts it. Every stage that
    // returns true has already emitted its output, so running another stage as well would
    // duplicate the token.
    const bool done = (has(kIndirectThroughAddress) && addressRegister(token)) ||
                      (has(kLegalizeSwizzles) && legalizeSwizzles(token)) || pairRules(token);
    if (!done) {
        if (!has(kSplitScalarOpcodes) || !splitScalar(token))
            opcodeRules(token);
    }
    // Done after the rewrite because a token reads its sources before writing: mov t0.x, c[t0.x]
    // may use the remembered index, but the next token may not.
    if (token.opcode < kOpcodeCount && kOpcodes[token.opcode].hasDestination)
        forgetAddressIfWritten(token.destination);
}

} // namespace

// Runs one pass and recurses until a pass changes nothing. When it returns false, out is empty,
// but conditional varying masks may already have been cleared.
bool rewriteAgalProgram(const uint8_t* program, size_t length, uint64_t flags, std::vector<uint8_t>& out,
                        AgalUsageSummary& summary, int32_t scratch)
{
    // The program must not point into out, because out is emptied before the program is read.
    out.clear();
    if (scratch > kLastScratch || length < kHeaderSize)
        return false;
    std::vector<uint8_t> pass(program, program + kHeaderSize);
    Pass rewriter(flags, scratch, pass);
    // The clears go ahead of all program tokens, so these varyings hold zero even when the branch
    // that writes them is not taken. Zeroing the mask keeps the next pass from adding the same
    // clears again.
    for (size_t v = 0; v < std::size(summary.conditionalVaryings); ++v) {
        if (!summary.conditionalVaryings[v])
            continue;
        Token clear;
        clear.opcode = kMov;
        clear.destination = {uint16_t(v), kMaskXyzw, kVarying};
        clear.source1.type = kLiteral;
        clear.source1.swizzle = 0x00;
        const size_t at = pass.size();
        pass.resize(at + kTokenSize);
        clear.write(pass.data() + at);
        summary.conditionalVaryings[v] = 0;
    }
    const size_t tokens = tokenCount(length);
    for (size_t n = 0; n < tokens; ++n)
        rewriter.rewrite(Token::read(tokenAt(program, n)));
    // Covers whole tokens only, so trailing bytes do not count as a change: a length of 33 holds
    // one token and compares 31 bytes.
    const size_t used = kHeaderSize + tokens * kTokenSize;
    // The fixed point: out stays empty, which tells the caller that its own input was already
    // final.
    if (pass.size() == used && std::memcmp(pass.data(), program, used) == 0)
        return true;
    // Each changed pass is validated before it becomes the input of the next one, so a malformed
    // sequence stops the rewrite here.
    if (!validateAgalProgram(pass.data(), pass.size(), true, kRelaxedLevel, nullptr, nullptr))
        return false;
    // The pass with scratch 25 must find nothing left to change, because a further call with 26 is
    // refused.
    if (!rewriteAgalProgram(pass.data(), pass.size(), flags, out, summary, scratch + 1))
        return false;
    // An empty out means the next pass changed nothing, so this pass's output is the result.
    // Otherwise a deeper pass has already stored the final program, which must not be overwritten.
    if (out.empty())
        out = std::move(pass);
    return true;
}

} // namespace coreplayer::agal
