#pragma once

// The parts of a buffer not uploaded yet, as half-open intervals in order.

#include <cstdint>
#include <vector>

namespace coreplayer {

class MissingRanges {
public:
    struct Range {
        int32_t start;
        int32_t end;
        bool operator==(const Range&) const = default;
    };

    // The whole of [0, size) missing.
    void reset(int32_t size);
    // False, changing nothing, when the range leaves [0, size).
    bool markUploaded(int32_t start, int32_t count);
    bool hasMissing() const { return !m_ranges.empty(); }
    const std::vector<Range>& ranges() const { return m_ranges; }
    int32_t size() const { return m_size; }

private:
    int32_t m_size = 0;
    std::vector<Range> m_ranges;
};

} // namespace coreplayer
