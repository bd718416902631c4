#pragma once

// The CPU planes and GL textures of one video frame: a single RGBA plane,
// or a luminance plane (with alpha interleaved when the frame has it) and a
// half-size plane of interleaved U and V. Decoders write rows into the CPU
// planes; the GL textures are made, filled and re-uploaded from them, so a
// lost context gets the last frame back at the next bind.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/eagl/GlApi.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace vyr {

class VideoTextureHost;

class VideoTexturePlanes {
public:
    enum Format : int32_t { kRgba = 1, kYuv = 3 };
    // A plane's bytes and its texture's are refused above this.
    static constexpr int64_t kLargestPlane = 0xfffffffeLL;
    static constexpr int32_t kMaxPlanes = 2;

    struct Plane {
        GLuint texture = 0;
        int32_t width = 0;
        int32_t height = 0;
        GLenum format = 0;
        int32_t texelBytes = 0;
        int64_t rowBytes = 0;
        std::unique_ptr<uint8_t[]> block;
        // The block's first byte at a 32-byte boundary.
        uint8_t* pixels = nullptr;
    };

    // lumaAlpha: the luminance plane carries alpha beside each texel.
    explicit VideoTexturePlanes(bool lumaAlpha = false) : m_lumaAlpha(lumaAlpha) {}
    VideoTexturePlanes(const VideoTexturePlanes&) = delete;
    VideoTexturePlanes& operator=(const VideoTexturePlanes&) = delete;

    void setFrameSize(int32_t width, int32_t height)
    {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    int32_t frameWidth() const { return m_frameWidth; }
    int32_t frameHeight() const { return m_frameHeight; }
    Format format() const { return m_format; }
    bool lumaAlpha() const { return m_lumaAlpha; }

    // The planes for the frame size, filled with mid grey; planes of
    // another size are made again, and their textures with them. False
    // when a plane would be too large or could not be had. No GL work:
    // a decoder's thread may call it, and the textures given up go at the
    // next GL work on the context's thread.
    bool allocate(VideoTextureHost& host);
    // The textures of the planes, filled with mid grey; false on a GL error.
    bool makeTextures(VideoTextureHost& host);
    // The textures, made when missing and given the frame when it is new;
    // false without a frame, without planes or when they cannot be made.
    bool upload(VideoTextureHost& host);
    // allocate, then makeTextures; the planes go when the textures fail.
    bool prepare(VideoTextureHost& host);
    // The textures go (unless kept: the context took them already); the
    // next upload makes them again from the planes.
    void releaseTextures(const host::GlApi* gl);
    // Every texture name the planes hold or gave up, now the caller's to
    // delete; the next upload makes them again from the planes.
    std::vector<GLuint> takeTextures();
    void freePlanes();
    // An RGBA frame from now on: what the YUV frame had goes; its planes
    // are allocated, without GL work.
    bool switchToRgba(VideoTextureHost& host);

    // rowCount rows of the frame from firstRow on, each plane pointer the
    // frame's first row.
    void writeYuvRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount);
    // The whole frame; 24-bit rows get an alpha of 255.
    void writeRgbRows(const uint8_t* source, int32_t sourceStride, bool rgb24);

    // Plane i on unit + i, the last plane first, with the filter.
    void bind(const host::GlApi& gl, int32_t unit);
    void unbind(const host::GlApi& gl, int32_t unit);
    // GL_LINEAR or GL_NEAREST, from the next texture made or bound on.
    void setFilter(GLint filter) { m_filter = filter; }
    GLint filter() const { return m_filter; }

    int32_t planeCount() const { return m_planeCount; }
    const Plane& plane(int32_t index) const { return m_planes[index]; }
    int32_t textureWidth() const { return m_textureWidth; }
    int32_t textureHeight() const { return m_textureHeight; }
    float inverseWidth() const { return m_inverseWidth; }
    float inverseHeight() const { return m_inverseHeight; }
    bool hasFrame() const { return m_hasFrame; }
    bool texturesMade() const { return m_texturesMade; }
    bool needsUpload() const { return m_needsUpload; }

    // A side raised to the next multiple of 32.
    static int32_t roundUpTo32(int32_t value) { return int32_t((int64_t(value) + 31) / 32 * 32); }
    // A new texture, bound, filtered as asked and clamped to its edges; 0
    // when none could be had.
    static GLuint makeClampedTexture(const host::GlApi& gl, GLint filter);

private:
    bool planesFit(bool powerOfTwo) const;
    void deleteTextures(const host::GlApi& gl);
    // The textures are given up for deleteRetired.
    void retireTextures();
    void deleteRetired(const host::GlApi& gl);
    bool fillTexture(VideoTextureHost& host, Plane& plane);
    void writeLumaRow(const coreplayer::YuvPlanes& source, int32_t row, uint8_t* out) const;
    void writeChromaRow(const coreplayer::YuvPlanes& source, int32_t row, uint8_t* out) const;

    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    Format m_format = kYuv;
    bool m_lumaAlpha;
    Plane m_planes[kMaxPlanes];
    std::vector<GLuint> m_retired;
    int32_t m_planeCount = 0;
    // The frame size and layout the planes were made for.
    int32_t m_madeWidth = 0;
    int32_t m_madeHeight = 0;
    bool m_madePowerOfTwo = false;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    float m_inverseWidth = 0;
    float m_inverseHeight = 0;
    bool m_hasFrame = false;
    bool m_texturesMade = false;
    bool m_needsUpload = true;
    GLint m_filter = GL_LINEAR;
};

} // namespace vyr
