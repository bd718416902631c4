#pragma once

// The kerning pairs of an embedded font's layout: the adjustment in font
// units between a first and a second character code.

#include <cstdint>
#include <unordered_map>

namespace coreplayer {

class FontKerning {
public:
    void add(uint16_t first, uint16_t second, int16_t adjustment)
    {
        m_pairs.emplace(uint32_t(first) << 16 | second, adjustment);
    }
    // 0 for a pair without an entry.
    int16_t adjustment(uint16_t first, uint16_t second) const
    {
        const auto it = m_pairs.find(uint32_t(first) << 16 | second);
        return it == m_pairs.end() ? 0 : it->second;
    }
    size_t size() const { return m_pairs.size(); }

private:
    std::unordered_map<uint32_t, int16_t> m_pairs;
};

} // namespace coreplayer
