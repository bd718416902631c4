#pragma once

// A growable array of rectangles from the system allocator.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class RectList {
public:
    // A request of this many entries or more is a fatal allocation error.
    static constexpr int64_t kMaxEntries = int64_t(1) << 28;
    static constexpr int32_t kMinCapacity = 16;

    RectList() = default;
    ~RectList() { clear(); }
    RectList(const RectList&) = delete;
    RectList& operator=(const RectList&) = delete;

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    SRECT& at(int32_t i) { return m_rects[i]; }
    const SRECT& at(int32_t i) const { return m_rects[i]; }
    // A full list first grows to max(16, count + 1, twice its capacity).
    void append(const SRECT& r);
    // Frees the storage.
    void clear();

private:
    SRECT* m_rects = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

} // namespace coreplayer
