#pragma once

// One GL buffer of vertices or of 16-bit indices, which a cached mesh keeps
// on the GPU. Its name comes from the renderer's unused names when there
// is one and goes back there when the buffer lets go of it.

#include <cstdint>

namespace coreplayer {

class GLBufferHost;

class GLBufferObject {
public:
    enum Kind : int32_t { kVertices = 0, kIndices = 1 };

    explicit GLBufferObject(GLBufferHost& host);
    ~GLBufferObject();
    GLBufferObject(const GLBufferObject&) = delete;
    GLBufferObject& operator=(const GLBufferObject&) = delete;

    // False once the name went (the context was lost): the owner makes a
    // new buffer.
    bool hasBuffer() const { return m_name != 0; }
    // count vertices of components values of componentSize bytes each; false
    // without a name or for a size that is not positive.
    bool setVertices(int32_t count, int32_t components, int32_t componentSize, const void* data);
    bool setIndices(int32_t count, const uint16_t* data);
    void bind();
    void unbind();
    // The name goes back to the renderer's unused names.
    void release();
    // The renderer lets its buffers go (a lost context, its own end): the
    // name goes back and the buffer asks nothing of the renderer again, so
    // that it may outlive it.
    void leaveHost();

    uint32_t buffer() const { return m_name; }
    int32_t components() const { return m_components; }
    int32_t count() const { return m_count; }
    Kind kind() const { return m_kind; }

private:
    uint32_t target() const;
    bool fill(Kind kind, int32_t count, int32_t components, int32_t componentSize, const void* data);

    GLBufferHost* m_host;
    uint32_t m_name;
    Kind m_kind = kVertices;
    int32_t m_count = 0;
    int32_t m_components = 0;
    int32_t m_componentSize = 0;
};

} // namespace coreplayer
