#pragma once

#include <cstdint>

namespace TVgc {

class GC;
class ListData;

// The part of an untraced list that lives in its owner. With a collector set,
// the list's block sizes count as the collector's dependent memory.
struct ListHeader {
    ListData* data = nullptr;
    GC* gc = nullptr;
    uint32_t length = 0;
};

} // namespace TVgc
