#pragma once

// The signed distances of one rendering, a sample per pixel: −1000 where no
// edge is within the cutoff window, positive inside.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace coreplayer {

class DistanceBuffer {
public:
    static constexpr float kFar = 1000.0f;

    // Null when the samples cannot be had.
    static std::unique_ptr<DistanceBuffer> create(int32_t columns, int32_t rows);

    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    float xStep() const { return m_xStep; }
    float yStep() const { return m_yStep; }
    float* row(int32_t index) { return m_samples.get() + size_t(index) * size_t(m_columns); }

private:
    DistanceBuffer(int32_t columns, int32_t rows, std::unique_ptr<float[]> samples)
        : m_columns(columns), m_rows(rows), m_samples(std::move(samples))
    {
    }

    int32_t m_columns;
    int32_t m_rows;
    float m_xStep = 1;
    float m_yStep = 1;
    std::unique_ptr<float[]> m_samples;
};

} // namespace coreplayer
