#pragma once

// The rows of control values a game controller records for script to read
// in one go: capacity rows of one value per sampled control. Once full, each
// new row drops the oldest, so a read gets the newest capacity rows, oldest
// first. The rows live in a ring: a sample writes one row and moves nothing.
// Everything here runs on the player's thread.

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vyr {

class GameInputSampleCache {
public:
    // The most bytes of samples script may ask for.
    static constexpr uint32_t kMaxBufferBytes = 32000;

    bool active() const { return m_rows != nullptr; }
    uint32_t columns() const { return m_columns; }
    uint32_t capacity() const { return m_capacity; }
    // Samples recorded since the last read; counts on past the capacity.
    uint32_t samplesTaken() const { return m_taken; }

    // Holds capacity zeroed rows of columns values; anything held before goes.
    void start(uint32_t columns, uint32_t capacity);
    void stop();

    // The row the next sample writes, its columns values to be filled in at
    // once; the sample is then recorded. Null while not active.
    double* nextRow()
    {
        if (!active())
            return nullptr;
        double* row = &m_rows[size_t(m_next) * m_columns];
        m_next = m_next + 1 == m_capacity ? 0 : m_next + 1;
        ++m_taken;
        return row;
    }

    // A value changed since the last read.
    void markChanged() { m_changed = true; }
    bool changed() const { return m_changed; }

    // The held rows, oldest first, handed value by value to write, when a
    // value changed since the last read; then the cache is emptied and the
    // change forgotten. Answers the number of rows handed.
    template <typename Write>
    uint32_t take(Write&& write);

private:
    std::unique_ptr<double[]> m_rows;
    uint32_t m_columns = 0;
    uint32_t m_capacity = 0;
    // The ring's slot of the next row.
    uint32_t m_next = 0;
    uint32_t m_taken = 0;
    bool m_changed = false;
};

template <typename Write>
uint32_t GameInputSampleCache::take(Write&& write)
{
    if (!active() || !m_changed)
        return 0;
    const uint32_t count = m_taken < m_capacity ? m_taken : m_capacity;
    // The oldest held row: the ring's start until it wrapped, else the slot
    // the next row overwrites.
    uint32_t row = m_taken < m_capacity ? 0 : m_next;
    for (uint32_t i = 0; i < count; ++i) {
        const double* values = &m_rows[size_t(row) * m_columns];
        for (uint32_t column = 0; column < m_columns; ++column)
            write(values[column]);
        row = row + 1 == m_capacity ? 0 : row + 1;
    }
    std::fill_n(m_rows.get(), size_t(m_columns) * m_capacity, 0.0);
    m_next = 0;
    m_taken = 0;
    m_changed = false;
    return count;
}

} // namespace vyr
