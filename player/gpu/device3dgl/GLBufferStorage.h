#pragma once

// Where a vertex or index buffer of the GL device keeps its data: a GL
// buffer object, with a CPU shadow of small buffers on the GPUs that want
// one (its changes sent once per draw), or client memory on the GPUs that
// draw from it.

#include <cstdint>
#include <vector>

#include "host/eagl/GlApi.h"

namespace coreplayer {

class Context3DDeviceGL;

class GLBufferStorage {
public:
    // target GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER; a shadow is kept
    // when asked and the device keeps shadow buffers.
    bool allocate(Context3DDeviceGL& device, GLenum target, uint32_t bytes, GLenum usage, bool smallEnough);
    // Inside a scope, with the buffer bound when it is an object: moved
    // into the shadow (raising the pending count to the write's end), sent
    // whole with glBufferData or in part with glBufferSubData.
    bool write(Context3DDeviceGL& device, uint32_t resourceId, uint32_t offset, const uint8_t* data, uint32_t size);
    // The pending shadow bytes to the bound buffer: all of it with
    // glBufferData, less with glBufferSubData from 0.
    void flushPending(const host::GlApi& gl);
    // Deletes the GL buffer inside a scope (even when none opens, the name
    // is forgotten) and frees the memory.
    void release(Context3DDeviceGL* device);

    bool exists() const { return m_name != 0 || !m_client.empty(); }
    bool inBufferObject() const { return m_name != 0; }
    GLuint name() const { return m_name; }
    uint32_t pendingUpload() const { return m_pending; }
    bool hasShadow() const { return !m_shadow.empty(); }
    // The memory draws read from a client-memory buffer; null for a buffer
    // object.
    const uint8_t* clientMemory() const { return m_client.empty() ? nullptr : m_client.data(); }
    uint8_t* writableMemory() { return m_shadow.empty() ? (m_client.empty() ? nullptr : m_client.data()) : m_shadow.data(); }
    uint32_t size() const { return m_size; }

private:
    // Binds the buffer unless the device's record says it is bound.
    void bind(Context3DDeviceGL& device, uint32_t resourceId);

    GLenum m_target = 0;
    GLenum m_usage = GL_STATIC_DRAW;
    GLuint m_name = 0;
    uint32_t m_size = 0;
    uint32_t m_pending = 0;
    std::vector<uint8_t> m_shadow;
    std::vector<uint8_t> m_client;
};

// "dynamicDraw" (1) is GL_DYNAMIC_DRAW; anything else GL_STATIC_DRAW.
GLenum glBufferUsage(int32_t bufferUsage);

} // namespace coreplayer
