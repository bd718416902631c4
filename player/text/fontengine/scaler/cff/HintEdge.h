#pragma once

#include <cstdint>

namespace fontengine {

// One stem edge of a hint map: where it sits in character space and where
// the hinter put it on the device (16.16, pixels of the hinting scale).
struct HintEdge {
    enum Flag : uint32_t {
        kGhostBottom = 0x01,
        kGhostTop = 0x02,
        kPairBottom = 0x04,
        kPairTop = 0x08,
        kLocked = 0x10,
        kSynthetic = 0x20,
    };

    // Sixteen bytes in all: maps copy and shift their edges as they grow.
    // Edges come from the stems of a hint mask, of which there are at most
    // 96.
    uint16_t flags = 0; // 0: no edge
    uint16_t stemIndex = 0;
    int32_t csCoord = 0;
    int32_t dsCoord = 0;
    int32_t scale = 0; // slope from this edge to the next in its map

    bool isValid() const { return flags != 0; }
    bool isBottom() const { return (flags & (kGhostBottom | kPairBottom)) != 0; }
    bool isTop() const { return (flags & (kGhostTop | kPairTop)) != 0; }
    bool isPair() const { return (flags & (kPairBottom | kPairTop)) != 0; }
    bool isLocked() const { return (flags & kLocked) != 0; }
};

} // namespace fontengine
