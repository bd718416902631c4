#pragma once

// Free off-screen targets of one kind, reused by best fit: a target of
// w x h for a request of rw x rh costs what it wastes, weighted so that a
// target too small (which must grow) costs more than one too large.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace coreplayer {

template <class Target>
class OffscreenPool {
public:
    // Costs at or above this never win.
    static constexpr int64_t kNoFit = 0xfffffff;

    static int64_t fitCost(int64_t width, int64_t height, int64_t requestWidth, int64_t requestHeight)
    {
        return 3 * std::max(width, requestWidth) * std::max(height, requestHeight) - requestWidth * requestHeight -
               2 * width * height;
    }

    // The cheapest free target (the first of equal ones), which leaves the
    // pool by changing places with the last; null when none fits.
    std::unique_ptr<Target> takeBestFit(int32_t requestWidth, int32_t requestHeight)
    {
        size_t best = m_free.size();
        int64_t bestCost = kNoFit;
        for (size_t i = 0; i < m_free.size(); ++i) {
            const Target& target = *m_free[i];
            int64_t cost = fitCost(target.framebufferWidth(), target.framebufferHeight(), requestWidth, requestHeight);
            if (cost < bestCost) {
                bestCost = cost;
                best = i;
            }
        }
        if (best == m_free.size())
            return nullptr;
        std::swap(m_free[best], m_free.back());
        std::unique_ptr<Target> taken = std::move(m_free.back());
        m_free.pop_back();
        return taken;
    }

    void give(std::unique_ptr<Target> target) { m_free.push_back(std::move(target)); }

    // The targets go, the last given first.
    void clear()
    {
        while (!m_free.empty())
            m_free.pop_back();
    }

    size_t size() const { return m_free.size(); }
    Target& at(size_t index) const { return *m_free[index]; }

private:
    std::vector<std::unique_ptr<Target>> m_free;
};

} // namespace coreplayer
