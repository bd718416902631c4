#pragma once

// Two RGBA frame buffers between a producer thread and the main thread: the
// producer writes into the one not being drawn and submits it with up to
// four pairs of rectangles (where in the buffer, where on the screen); the
// main thread uploads the submitted buffer and draws each pair as a blended
// quad.

#include <cstdint>
#include <memory>

#include "host/eagl/GlApi.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"
#include "vm/gc/TMutex.h"

namespace vyr {

class BlitProgramSet;

class FrameTextureQueue {
public:
    static constexpr int32_t kMostRects = 4;
    // A buffer's bytes are refused above this.
    static constexpr int64_t kLargestBuffer = 0xfffffffeLL;

    FrameTextureQueue() = default;
    FrameTextureQueue(const FrameTextureQueue&) = delete;
    FrameTextureQueue& operator=(const FrameTextureQueue&) = delete;

    // The size of the buffers written from now on.
    void setSize(int32_t width, int32_t height);
    // The write buffer, at least of the size set, at the region's low
    // corner, and its row bytes. False when the region does not lie inside
    // the buffer or the buffer could not be had.
    bool getWriteBuffer(const coreplayer::SRECT& region, uint8_t** pixels, int64_t* rowBytes);
    // The written buffer is the one drawn from now on, with the first count
    // pairs of rectangles (at most four are kept).
    void submit(const coreplayer::SRECT* textureRects, const coreplayer::SRECT* screenRects, int32_t count);
    // Both buffers go; nothing is drawn until the next submit.
    void clear();
    // The drawn buffer's quads moved by the origin; no GL call when nothing
    // was submitted.
    void draw(const host::GlApi& gl, const coreplayer::SPOINT& origin, BlitProgramSet& programs,
              const float projection[4]);
    // The context went: the textures are made again at the next draw.
    void forgetTextures();
    void deleteTextures(const host::GlApi& gl);

    int32_t count() const { return m_count; }
    int32_t drawIndex() const { return m_drawIndex; }

private:
    struct Buffer {
        GLuint texture = 0;
        bool needsCreate = true;
        bool needsUpload = true;
        int32_t width = 0;
        int32_t height = 0;
        int64_t rowBytes = 0;
        int64_t allocated = 0;
        std::unique_ptr<uint8_t[]> block;
    };

    // The drawn buffer's texture holds its pixels.
    void readyTexture(const host::GlApi& gl, Buffer& buffer);

    Buffer m_buffers[2];
    int32_t m_count = 0;
    int32_t m_drawIndex = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    coreplayer::SRECT m_textureRects[kMostRects];
    coreplayer::SRECT m_screenRects[kMostRects];
    TVgc::TMutex m_mutex;
};

} // namespace vyr
