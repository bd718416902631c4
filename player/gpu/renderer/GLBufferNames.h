#pragma once

// The renderer's unused GL buffer names: a buffer object that lets go of
// its name gives it back here, and the next buffer takes it rather than
// asking GL for a new one. Names left over go when the renderer's GL
// objects go.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {
struct GlApi;
}

namespace coreplayer {

class GlTableSource;

class GLBufferNames {
public:
    explicit GLBufferNames(GlTableSource& tables) : m_tables(tables) {}
    GLBufferNames(const GLBufferNames&) = delete;
    GLBufferNames& operator=(const GLBufferNames&) = delete;

    // The name given back last, else a new one from GL; 0 when GL gives none.
    uint32_t take();
    void giveBack(uint32_t name);
    // Every unused name is deleted in GL.
    void deleteAll();
    std::size_t unusedCount() const { return m_unused.size(); }

    const host::GlApi& gl();

private:
    GlTableSource& m_tables;
    std::vector<uint32_t> m_unused;
};

} // namespace coreplayer
