#include "player/display/AlignedAlloc.h"

#include <cstdint>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr size_t kRawAddressBytes = 8;
constexpr uint64_t kMaxTotal = 0xfffffffe;

} // namespace

void* allocAligned(size_t alignment, size_t size)
{
    if (alignment == 0)
        alignment = 1;
    const uint64_t total = uint64_t(size) + alignment + kRawAddressBytes;
    if (total > kMaxTotal || total < size)
        TVgc::GCHeap::failTooLarge();
    auto* raw = static_cast<uint8_t*>(TVgc::systemAlloc(static_cast<size_t>(total)));
    const uintptr_t lowest = reinterpret_cast<uintptr_t>(raw) + kRawAddressBytes;
    const uintptr_t aligned = (lowest + alignment - 1) / alignment * alignment;
    uint8_t* block = raw + (aligned - reinterpret_cast<uintptr_t>(raw));
    std::memcpy(block - kRawAddressBytes, &raw, sizeof raw);
    return block;
}

void freeAligned(void* block)
{
    if (!block)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<uint8_t*>(block) - kRawAddressBytes, sizeof raw);
    TVgc::systemFree(raw);
}

} // namespace coreplayer
