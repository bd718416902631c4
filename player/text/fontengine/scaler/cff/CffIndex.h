#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/cff/CffStream.h"

namespace fontengine {

// One INDEX of the CFF table: where its offsets and its data lie.
struct CffIndex {
    uint32_t count = 0;
    int32_t offSize = 0;
    uint64_t offsetArray = 0;
    uint64_t dataBase = 0;

    // Reads the INDEX at the stream's position and leaves the stream just
    // past it.
    void read(CffStream& stream);

    // Entry i's position and length; past the count an empty entry, latched.
    bool entry(CffStream& stream, uint32_t i, uint64_t* start, uint64_t* length) const;

    static constexpr int32_t kBadOffSize = 0x01F72D07;
    static constexpr int32_t kNoSuchEntry = 0x020D2D07;
};

// The number added to a subroutine operand, from the count of its INDEX.
int32_t subroutineBias(uint32_t count);

} // namespace fontengine
