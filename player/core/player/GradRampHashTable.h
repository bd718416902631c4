#pragma once

// The player's cache of gradient colour ramps: every gradient fill with the
// same stops and interpolation shares one ramp, counted by its users.

#include <cstdint>

#include "player/core/util/HashTable.h"

namespace coreplayer {

class GradRampHashTable;

// The renderer's description of a gradient fill: the stops' ratios and
// colours (32-bit words), and a mode byte whose low two bits give the
// interpolation (the spread above them is not part of a ramp).
struct GradientRecord {
    static constexpr int32_t kMaxStops = 16;

    uint8_t stopCount = 0;
    uint8_t ratios[kMaxStops] = {};
    uint32_t colors[kMaxStops] = {};
    uint8_t mode = 0;
};

struct RampEntry {
    // Index 256 lets a padded gradient read its last colour without a
    // second clamp.
    static constexpr int32_t kSize = 257;

    uint32_t ramp[kSize];
    GradientRecord key;
    int32_t refCount;
    // Null once the cache has gone while fills still held the entry, or for
    // an entry made outside any cache: the last release frees it then.
    GradRampHashTable* owner;
};

class GradRampHashTable : public HashTable {
public:
    static constexpr int32_t kBuckets = 15;
    // Fills the 257 colours of a ramp from a record: the renderer's work.
    using RampBuilder = void (*)(const GradientRecord& record, uint32_t* ramp);

    GradRampHashTable();
    ~GradRampHashTable() override;

    RampEntry* acquireRamp(const GradientRecord& record, RampBuilder build);
    void releaseRamp(RampEntry* entry);
    // An entry of no cache, built now, for painters that have none.
    static RampEntry* makeUncachedRamp(const GradientRecord& record, RampBuilder build);
    // Gives an entry back to its cache, or frees an entry of none with its
    // last user.
    static void release(RampEntry* entry);

    static uint64_t rampHash(const GradientRecord& record);
    static bool rampKeysEqual(const GradientRecord& a, const GradientRecord& b);

protected:
    uint64_t hash(const void* key) const override;
    bool keysEqual(const void* entryKey, const void* key) const override;
    void releaseEntry(const void* key, void* value) override;
};

} // namespace coreplayer
