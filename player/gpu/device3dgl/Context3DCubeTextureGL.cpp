/*
 * Makes the GL storage of a cube texture and carries each uploaded face level into it. allocate
 * picks the format and the number of halvings, then defineStorage defines the faces of the main
 * name and of each streaming name. uploadLevel calls allocate itself, converts the pixels, fits
 * them to the stored size and writes them to the main name and the streaming names they reach.
 * Both bind on unit 0 without the device's state cache, so the record of that unit is dropped
 * along with samplerCache.
 */
#include "player/gpu/device3dgl/Context3DCubeTextureGL.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/GLContextScope.h"

namespace coreplayer {

using namespace device3d;

namespace {

// One 2 x 2 box average of a level of 32-bit or 16-bit texels (channels
// of the 565 and 4444 layouts averaged in their own bits).
std::vector<uint8_t> halve(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel,
                           int32_t formatId, int32_t& outWidth, int32_t& outHeight)
{
    outWidth = std::max(width / 2, 1);
    outHeight = std::max(height / 2, 1);
    std::vector<uint8_t> out(size_t(outWidth) * size_t(outHeight) * size_t(bytesPerPixel));
    // Reads past the last column or row repeat it, so a 1 x 1 level averages its only texel four
    // times and stays 1 x 1.
    const auto texel = [&](int32_t x, int32_t y) {
        const uint8_t* p = pixels + (size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))) *
                                        size_t(bytesPerPixel);
        return bytesPerPixel == 4 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                  : uint32_t(p[0]) | uint32_t(p[1]) << 8;
    };
    // Field widths from the bottom bit.
    static constexpr int32_t kBytes[4] = {8, 8, 8, 8};
    static constexpr int32_t k565[4] = {5, 6, 5, 0};
    static constexpr int32_t k4444[4] = {4, 4, 4, 4};
    const int32_t* fields = bytesPerPixel == 4 ? kBytes : formatId == kBgrPacked565 ? k565 : k4444;
    for (int32_t y = 0; y < outHeight; ++y) {
        for (int32_t x = 0; x < outWidth; ++x) {
            const uint32_t quad[4] = {texel(2 * x, 2 * y), texel(2 * x + 1, 2 * y), texel(2 * x, 2 * y + 1),
                                      texel(2 * x + 1, 2 * y + 1)};
            uint32_t value = 0;
            int32_t shift = 0;
            for (int32_t f = 0; f < 4 && fields[f] > 0; ++f) {
                const uint32_t mask = (uint32_t(1) << fields[f]) - 1;
                uint32_t sum = 0;
                for (uint32_t q : quad)
                    sum += (q >> shift) & mask;
                // Adding 2 rounds to the nearest value: fields 1, 2, 2, 2 add up to 7, and (7 + 2)
                // / 4 gives 2 where plain division gives 1.
                value |= ((sum + 2) / 4) << shift;
                shift += fields[f];
            }
            uint8_t* to = out.data() + (size_t(y) * size_t(outWidth) + size_t(x)) * size_t(bytesPerPixel);
            for (int32_t b = 0; b < bytesPerPixel; ++b)
                to[b] = uint8_t(value >> (8 * b));
        }
    }
    return out;
}

} // namespace

Context3DCubeTextureGL::Context3DCubeTextureGL(Context3DDeviceGL* device, int32_t size, int32_t format,
                                               bool optimizeForRenderToTexture, int32_t streamingLevels)
    : DeviceCubeTexture(device, format, optimizeForRenderToTexture, streamingLevels)
{
    target = GL_TEXTURE_CUBE_MAP;
    setSize(size);
}

Context3DCubeTextureGL::~Context3DCubeTextureGL()
{
    releaseNames(glDevice());
}

void Context3DCubeTextureGL::detach()
{
    releaseNames(glDevice());
    DeviceCubeTexture::detach();
}

Context3DDeviceGL* Context3DCubeTextureGL::glDevice() const
{
    return static_cast<Context3DDeviceGL*>(device());
}

void Context3DCubeTextureGL::setCompressionKind(int32_t kind)
{
    // Compared before the base class takes the new kind. Storage is defined for one kind, so a
    // change lets the names go, while setting the same kind again keeps them.
    if (kind != compressionKind())
        releaseNames(glDevice());
    DeviceCubeTexture::setCompressionKind(kind);
}

bool Context3DCubeTextureGL::allocate(bool, int32_t)
{
    // With a main name present there is nothing to do, so uploadLevel can ask every time.
    if (mainName != 0)
        return true;
    Context3DDeviceGL* device = glDevice();
    if (!device || !fitsDeviceLimits())
        return false;
    if (!chooseStorageFormat(*this, device))
        return false;
    m_reduction = 0;
    // A size of 4096 with a limit of 1024 gives m_reduction 2 and a stored side of 1024. The
    // second test keeps the side from falling below one texel.
    while ((size() >> m_reduction) > device->maxCubeTextureSize() && (size() >> m_reduction) > 1)
        ++m_reduction;
    samplerCache = kUnsetSampler;
    device->forgetTextureUnit(0);
    GLContextScope scope = device->openResourceScope();
    return !scope.failed() && defineStorage();
}

bool Context3DCubeTextureGL::defineStorage()
{
    const host::GlApi& gl = glDevice()->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    if (!generateNames(gl, streamingLevels()))
        return false;
    const int32_t side = storedSize();
    // Block formats get zeros for the whole of level 0, the largest level; for plain formats the
    // buffer stays empty.
    std::vector<uint8_t> zeros;
    if (compressed)
        zeros.assign(compressedLevelBytes(glFormat.internalFormat, side, side), 0);
    // Streaming cubes are defined from the full size too; uploads redefine
    // their levels with the sizes they bring.
    for (size_t k = 0; k <= streamingNames.size(); ++k) {
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, k == 0 ? mainName : streamingNames[k - 1]);
        for (int32_t face = 0; face < kFaces; ++face)
            defineLevels(gl, faceTarget(face), side, side, zeros);
    }
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return gl.glGetError() == GL_NO_ERROR;
}

bool Context3DCubeTextureGL::upload(const uint8_t* pixels, uint32_t rowBytes, int32_t level, int32_t face)
{
    TextureUploadSource source;
    source.pixels = pixels;
    source.rowBytes = rowBytes;
    source.sourceFormat = storageFormat();
    source.width = source.height = std::max(size() >> level, 1);
    return uploadLevel(source, level, face);
}

bool Context3DCubeTextureGL::uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face)
{
    return uploadLevel(source, level, face);
}

bool Context3DCubeTextureGL::uploadLevel(const TextureUploadSource& upload, int32_t level, int32_t face)
{
    // allocate comes last, so bad arguments make no storage, and it must run before m_reduction is
    // read below. The bound of 32 keeps the shifts of the 32-bit size defined.
    if (!upload.pixels || level < 0 || level >= 32 || face < 0 || face >= kFaces || !allocate(false, level))
        return false;
    // Past the 1 x 1 level nothing is left: a cube of 256 takes levels 0 to 8 and refuses level 9.
    if ((size() >> level) == 0)
        return false;
    const int32_t side = std::max(size() >> level, 1);
    std::vector<uint8_t> buffer;
    const uint8_t* pixels = nullptr;
    if (!preparePixels(*this, upload, side, side, buffer, pixels))
        return false;
    int32_t glLevel = level;
    int32_t glSide = side;
    if (compressed) {
        // Levels larger than the stored cube have nowhere to go.
        if (level < m_reduction)
            return true;
        // With m_reduction 1, level 1 of a block cube is GL level 0. A plain cube keeps its level
        // number and has its pixels halved instead: level 1 of a 2048 cube goes from 1024 down to
        // 512, which is GL level 1 of the stored 1024.
        glLevel = level - m_reduction;
    } else if (m_reduction > 0) {
        // Levels that would halve below one texel have no GL level.
        if ((side >> m_reduction) == 0)
            return true;
        const int32_t bytesPerPixel = textureFormat(storageFormat()).bytes;
        for (int32_t d = 0; d < m_reduction; ++d) {
            int32_t w = 0;
            int32_t h = 0;
            // pixels may point into buffer, so the smaller level is finished before buffer is
            // replaced.
            std::vector<uint8_t> smaller = halve(pixels, glSide, glSide, bytesPerPixel, storageFormat(), w, h);
            buffer = std::move(smaller);
            pixels = buffer.data();
            glSide = w;
        }
    }
    Context3DDeviceGL* device = glDevice();
    std::optional<GLContextScope> scope = device->openUploadScope(upload.contextCurrent);
    if (scope && scope->failed())
        return false;
    const host::GlApi& gl = device->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    const int32_t id = storageFormat();
    // Rows of 16-bit texels are only multiples of two bytes: three texels take 6 bytes, where an
    // alignment of 4 would step 8.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, id == kBgrPacked565 || id == kBgraPacked4444 ? 2 : 4);
    setCurrent(level, face);
    markLevelUploaded();
    const uint32_t bytes = compressed ? compressedLevelBytes(glFormat.internalFormat, glSide, glSide) : 0;
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, mainName);
    uploadImage(gl, faceTarget(face), glLevel, glSide, glSide, pixels, bytes);
    if (compressed) {
        gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const int32_t streaming = int32_t(streamingNames.size());
    const int32_t lowest = lowestCompleteLevel();
    // Streaming name k - 1 starts at GL level k of the main name, so level 3 lands in the first
    // name as level 2. A lowest between 1 and the number of names shortens the reach: with three
    // names and lowest 1, only the first is written.
    const int32_t reach = std::min(glLevel, lowest >= 1 && lowest <= streaming ? lowest : streaming);
    for (int32_t k = 1; k <= reach; ++k) {
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, streamingNames[size_t(k - 1)]);
        uploadImage(gl, faceTarget(face), glLevel - k, glSide, glSide, pixels, bytes);
    }
    // For a power of two this is the index of the 1 x 1 level: 1024 has a bit width of 11, so the
    // last level is 10.
    const int32_t lastGlLevel = std::bit_width(uint32_t(storedSize())) - 1;
    chooseSampledName(device, std::min(lastGlLevel, lowestCompleteLevel()));
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    samplerCache = kUnsetSampler;
    device->forgetTextureUnit(0);
    mipmapsStale = false;
    return true;
}

} // namespace coreplayer
