#pragma once

// Bytes per second over windows of 5 s: the current window's bytes blend
// with the last window's rate, and a silent meter decays to 0 over two
// windows.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class RateMeter : public RefObject {
public:
    static constexpr uint32_t kDefaultWindow = 5000;

    explicit RateMeter(uint32_t now) : m_windowStart(now) {}

    double rate(uint32_t now) const;
    void add(uint64_t bytes, uint32_t now);
    // 0 stores 1.
    void setWindow(uint32_t milliseconds) { m_window = milliseconds ? milliseconds : 1; }
    uint32_t window() const { return m_window; }
    uint32_t windowStart() const { return m_windowStart; }

private:
    uint32_t m_window = kDefaultWindow;
    uint32_t m_windowStart;
    uint64_t m_bytes = 0;
    double m_previousRate = 0;
};

} // namespace coreplayer::rtmfp
