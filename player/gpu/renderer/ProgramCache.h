#pragma once

// The renderer's linked programs by key, in a chained hash table whose
// buckets double when it is half full, and the current program, which a
// prepare makes current only when it changes. A key is generated at most
// once while its program lives; one that does not link is not kept, so the
// next draw tries again.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/ProgramGenerator.h"
#include "player/gpu/renderer/ProgramKey.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

class ProgramCache {
public:
    // Makes an empty builder for each program generated.
    using SourceFactory = std::function<std::unique_ptr<ShaderSourceBase>()>;

    static constexpr int32_t kInitialBuckets = 16;

    // rendererWord identifies the renderer whose programs these are.
    ProgramCache(uintptr_t rendererWord, ProgramGenerator generator, SourceFactory sources);
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    GlProgramBase* lookupProgram(const ProgramKey& key) const;
    void insertProgram(const ProgramKey& key, std::unique_ptr<GlProgramBase> program);
    // Builds, links and keeps the key's program; null when it does not link.
    GlProgramBase* generateProgram(const ProgramKey& key);

    // The key's program, made current; null, with no program current
    // remembered, when it cannot be made.
    GlProgramBase* useProgram(const ProgramKey& key);
    GlProgramBase* currentProgram() const { return m_current; }
    void forgetCurrentProgram() { m_current = nullptr; }

    // Every program goes, the table back to its first size.
    void clear();

    int32_t size() const { return m_count; }
    int32_t bucketCount() const { return int32_t(m_buckets.size()); }
    const ProgramGenerator& generator() const { return m_generator; }

private:
    struct Node {
        ProgramKey key;
        uintptr_t renderer;
        std::unique_ptr<GlProgramBase> program;
        std::unique_ptr<Node> next;
    };

    uint32_t bucketOf(const ProgramKey& key, size_t bucketCount) const;
    void grow();

    uintptr_t m_renderer;
    ProgramGenerator m_generator;
    SourceFactory m_sources;
    std::vector<std::unique_ptr<Node>> m_buckets;
    int32_t m_count = 0;
    GlProgramBase* m_current = nullptr;
};

} // namespace coreplayer
