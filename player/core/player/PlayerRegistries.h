#pragma once

// The player's caches and registries: the registries of its platform
// threads, the rasterizer's allocator slots, the ramps of the gradient fills
// prepared for painting, the blocks of the display objects' edge records
// (made by the display code on first use, with the record's size; the player
// deletes them), the table of its text fields, the deferred actions' list and
// the older engine's cache of native class rows by class id (made and deleted by the player).

#include <cstdint>

#include "player/core/player/GradRampHashTable.h"
#include "player/core/player/RasterAllocators.h"
#include "player/core/player/ThreadList.h"
#include "player/core/util/ArrayList.h"
#include "player/core/util/StringHashTable.h"

namespace TVgc {
class FixedAlloc;
}

namespace coreplayer {

class HashTable;

struct PlayerRegistries {
    static constexpr int32_t kEditTextBuckets = 15;
    static constexpr uint8_t kEditTextMode = 2;

    ThreadList threadList;
    ThreadList backgroundThreadList;
    RasterAllocatorSlots rasterSlots;
    GradRampHashTable gradientRamps;
    TVgc::FixedAlloc* edgeBlocks = nullptr;
    EditTextTable editTextTable{kEditTextBuckets, kEditTextMode};
    ArrayList deferredActions;
    // The deferred actions run: one that reaches a safe point runs no others.
    bool runningDeferredActions = false;
    HashTable* nativeClassRowCache = nullptr;
};

} // namespace coreplayer
