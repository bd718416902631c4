#pragma once

// The renderer's gradient ramps, one per pair of gradient and colour
// transform, in 512 slots found by hashing the pair. On drivers of the
// chaining vendor each slot heads a chain that only grows until teardown;
// elsewhere a slot holds one entry, each home keeping its entries in the
// slots from it onward, most recently used first, and a miss reusing the
// least recently used of them once they meet another home's entries.

#include <cstdint>
#include <memory>

#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GradientTexture.h"

namespace coreplayer {

class GpuGradientFill;
class GradientTextureHost;

class GradientTextureTable {
public:
    static constexpr int32_t kSlots = 512;

    explicit GradientTextureTable(GradientTextureHost& host) : m_host(host) {}
    ~GradientTextureTable() { clear(); }
    GradientTextureTable(const GradientTextureTable&) = delete;
    GradientTextureTable& operator=(const GradientTextureTable&) = delete;

    static int32_t homeSlot(uint32_t gradientHash, const ColorTransform& transform);

    // The entry for the pair, made or reused; a null transform is the
    // identity. Spread and focal point play no part.
    GradientTexture* gradientTexture(const GpuGradientFill& gradient, const ColorTransform* transform);
    // Every entry goes, its GL texture and its registration with it.
    void clear();

    // The entry in a slot (the head of its chain when chained), or null.
    GradientTexture* slot(int32_t index) const { return m_slots[index].get(); }

private:
    GradientTexture* chainedEntry(const GradientRampRecord& record, const ColorTransform& transform, int32_t home);
    GradientTexture* runEntry(const GradientRampRecord& record, const ColorTransform& transform, int32_t home);
    int32_t slotToUse(const GradientRampRecord& record, const ColorTransform& transform, int32_t home,
                      int32_t& match) const;
    void moveToFront(int32_t home, int32_t from);

    GradientTextureHost& m_host;
    std::unique_ptr<GradientTexture> m_slots[kSlots];
};

} // namespace coreplayer
