/*
 * Uploads one mesh array into a GL buffer and remembers its layout. The name is borrowed from the
 * host's pool at construction and handed back by release(), after which uploads answer false. Both
 * upload calls funnel into fill(), and the kind recorded there picks the target that bind() and
 * unbind() use later.
 */
#include "player/gpu/renderer/GLBufferObject.h"

#include <GLES3/gl3.h>

#include "player/gpu/renderer/GLBufferHost.h"
#include "player/gpu/renderer/GLBufferNames.h"
#include "host/eagl/GlApi.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

GLBufferObject::GLBufferObject(GLBufferHost& host) : m_host(&host), m_name(host.bufferNames().take()) {}

GLBufferObject::~GLBufferObject()
{
    // After leaveHost the renderer may be gone, so neither its name pool nor its list is touched.
    if (!m_host)
        return;
    release();
    m_host->unregisterBuffer(this);
}

bool GLBufferObject::setVertices(int32_t count, int32_t components, int32_t componentSize, const void* data)
{
    return fill(kVertices, count, components, componentSize, data);
}

bool GLBufferObject::setIndices(int32_t count, const uint16_t* data)
{
    return fill(kIndices, count, 1, int32_t(sizeof(uint16_t)), data);
}

bool GLBufferObject::fill(Kind kind, int32_t count, int32_t components, int32_t componentSize, const void* data)
{
    if (m_name == 0 || count < 1 || components < 1 || componentSize < 1)
        return false;
    int64_t bytes = 0;
    // GL takes sizes as a signed pointer-sized count; three 32-bit factors
    // can pass even that.
    if (__builtin_mul_overflow(int64_t(count) * components, int64_t(componentSize), &bytes))
        TVgc::GCHeap::failTooLarge();
    // The kind is set before the bind below because target() reads it.
    m_kind = kind;
    m_count = count;
    m_components = components;
    m_componentSize = componentSize;
    const host::GlApi& gl = m_host->bufferNames().gl();
    gl.glBindBuffer(target(), m_name);
    gl.glBufferData(target(), GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    // Draws from client memory need no buffer bound.
    gl.glBindBuffer(target(), 0);
    return true;
}

uint32_t GLBufferObject::target() const
{
    return m_kind == kIndices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}

void GLBufferObject::bind()
{
    if (m_host)
        m_host->bufferNames().gl().glBindBuffer(target(), m_name);
}

void GLBufferObject::unbind()
{
    if (m_host)
        m_host->bufferNames().gl().glBindBuffer(target(), 0);
}

void GLBufferObject::release()
{
    if (m_host)
        m_host->bufferNames().giveBack(m_name);
    // With the name zeroed, a second release gives back 0, which the pool ignores.
    m_name = 0;
}

void GLBufferObject::leaveHost()
{
    release();
    m_host = nullptr;
}

} // namespace coreplayer
