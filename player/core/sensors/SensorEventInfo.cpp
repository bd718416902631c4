/*
 * Fills the whole array with NaN on construction and reset, whatever the count.
 */
#include "player/core/sensors/SensorEventInfo.h"

#include <algorithm>
#include <limits>

namespace coreplayer {

SensorEventInfo::SensorEventInfo(int32_t valueCount) : m_valueCount(std::min(valueCount, kMostValues)) { reset(); }

void SensorEventInfo::reset() { std::fill(m_values, m_values + kMostValues, std::numeric_limits<double>::quiet_NaN()); }

void SensorEventInfo::copy(const SensorEventInfo& other)
{
    // The smaller count wins: four values copied into a record of eight leave its last four
    // unchanged.
    std::copy(other.m_values, other.m_values + std::min(m_valueCount, other.m_valueCount), m_values);
}

} // namespace coreplayer
