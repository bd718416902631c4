/*
 * Allocates and drops the ring of sample rows.
 */
#include "platform/ios/devices/GameInputSampleCache.h"

#include <algorithm>

namespace vyr {

void GameInputSampleCache::start(uint32_t columns, uint32_t capacity)
{
    stop();
    if (columns == 0 || capacity == 0)
        return;
    m_columns = columns;
    m_capacity = capacity;
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is wider;
    // make_unique zeroes the rows.
    m_rows = std::make_unique<double[]>(size_t(columns) * capacity);
}

void GameInputSampleCache::stop()
{
    m_rows.reset();
    m_columns = 0;
    m_capacity = 0;
    m_next = 0;
    m_taken = 0;
}

} // namespace vyr
