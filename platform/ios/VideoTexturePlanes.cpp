// A video frame's CPU planes and GL textures: layout, row writers, texture
// creation and upload.

#include "platform/ios/VideoTexturePlanes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/ios/VideoTextureHost.h"

namespace vyr {

namespace {

// What a new plane and its texture are filled with: mid grey in YUV.
constexpr uint8_t kFill = 0x7f;
// Aligning the first row aligns the others too, since row lengths are multiples of 32.
constexpr uintptr_t kRowAlignment = 32;
// The alignment's worst case, and a spare texel past the last row.
constexpr int64_t kBlockSlack = 34;

// 640 gives 1024, 512 stays 512, and zero or less gives 1. The stop at 2^30 keeps the shift from
// overflowing.
int32_t nextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

} // namespace

// Compares the size wanted with the size the planes were made for; after a change of frame size
// they differ until allocate runs again.
bool VideoTexturePlanes::planesFit(bool powerOfTwo) const
{
    return m_planeCount > 0 && m_madeWidth == m_frameWidth && m_madeHeight == m_frameHeight &&
           m_madePowerOfTwo == powerOfTwo;
}

// Makes CPU memory without a GL call, so it can run away from the context's thread. It either
// makes all planes of the format or leaves none.
bool VideoTexturePlanes::allocate(VideoTextureHost& host)
{
    const bool powerOfTwo = host.videoTexturesPowerOfTwo();
    if (planesFit(powerOfTwo))
        return true;
    // Planes of another size would be written past: they go, and are made
    // again; their textures go at the next GL work.
    if (m_planeCount > 0) {
        // Must come before freePlanes, which clears the texture names; the textures could then no
        // longer be deleted.
        retireTextures();
        freePlanes();
    }
    // The limit of 2^30 keeps both roundings below within 32 bits.
    if (m_frameWidth <= 0 || m_frameHeight <= 0 || m_frameWidth > (1 << 30) || m_frameHeight > (1 << 30))
        return false;
    int32_t width = powerOfTwo ? nextPowerOfTwo(m_frameWidth) : m_frameWidth;
    int32_t height = powerOfTwo ? nextPowerOfTwo(m_frameHeight) : m_frameHeight;
    // A 1270 x 720 frame gets planes of 1280 x 736.
    width = roundUpTo32(width);
    height = roundUpTo32(height);
    // The largest texture of the frame, four bytes a texel, must be one the
    // heap can give.
    if (int64_t(width) * height * 4 > kLargestPlane)
        return false;
    struct Layout {
        GLenum format;
        int32_t texelBytes;
        int32_t width;
        int32_t height;
    };
    Layout layouts[kMaxPlanes];
    int32_t count = 0;
    if (m_format == kRgba) {
        layouts[count++] = {GL_RGBA, 4, width, height};
    } else if (m_format == kYuv) {
        layouts[count++] = m_lumaAlpha ? Layout{GL_LUMINANCE_ALPHA, 2, width, height}
                                       : Layout{GL_LUMINANCE, 1, width, height};
        // U and V share a texel at half size in both directions. The sides are multiples of 32, so
        // the halves are exact: 640 x 368 for 1280 x 736, again 1280 bytes a row.
        layouts[count++] = {GL_LUMINANCE_ALPHA, 2, width / 2, height / 2};
    } else {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        Plane& plane = m_planes[i];
        plane.format = layouts[i].format;
        plane.texelBytes = layouts[i].texelBytes;
        plane.width = layouts[i].width;
        plane.height = layouts[i].height;
        plane.rowBytes = int64_t(plane.texelBytes) * plane.width;
        // A luminance plane of 1280 x 736 without alpha takes 942080 + 34 bytes.
        const int64_t bytes = plane.rowBytes * plane.height + kBlockSlack;
        if (bytes > kLargestPlane)
            break;
        plane.block.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
        if (!plane.block)
            break;
        // Covers the padding as well, which the row writers leave alone but for one repeated
        // column and, under an odd height, one repeated row.
        std::memset(plane.block.get(), kFill, size_t(bytes));
        const uintptr_t raw = reinterpret_cast<uintptr_t>(plane.block.get());
        // An address 8 past a multiple of 32 skips 24 bytes. The outer remainder turns a skip of
        // 32 into 0 for an address already aligned.
        plane.pixels = plane.block.get() + ((kRowAlignment - raw % kRowAlignment) % kRowAlignment);
        // Counts completed planes, so a break above leaves the count short and the check after the
        // loop frees what was made.
        m_planeCount = i + 1;
    }
    if (m_planeCount != count) {
        freePlanes();
        return false;
    }
    m_textureWidth = width;
    m_textureHeight = height;
    m_inverseWidth = 1.0f / float(width);
    m_inverseHeight = 1.0f / float(height);
    m_madeWidth = m_frameWidth;
    m_madeHeight = m_frameHeight;
    m_madePowerOfTwo = powerOfTwo;
    return true;
}

GLuint VideoTexturePlanes::makeClampedTexture(const host::GlApi& gl, GLint filter)
{
    // The new texture stays bound on return; fillTexture relies on that for its glTexImage2D.
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    if (name == 0)
        return 0;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // OpenGL ES 2 samples a texture whose sides are not powers of two only with clamped edges and
    // no mipmaps.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

bool VideoTexturePlanes::fillTexture(VideoTextureHost& host, Plane& plane)
{
    const host::GlApi& gl = host.gl();
    plane.texture = makeClampedTexture(gl, m_filter);
    if (plane.texture == 0)
        return false;
    // The CPU plane is what the texture starts as: grey, or the frame
    // written so far.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(plane.format), plane.width, plane.height, 0, plane.format,
                    GL_UNSIGNED_BYTE, plane.pixels);
    if (host.checkGLErrors() != 0) {
        // The name stays in the plane; makeTextures deletes it with the others.
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        return false;
    }
    return true;
}

bool VideoTexturePlanes::makeTextures(VideoTextureHost& host)
{
    // Names set aside without GL are deleted here, where a context is at hand, even if the
    // textures turn out to be made already.
    deleteRetired(host.gl());
    if (m_texturesMade)
        return true;
    for (int32_t i = 0; i < m_planeCount; ++i) {
        if (!fillTexture(host, m_planes[i])) {
            // All or none: the textures of earlier planes go too.
            deleteTextures(host.gl());
            return false;
        }
    }
    host.gl().glBindTexture(GL_TEXTURE_2D, 0);
    m_texturesMade = true;
    return true;
}

// Makes the textures at once, so it needs the context's thread; allocate alone leaves them to the
// first upload.
bool VideoTexturePlanes::prepare(VideoTextureHost& host)
{
    if (!allocate(host))
        return false;
    if (makeTextures(host))
        return true;
    // makeTextures has already deleted its textures, so no name is lost with the planes.
    freePlanes();
    return false;
}

bool VideoTexturePlanes::upload(VideoTextureHost& host)
{
    if (!m_hasFrame || m_planeCount == 0)
        return false;
    // Textures released or retired earlier are made again here from the CPU planes, which is how a
    // frame survives a lost context.
    if (!m_texturesMade && !makeTextures(host))
        return false;
    if (!m_needsUpload)
        return true;
    const host::GlApi& gl = host.gl();
    for (int32_t i = 0; i < m_planeCount; ++i) {
        const Plane& plane = m_planes[i];
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + i));
        gl.glBindTexture(GL_TEXTURE_2D, plane.texture);
        // Replaced by m_filter when bind runs.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Sends the whole plane, padding included, however few rows have changed.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, plane.width, plane.height, plane.format, GL_UNSIGNED_BYTE,
                           plane.pixels);
        // The frame is not in the textures: the next upload tries again.
        if (host.checkGLErrors() != 0)
            return false;
    }
    m_needsUpload = false;
    return true;
}

// Leaves m_texturesMade to the caller: it is still false when makeTextures fails, and
// releaseTextures clears it.
void VideoTexturePlanes::deleteTextures(const host::GlApi& gl)
{
    for (Plane& plane : m_planes) {
        if (plane.texture != 0)
            gl.glDeleteTextures(1, &plane.texture);
        plane.texture = 0;
    }
}

// Does no GL work: the names wait in m_retired for deleteRetired or takeTextures. The frame is
// marked for upload because the textures made next must receive it.
void VideoTexturePlanes::retireTextures()
{
    for (Plane& plane : m_planes) {
        if (plane.texture != 0)
            m_retired.push_back(plane.texture);
        plane.texture = 0;
    }
    m_texturesMade = false;
    m_needsUpload = true;
}

std::vector<GLuint> VideoTexturePlanes::takeTextures()
{
    retireTextures();
    // Includes names retired earlier. The list is left empty, so whoever takes the names alone has
    // to delete them.
    return std::exchange(m_retired, {});
}

void VideoTexturePlanes::deleteRetired(const host::GlApi& gl)
{
    if (!m_retired.empty())
        gl.glDeleteTextures(GLsizei(m_retired.size()), m_retired.data());
    m_retired.clear();
}

// Null means the context is gone. The names are then just forgotten, since in a new context the
// same numbers could belong to other textures. Planes and frame stay for the next upload.
void VideoTexturePlanes::releaseTextures(const host::GlApi* gl)
{
    if (gl)
        deleteRetired(*gl);
    else
        m_retired.clear();
    if (!m_texturesMade)
        return;
    if (gl)
        deleteTextures(*gl);
    for (Plane& plane : m_planes)
        plane.texture = 0;
    m_texturesMade = false;
    m_needsUpload = true;
}

// The textures must be retired or deleted beforehand, as resetting a Plane drops its name. Format
// and frame size stay, so allocate can build new planes from them.
void VideoTexturePlanes::freePlanes()
{
    for (Plane& plane : m_planes)
        plane = Plane{};
    m_planeCount = 0;
    m_madeWidth = 0;
    m_madeHeight = 0;
}

bool VideoTexturePlanes::switchToRgba(VideoTextureHost& host)
{
    // Returns without looking at the planes; VideoFrameTexture follows up with prepare for that
    // reason.
    if (m_format == kRgba)
        return true;
    retireTextures();
    freePlanes();
    // Set between freeing and allocating, as allocate chooses the plane layout by it.
    m_format = kRgba;
    return allocate(host);
}

void VideoTexturePlanes::writeLumaRow(const coreplayer::YuvPlanes& source, int32_t row, uint8_t* out) const
{
    const uint8_t* luma = source.y + int64_t(row) * source.yStride;
    const int32_t width = m_frameWidth;
    // True when the texture is wider than the frame. The last texel is then repeated once, so that
    // linear filtering at the right edge blends with a copy instead of the grey fill.
    const bool spare = width < m_planes[0].width;
    if (!m_lumaAlpha) {
        std::memcpy(out, luma, size_t(width));
        if (spare)
            out[width] = out[width - 1];
        return;
    }
    const uint8_t* alpha = source.a ? source.a + int64_t(row) * source.aStride : nullptr;
    for (int32_t x = 0; x < width; ++x) {
        out[2 * x] = luma[x];
        // A source without an alpha plane is written as opaque.
        out[2 * x + 1] = alpha ? alpha[x] : 0xff;
    }
    if (spare) {
        // For a frame 1270 wide, bytes 2540 and 2541 repeat 2538 and 2539.
        out[2 * width] = out[2 * width - 2];
        out[2 * width + 1] = out[2 * width - 1];
    }
}

void VideoTexturePlanes::writeChromaRow(const coreplayer::YuvPlanes& source, int32_t row, uint8_t* out) const
{
    const uint8_t* u = source.u + int64_t(row) * source.uvStride;
    const uint8_t* v = source.v + int64_t(row) * source.uvStride;
    // Rounded up: a frame 5 wide has 3 chroma texels.
    const int32_t width = (m_frameWidth + 1) / 2;
    for (int32_t x = 0; x < width; ++x) {
        out[2 * x] = u[x];
        out[2 * x + 1] = v[x];
    }
    if (width < m_planes[1].width) {
        out[2 * width] = out[2 * width - 2];
        out[2 * width + 1] = out[2 * width - 1];
    }
}

void VideoTexturePlanes::writeYuvRows(const coreplayer::YuvPlanes& source, int32_t firstRow, int32_t rowCount)
{
    // Rows of another frame size than the planes' would land outside them.
    if (m_format != kYuv || m_planeCount != kMaxPlanes || m_madeWidth != m_frameWidth ||
        m_madeHeight != m_frameHeight || firstRow < 0)
        return;
    const int32_t height = m_frameHeight;
    // Clipped to the frame in 64 bits: firstRow 1072 with 16 rows in a frame 1080 high writes 8. A
    // firstRow past the end gives zero or less.
    const int32_t rows = int32_t(std::min<int64_t>(rowCount, int64_t(height) - firstRow));
    if (rows <= 0)
        return;
    const Plane& luma = m_planes[0];
    const Plane& chroma = m_planes[1];
    // Rows are counted from the top of the frame in the source as well, so the source pointers
    // must stand at its row 0, not at firstRow.
    for (int32_t row = firstRow; row < firstRow + rows; ++row)
        writeLumaRow(source, row, luma.pixels + row * luma.rowBytes);
    // Luma rows 3 and 4 touch chroma rows 1 and 2. A chroma row whose two luma rows come in
    // separate calls is written by both.
    const int32_t lastChroma = (firstRow + rows - 1) / 2;
    for (int32_t row = firstRow / 2; row <= lastChroma; ++row)
        writeChromaRow(source, row, chroma.pixels + row * chroma.rowBytes);
    // An odd last row is repeated below, where the texture samples it.
    if (height % 2 == 1 && firstRow + rows == height) {
        // In a frame 5 high, luma row 4 is copied to row 5 and chroma row 2 to row 3.
        if (height < luma.height)
            std::memcpy(luma.pixels + height * luma.rowBytes, luma.pixels + (height - 1) * luma.rowBytes,
                        size_t(luma.rowBytes));
        if (lastChroma + 1 < chroma.height)
            std::memcpy(chroma.pixels + (lastChroma + 1) * chroma.rowBytes, chroma.pixels + lastChroma * chroma.rowBytes,
                        size_t(chroma.rowBytes));
    }
    m_hasFrame = true;
    m_needsUpload = true;
}

// Takes the whole frame in one call, unlike writeYuvRows. A negative sourceStride reads upwards
// from source.
void VideoTexturePlanes::writeRgbRows(const uint8_t* source, int32_t sourceStride, bool rgb24)
{
    if (m_format != kRgba || m_planeCount != 1 || m_madeWidth != m_frameWidth || m_madeHeight != m_frameHeight)
        return;
    const Plane& plane = m_planes[0];
    const int32_t width = m_frameWidth;
    for (int32_t row = 0; row < m_frameHeight; ++row) {
        const uint8_t* in = source + int64_t(row) * sourceStride;
        uint8_t* out = plane.pixels + row * plane.rowBytes;
        if (!rgb24) {
            std::memcpy(out, in, size_t(width) * 4);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            // Pixel 2 goes from bytes 6 to 8 into bytes 8 to 10, with byte 11 set to opaque. The
            // channel order is kept; the program chosen for RGBA swaps red and blue when drawing.
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
            out[4 * x + 3] = 0xff;
        }
    }
    m_hasFrame = true;
    m_needsUpload = true;
}

void VideoTexturePlanes::bind(const host::GlApi& gl, int32_t unit)
{
    // Runs downwards so that the first plane's unit is the active one at the end.
    for (int32_t i = m_planeCount - 1; i >= 0; --i) {
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit + i));
        gl.glBindTexture(GL_TEXTURE_2D, m_planes[i].texture);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_filter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_filter);
    }
}

void VideoTexturePlanes::unbind(const host::GlApi& gl, int32_t unit)
{
    // Same order as bind, again leaving the given unit active.
    for (int32_t i = m_planeCount - 1; i >= 0; --i) {
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit + i));
        gl.glBindTexture(GL_TEXTURE_2D, 0);
    }
}

} // namespace vyr
