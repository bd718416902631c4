#pragma once

// The touch identifiers a player tracks, kept sorted for binary search.
// The length is a hardened field: a copy mixed with the process cookie is
// compared on every use.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

class TouchPointMap {
public:
    static constexpr int32_t kInitialRoom = 64;

    TouchPointMap();

    // The identifier's index, or the complement of the index where it would go.
    int32_t find(int32_t id) const;
    // False when the identifier is already there.
    bool insert(int32_t id);
    bool remove(int32_t id);
    int32_t count() const;
    int32_t keyAt(int32_t index) const { return m_keys[static_cast<size_t>(index)]; }

private:
    void setCount(uint32_t n);

    std::vector<int32_t> m_keys;
    uint32_t m_count = 0;
    uint32_t m_countCheck = 0;
};

} // namespace coreplayer
