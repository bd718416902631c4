#pragma once

// What a buffer object asks of the renderer that made it: the renderer's
// unused buffer names, through which it also reaches the context's table,
// and its list of buffers, which the object leaves when it goes.

namespace coreplayer {

class GLBufferNames;
class GLBufferObject;

class GLBufferHost {
public:
    virtual GLBufferNames& bufferNames() = 0;
    virtual void unregisterBuffer(GLBufferObject* buffer) = 0;

protected:
    ~GLBufferHost() = default;
};

} // namespace coreplayer
