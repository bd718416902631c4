#pragma once

#include <cstdint>

namespace TVgc {

class TracedListData;

// The part of a collector-traced list that lives in its owner. An owner that
// is traced exactly marks `data` from its own trace.
struct TracedListHeader {
    TracedListData* data = nullptr;
    uint32_t length = 0;
};

} // namespace TVgc
