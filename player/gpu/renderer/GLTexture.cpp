/*
 * Keeps one GL texture name with two sizes: the one asked for, which callers' rectangles use, and
 * the one allocated, which may be clamped smaller. allocate makes the storage, upload fills it and
 * bind hands it to a texture unit; upload needs a successful allocate before it, since it reads
 * the stored row and sizes. Pixels go straight to sendPixels when format, size and row layout suit
 * GL, and otherwise through converters and rescaleRows into a temporary buffer. allocate, upload
 * and unbind call GL without making the context current, so the caller must have done so.
 */
#include "player/gpu/renderer/GLTexture.h"

#include <GLES3/gl3.h>

#include <memory>
#include <new>

#include "player/gpu/GLUtilities.h"
#include "player/gpu/renderer/GLTextureHost.h"
#include "player/gpu/renderer/PixelRowConverter.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// One conversion buffer may not reach 4 GiB, whatever the driver allows.
constexpr uint64_t kMaxConversionBytes = 4294967294u;

// A converter seen as 32-bit pixels of R, G, B, A bytes, the form the row
// resampler reads and writes.
class ConverterRows : public PixelRows {
public:
    ConverterRows(PixelRowConverter& converter, int32_t width, int32_t height)
        : m_converter(converter), m_width(width), m_height(height)
    {
    }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    void readRow(int32_t x, int32_t y, uint32_t* out, int32_t count) override
    {
        m_converter.readRgbaRow(x, y, reinterpret_cast<uint8_t*>(out), count);
    }
    void writeRow(int32_t x, int32_t y, const uint32_t* in, int32_t count) override
    {
        m_converter.writeRgbaRow(x, y, reinterpret_cast<const uint8_t*>(in), count);
    }

private:
    PixelRowConverter& m_converter;
    int32_t m_width;
    int32_t m_height;
};

// The product is 64-bit, since side times side can pass 32 bits, and the quotient is cut down.
// With 4096 requested and 2048 allocated, 101 becomes 50.
int32_t scaled(int32_t value, int32_t allocated, int32_t requested)
{
    if (requested == 0)
        return 0;
    return int32_t(int64_t(value) * allocated / requested);
}

// The largest of 8, 4, 2 and 1 dividing both the row bytes and the address.
int32_t unpackAlignment(int64_t rowBytes, const uint8_t* data)
{
    // GL rounds each row's start up to the alignment, so a value that does not divide the row
    // bytes would skew the picture. Rows of 12 bytes at an address divisible by 8 give 4.
    const auto address = reinterpret_cast<uintptr_t>(data);
    for (int32_t alignment : {8, 4, 2})
        if (rowBytes % alignment == 0 && address % uintptr_t(alignment) == 0)
            return alignment;
    return 1;
}

} // namespace

void GLTexture::release(GLTextureHost& host, bool keepName)
{
    if (m_name != 0 && !keepName) {
        host.makeCurrent();
        host.gl().glDeleteTextures(1, &m_name);
        m_name = 0;
    }
    // Even with the name kept, the sizes go to 0, so the next allocate cannot match and specifies
    // the storage again.
    forget();
}

void GLTexture::release(IGPURenderInterface* renderer, bool keepName)
{
    // Without a renderer the context's objects go with the renderer.
    if (renderer == nullptr) {
        // The name is dropped without deleting it in GL, even when keepName is set. A renderer
        // passed in is only tested for null; m_host does the work.
        m_name = 0;
        forget();
        return;
    }
    release(m_host, keepName);
}

void GLTexture::forget()
{
    m_bound = false;
    m_row = TextureFormatTable::kNone;
    m_width = m_height = 0;
    m_requestedWidth = m_requestedHeight = 0;
    m_filter = GL_NEAREST;
}

bool GLTexture::bind(GLTextureHost& host, int32_t unit, int32_t filterMode)
{
    host.makeCurrent();
    if (m_name == 0)
        return false;
    const host::GlApi& gl = host.gl();
    gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    gl.glBindTexture(GL_TEXTURE_2D, m_name);
    const int32_t filter = filterMode == kLinearFilter ? GL_LINEAR : GL_NEAREST;
    // m_filter mirrors what the texture object holds, so GL is told only of a change.
    if (filter != m_filter) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        m_filter = filter;
    }
    m_bound = true;
    return true;
}

void GLTexture::unbind(GLTextureHost& host, int32_t unit)
{
    const host::GlApi& gl = host.gl();
    gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_bound = false;
}

bool GLTexture::fillRect(const SRECT& rect, uint32_t argb)
{
    return m_name != 0 && m_host.fillTexture(*this, rect, argb);
}

bool GLTexture::copyFrom(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect, int32_t blendMode)
{
    return m_name != 0 && m_host.copyIntoTexture(*this, source, sourceRect, destRect, blendMode);
}

bool GLTexture::allocate(GLTextureHost& host, int32_t width, int32_t height, int32_t row)
{
    if (row < 0 || row >= TextureFormatTable::kNone || width < 1 || height < 1) {
        release(host, false);
        return false;
    }
    const TextureFormatTable& table = host.textureFormats();
    // The table may store a format as another row; m_row holds the stored one, which upload later
    // compares with its source row.
    const auto uploadRow = int32_t(table.row(row).uploadRow);
    // Compared by the size asked for, not the clamped one: 8192 on a driver limited to 4096 still
    // matches when asked for again.
    if (m_name != 0 && uploadRow == m_row && width == m_requestedWidth && height == m_requestedHeight)
        return true;
    m_row = uploadRow;
    const host::GlApi& gl = host.gl();
    if (m_name == 0)
        gl.glGenTextures(1, &m_name);
    if (m_name == 0) {
        release(host, false);
        return false;
    }
    m_requestedWidth = m_width = width;
    m_requestedHeight = m_height = height;
    host.clampTextureSize(m_width, m_height);

    const TextureFormat& format = table.row(m_row);
    gl.glBindTexture(GL_TEXTURE_2D, m_name);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format.internalFormat), m_width, m_height, 0, format.format, format.type,
                    nullptr);
    // Sent even for a kept name, since forget set m_filter back to GL_NEAREST whatever the object
    // held.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

GLTexture::Region GLTexture::scaledToAllocation(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    Region region{x, y, width, height};
    if (m_height != m_requestedHeight) {
        region.y = scaled(y, m_height, m_requestedHeight);
        region.height = scaled(height, m_height, m_requestedHeight);
    }
    if (m_width != m_requestedWidth) {
        region.x = scaled(x, m_width, m_requestedWidth);
        region.width = scaled(width, m_width, m_requestedWidth);
    }
    return region;
}

bool GLTexture::upload(GLTextureHost& host, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels,
                       int32_t rowBytes, int32_t sourceRow, const uint32_t* palette)
{
    if (pixels == nullptr || m_name == 0)
        return false;
    const Region region = scaledToAllocation(x, y, width, height);
    const int32_t bits = host.textureFormats().row(m_row).bits();
    const bool resized = m_width != m_requestedWidth || m_height != m_requestedHeight;
    // At 32 bits and 100 pixels, 400 row bytes are tight; 416 need the driver's row length or the
    // conversion buffer.
    const bool tight = int64_t(rowBytes) * 8 == int64_t(bits) * width;
    if (sourceRow == m_row && !resized && (tight || host.hasUnpackRowLength()))
        return sendPixels(host, region, {pixels, rowBytes});

    // Sized in 64 bits: a 32-bit product of a large texture wraps to a
    // buffer far smaller than the rows written into it.
    const int64_t bufferRowBytes = int64_t(bits) * region.width / 8;
    const uint64_t bufferBytes = uint64_t(bufferRowBytes) * uint64_t(region.height);
    if (bufferBytes > kMaxConversionBytes)
        TVgc::GCHeap::failTooLarge();
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(bufferBytes)]);
    auto reader = PixelRowConverter::make(sourceRow, const_cast<uint8_t*>(pixels), rowBytes, palette);
    auto writer = PixelRowConverter::make(m_row, buffer.get(), bufferRowBytes);
    if (!buffer || !reader || !writer || !writer->canWrite())
        return false;
    // The two sides differ in size when the allocation was clamped, so one pass changes both
    // format and size.
    ConverterRows from(*reader, width, height);
    ConverterRows to(*writer, region.width, region.height);
    rescaleRows(from, to);
    return sendPixels(host, region, {buffer.get(), bufferRowBytes});
}

bool GLTexture::sendPixels(GLTextureHost& host, const Region& region, const Pixels& pixels)
{
    const host::GlApi& gl = host.gl();
    const TextureFormat& format = host.textureFormats().row(m_row);
    const bool tight = pixels.rowBytes * 8 == int64_t(format.bits()) * region.width;
    // GL counts the row length in pixels: 416 bytes at 32 bits is 104.
    if (!tight)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pixels.rowBytes * 8 / format.bits()));
    // Set on each upload and not put back, so no upload here relies on the value left by another.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(pixels.rowBytes, pixels.data));
    gl.glBindTexture(GL_TEXTURE_2D, m_name);
    // Only a region covering the whole allocation respecifies the storage; glTexImage2D would
    // throw away the pixels around a smaller one.
    const bool partial = region.x != 0 || region.y != 0 || region.width != m_width || region.height != m_height;
    if (partial)
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, region.x, region.y, region.width, region.height, format.format,
                           format.type, pixels.data);
    else
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format.internalFormat), m_width, m_height, 0, format.format,
                        format.type, pixels.data);
    const uint32_t error = host.checkGLErrors();
    // The row length is context state and a tight upload does not set it, so a value left here
    // would skew the next one.
    if (!tight)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return error == 0;
}

} // namespace coreplayer
