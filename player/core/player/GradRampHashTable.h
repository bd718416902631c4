#pragma once

// The player's cache of gradient colour ramps: every gradient fill with the
// same stops and mode shares one ramp, counted by its users.

#include <cstdint>

#include "player/core/util/HashTable.h"

namespace coreplayer {

// The renderer's description of a gradient fill: the stops' ratios and
// colours (32-bit words), and a mode byte whose low two bits give the
// spread and interpolation.
struct GradientRecord {
    static constexpr int32_t kMaxStops = 16;

    uint8_t stopCount = 0;
    uint8_t ratios[kMaxStops] = {};
    uint32_t colors[kMaxStops] = {};
    uint8_t mode = 0;
};

struct RampEntry {
    uint32_t ramp[256];
    GradientRecord key;
    int32_t refCount;
};

class GradRampHashTable : public HashTable {
public:
    static constexpr int32_t kBuckets = 15;
    // Fills the 256 colours of a ramp from a record: the renderer's work.
    using RampBuilder = void (*)(const GradientRecord& record, uint32_t* ramp);

    explicit GradRampHashTable(RampBuilder builder);
    ~GradRampHashTable() override;

    RampEntry* acquireRamp(const GradientRecord& record);
    void releaseRamp(RampEntry* entry);

    static uint64_t rampHash(const GradientRecord& record);
    static bool rampKeysEqual(const GradientRecord& a, const GradientRecord& b);

protected:
    uint64_t hash(const void* key) const override;
    bool keysEqual(const void* entryKey, const void* key) const override;
    void releaseEntry(const void* key, void* value) override;

private:
    RampBuilder m_builder;
};

} // namespace coreplayer
