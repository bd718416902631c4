#pragma once

// The filter passes' linked programs, one per pass program key, pass flags
// and colour transform; a program that does not link is not kept, so the
// next use tries again.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "player/gpu/renderer/GlProgramBase.h"

namespace coreplayer {

class FilterProgramCache {
public:
    enum Transform : uint8_t { kNoTransform = 0, kFullTransform = 1, kAlphaTransform = 2 };

    struct Key {
        uint32_t pass = 0;
        uint8_t flags = 0;
        uint8_t transform = kNoTransform;

        bool operator<(const Key& other) const
        {
            return std::tie(pass, flags, transform) < std::tie(other.pass, other.flags, other.transform);
        }
    };

    GlProgramBase* find(const Key& key) const;
    GlProgramBase* insert(const Key& key, std::unique_ptr<GlProgramBase> program);
    void clear() { m_programs.clear(); }
    int32_t size() const { return int32_t(m_programs.size()); }
    // The pass keys of the programs kept, in key order.
    std::vector<uint32_t> passKeys() const;

private:
    std::map<Key, std::unique_ptr<GlProgramBase>> m_programs;
};

} // namespace coreplayer
