/*
 * Owns the programs in an ordered map and hands out plain pointers, which stay valid until their
 * entry is replaced or the cache is cleared.
 */
#include "player/gpu/filters/FilterProgramCache.h"

namespace coreplayer {

GlProgramBase* FilterProgramCache::find(const Key& key) const
{
    auto found = m_programs.find(key);
    return found == m_programs.end() ? nullptr : found->second.get();
}

GlProgramBase* FilterProgramCache::insert(const Key& key, std::unique_ptr<GlProgramBase> program)
{
    GlProgramBase* kept = program.get();
    if (kept)
        m_programs[key] = std::move(program);
    return kept;
}

std::vector<uint32_t> FilterProgramCache::passKeys() const
{
    std::vector<uint32_t> keys;
    // A pass key repeats when its programs differ in flags or transform.
    for (const auto& [key, program] : m_programs)
        keys.push_back(key.pass);
    return keys;
}

} // namespace coreplayer
