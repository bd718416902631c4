/*
 * Builds a shader's token stream in one growing buffer taken from FixedMalloc. Writers call
 * reserve first, then store at the count and advance it themselves. Growth moves the buffer, so a
 * position kept across a call must be an index, and a pointer from tokens() holds only until the
 * next growth.
 */
#include "player/media/ShaderTokenList.h"

#include <cstring>

#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr uint64_t kInitialCapacity = 16;
constexpr uint64_t kGrowthStep = 32;
constexpr uint64_t kTooManyTokens = uint64_t(1) << 30;

constexpr uint32_t kDefInstruction = 0x05000051;
constexpr uint32_t kConstantDestination = 0xA00F0000;
constexpr uint32_t kAddressRegisterX = 0xB0000000;
constexpr uint32_t kOneMoreParameter = 0x01000000;

uint32_t* allocateTokens(uint64_t capacity)
{
    return static_cast<uint32_t*>(TVgc::FixedMalloc::instance()->alloc(capacity * sizeof(uint32_t)));
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool isIndirect(uint64_t source)
{
    return (source >> 56) != 0;
}

} // namespace

ShaderTokenList* ShaderTokenList::create()
{
    auto* list = new ShaderTokenList();
    list->m_tokens = allocateTokens(kInitialCapacity);
    list->m_capacity = kInitialCapacity;
    return list;
}

ShaderTokenList::~ShaderTokenList()
{
    if (m_tokens)
        TVgc::FixedMalloc::instance()->free(m_tokens);
}

void ShaderTokenList::reserve(uint64_t n)
{
    if (m_capacity >= m_count + n)
        return;
    // Rounds to a multiple of 32 that lies above the need: 16 tokens plus 1 gives 49, cut down to
    // 32; 32 plus 1 gives 65, cut down to 64.
    const uint64_t capacity = (m_capacity + n + kGrowthStep) & ~(kGrowthStep - 1);
    if (capacity >= kTooManyTokens)
        TVgc::GCHeap::failTooLarge();
    uint32_t* tokens = allocateTokens(capacity);
    if (m_tokens) {
        std::memcpy(tokens, m_tokens, m_count * sizeof(uint32_t));
        TVgc::FixedMalloc::instance()->free(m_tokens);
    }
    m_tokens = tokens;
    m_capacity = capacity;
}

void ShaderTokenList::append(uint32_t token)
{
    reserve(1);
    m_tokens[m_count++] = token;
}

int32_t ShaderTokenList::appendRelativeAddress(int32_t programKind, const AgalInstruction& instruction,
                                               ShaderTokenList& list, uint64_t tokenIndex)
{
    if (programKind != kVertexProgram || (!isIndirect(instruction.source[0]) && !isIndirect(instruction.source[1])))
        return 0;
    // Reserving comes first because it may replace m_tokens, which the next two lines index. One
    // token is added even when both sources are indirect; a length of 2, as in 0x02000001, becomes
    // 3.
    list.reserve(1);
    list.m_tokens[tokenIndex] += kOneMoreParameter;
    list.m_tokens[list.m_count++] = kAddressRegisterX;
    return 1;
}

void ShaderTokenList::appendConstantDefinition(ShaderTokenList& list, const uint32_t* registerNumber, float x,
                                               float y, float z, float w)
{
    list.reserve(6);
    uint32_t* out = list.m_tokens + list.m_count;
    out[0] = kDefInstruction;
    // Register 3 gives 0xa00f0003; the number must stay within the low bits that the constant
    // leaves clear.
    out[1] = kConstantDestination | *registerNumber;
    out[2] = bitsOf(x);
    out[3] = bitsOf(y);
    out[4] = bitsOf(z);
    out[5] = bitsOf(w);
    list.m_count += 6;
}

} // namespace coreplayer
