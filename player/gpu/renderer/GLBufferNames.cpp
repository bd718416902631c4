/*
 * Recycles GL buffer names last in, first out, so glGenBuffers runs only when no returned name is
 * waiting.
 */
#include "player/gpu/renderer/GLBufferNames.h"

#include "player/gpu/GlTableSource.h"

namespace coreplayer {

const host::GlApi& GLBufferNames::gl()
{
    return m_tables.gl();
}

uint32_t GLBufferNames::take()
{
    if (!m_unused.empty()) {
        const uint32_t name = m_unused.back();
        m_unused.pop_back();
        return name;
    }
    // Stays 0 when GL writes no name; giveBack later ignores such a name.
    uint32_t name = 0;
    gl().glGenBuffers(1, &name);
    return name;
}

void GLBufferNames::giveBack(uint32_t name)
{
    if (name != 0)
        m_unused.push_back(name);
}

void GLBufferNames::deleteAll()
{
    if (m_unused.empty())
        return;
    gl().glDeleteBuffers(int32_t(m_unused.size()), m_unused.data());
    m_unused.clear();
}

} // namespace coreplayer
