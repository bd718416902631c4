/*
 * Walks a shader program token by token and folds each operand into per-register component masks,
 * counters and feature flags, then adjusts the result once the whole program has been seen. The
 * walk tracks conditional depth, so that varyings written inside a block are kept apart until it
 * is known whether an unconditional write covers them. The closing steps depend on their order,
 * because the constant ranges are built from masks that indirect addressing may have widened. A
 * second entry point compares two finished summaries, so both have to be filled before a pair is
 * checked.
 */
#include "player/gpu/agal/AgalUsage.h"

#include <cstdio>
#include <iterator>

#include "player/gpu/device3d/SamplerToken.h"

namespace coreplayer::agal {

namespace {

// N comes from the array type, so each register file is bounded by its own size. An index at or
// past it is dropped instead of being written into a neighbouring field.
template <typename T, size_t N>
void gain(T (&masks)[N], uint32_t index, uint8_t mask)
{
    if (index < N)
        masks[index] |= mask;
}

void markRegister(AgalUsageSummary& s, uint8_t type, uint32_t index, uint8_t mask)
{
    switch (type) {
    case kAttribute:
        gain(s.attributes, index, mask);
        break;
    case kConstant:
        gain(s.constants, index, mask);
        break;
    case kTemporary:
        gain(s.temporaries, index, mask);
        break;
    case kVarying:
        gain(s.varyings, index, mask);
        break;
    case kLiteral:
        gain(s.literals, index, mask);
        break;
    case kScratch:
        gain(s.scratchTemporaries, index, mask);
        break;
    case kAddress:
        s.addressRegister |= mask;
        break;
    case kInstanceId:
        s.readsInstanceId = 1;
        break;
    default:
        break;
    }
}

void markSource(AgalUsageSummary& s, const Source& source, uint32_t registers)
{
    // An indirect read settles on its constant only at run time, so what gets marked is the
    // register that supplies the index. Samplers are left out because their bits hold sampler
    // settings rather than an index register.
    if (source.indirect() && source.type != kSampler) {
        s.indirectConstants = 1;
        markRegister(s, source.indexType, source.index, source.componentMask());
        return;
    }
    // A matrix operand names just its first row and the others are the registers after it. For
    // kM44 on constant 4 this marks 4, 5, 6 and 7, each with the operand's component mask.
    for (uint32_t r = 0; r < registers; ++r)
        markRegister(s, source.type, uint32_t(source.index) + r, source.componentMask());
}

void markDestination(AgalUsageSummary& s, const Destination& d, int32_t conditionalDepth)
{
    switch (d.type) {
    case kTemporary:
        gain(s.temporaries, d.index, d.mask);
        break;
    case kOutput:
        gain(s.outputs, d.index, d.mask);
        break;
    case kDepthOutput:
        s.depthOutput |= d.mask;
        break;
    case kScratch:
        gain(s.scratchTemporaries, d.index, d.mask);
        break;
    case kAddress:
        s.addressRegister |= d.mask;
        break;
    case kVarying:
        if (conditionalDepth == 0)
            gain(s.varyings, d.index, d.mask);
        else
            gain(s.conditionalVaryings, d.index, d.mask);
        break;
    default:
        break;
    }
}

uint32_t matrixRows(uint32_t op) { return op == kM44 ? 4 : (op == kM33 || op == kM34) ? 3 : 1; }

void markOpcode(AgalUsageSummary& s, const Token& token)
{
    // Decoded for every opcode, though the number means something only in the texture cases, which
    // are the ones that use it.
    const uint32_t sampler = sampler_token::registerNumber(token.source2);
    switch (token.opcode) {
    case kSin:
    case kCos:
        s.usesTrigonometry = 1;
        break;
    case kDdx:
    case kDdy:
        s.usesDerivatives = 1;
        break;
    case kTed:
    case kTex:
        ++s.textureInstructions;
        // A later sample through the same sampler replaces the earlier token, so the entry holds
        // the last settings seen.
        if (sampler < std::size(s.fragmentSamplers))
            s.fragmentSamplers[sampler] = token.source2;
        break;
    case kTld:
        if (sampler < std::size(s.vertexSamplers))
            s.vertexSamplers[sampler] = token.source2;
        break;
    case kKil:
        ++s.killCount;
        s.usesKillOrCompare = 1;
        break;
    case kSge:
    case kSlt:
    case kSgn:
    case kSeq:
    case kSne:
        s.usesKillOrCompare = 1;
        break;
    default:
        break;
    }
}

// Each maximal run of used constants is a range; past the eighth run the
// last range stretches to cover the rest.
void collectConstantRanges(AgalUsageSummary& s)
{
    const uint32_t end = s.shaderType == kFragment ? 200 : 250;
    constexpr uint32_t kRanges = std::size(AgalUsageSummary{}.constantRanges);
    for (uint32_t i = 0; i < end;) {
        if (!s.constants[i]) {
            ++i;
            continue;
        }
        const uint32_t first = i;
        while (i < end && s.constants[i])
            ++i;
        const uint32_t count = i - first;
        if (s.constantRangeCount < kRanges) {
            s.constantRanges[s.constantRangeCount++] = {uint16_t(first), uint16_t(count)};
        } else {
            // If the last range starts at 40 and another run covers 60 and 61, its count becomes
            // 60 + 2 - 40 = 22. The unused constants in the gap are then part of the range.
            AgalConstantRange& last = s.constantRanges[kRanges - 1];
            last.count = uint16_t(first + count - last.first);
        }
    }
}

} // namespace

void summarizeAgalProgram(const uint8_t* program, size_t length, AgalUsageSummary& summary)
{
    summary = AgalUsageSummary();
    // The reset comes first, so a program too short for a header leaves a default summary and not
    // the previous contents.
    if (length < kHeaderSize)
        return;
    const Header header = Header::read(program);
    summary.shaderType = header.shaderType;
    summary.version = header.version;
    int32_t depth = 0;
    const size_t tokens = tokenCount(length);
    for (size_t n = 0; n < tokens; ++n) {
        const Token token = Token::read(tokenAt(program, n));
        const uint32_t op = token.opcode;
        if (isConditionalOpen(op))
            ++depth;
        else if (op == kEif)
            --depth;
        if (!readsNoSource(op)) {
            markSource(summary, token.source1, 1);
            if (isTwoSource(op))
                markSource(summary, token.source2Operand(), matrixRows(op));
        }
        if (op < kOpcodeCount && kOpcodes[op].hasDestination)
            markDestination(summary, token.destination, depth);
        markOpcode(summary, token);
        ++summary.tokenCount;
    }
    for (size_t v = 0; v < std::size(summary.varyings); ++v) {
        const uint8_t conditional = summary.conditionalVaryings[v];
        if (!conditional)
            continue;
        // Say a varying has xy written unconditionally (0x3) and x conditionally (0x1): the
        // conditional mask is covered and cleared. With z written conditionally (0x4) it is not
        // covered, so 0x4 stays recorded and the varying's mask becomes 0x7.
        if ((summary.varyings[v] & conditional) == conditional)
            summary.conditionalVaryings[v] = 0;
        else
            summary.varyings[v] |= conditional;
    }
    if (summary.indirectConstants) {
        for (uint8_t& mask : summary.constants)
            mask = 0xF;
    }
    collectConstantRanges(summary);
    for (uint8_t mask : summary.varyings)
        summary.usedVaryings += mask ? 1 : 0;
}

namespace {

bool varyingError(AgalErrorReport* report, int32_t id, size_t varying)
{
    // The number is formatted into the report's own buffer, so valueText stays valid as long as
    // the report does.
    if (report && report->environment) {
        std::snprintf(report->tokenText, sizeof(report->tokenText), "%zu", varying);
        report->valueText = report->tokenText;
    }
    return reportError(report, ErrorKind::kText, id);
}

} // namespace

bool checkAgalLinkage(const AgalUsageSummary& fragment, const AgalUsageSummary& vertex, AgalErrorReport* report)
{
    if (fragment.shaderType != kFragment)
        return reportError(report, ErrorKind::kBare, kErrFragmentNotFragment);
    if (vertex.shaderType != kVertex)
        return reportError(report, ErrorKind::kBare, kErrVertexNotVertex);
    for (size_t v = 0; v < std::size(fragment.varyings); ++v) {
        // Reading xyz (0x7) where the vertex program wrote xy (0x3) leaves 0x4 and fails.
        if (fragment.varyings[v] & ~vertex.varyings[v])
            return varyingError(report, kErrVaryingNotWritten, v);
        // A varying that the vertex program writes has to be written in full, even where the
        // fragment program reads fewer components or none.
        if (vertex.varyings[v] != 0 && vertex.varyings[v] != 0xF)
            return varyingError(report, kErrVaryingPartial, v);
    }
    if (fragment.outputs[0] != 0xF)
        return reportError(report, ErrorKind::kBare, kErrFragmentOutputPartial);
    // Outputs from 1 up may be unused, but not with a used one after them. Masks F, F, 0, F set
    // gap at output 2 and fail at output 3.
    bool gap = false;
    for (size_t o = 1; o < std::size(fragment.outputs); ++o) {
        const uint8_t mask = fragment.outputs[o];
        if (mask != 0 && mask != 0xF)
            return reportError(report, ErrorKind::kBare, kErrFragmentOutputPartial);
        if (mask == 0xF && gap)
            return reportError(report, ErrorKind::kBare, kErrNonConsecutiveOutputs);
        gap = gap || mask == 0;
    }
    if (vertex.outputs[0] != 0xF)
        return reportError(report, ErrorKind::kBare, kErrVertexOutputPartial);
    if (fragment.version != vertex.version)
        return reportError(report, ErrorKind::kBare, kErrVersionsDiffer);
    return true;
}

} // namespace coreplayer::agal
