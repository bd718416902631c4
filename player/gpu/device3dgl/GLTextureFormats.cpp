/*
 * Maps the device's texture format ids to GL formats. Uncompressed ids are looked up in a table
 * filled once the OpenGL ES version is known, while block ids get their internal format from the
 * compression kind, a set of bits. In that set the low four bits belong to the plain formats and
 * the high four to the alpha ones.
 */
#include "player/gpu/device3dgl/GLTextureFormats.h"

#include <algorithm>
#include <iterator>

namespace coreplayer {

using namespace device3d;

namespace {

constexpr GLenum kPvrtcRgb = 0x8C00;  // GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
constexpr GLenum kPvrtcRgba = 0x8C02; // GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
constexpr GLenum kDxt1 = 0x83F0;      // GL_COMPRESSED_RGB_S3TC_DXT1_EXT
constexpr GLenum kDxt5 = 0x83F3;      // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT

} // namespace

void fillGLFormatTable(int32_t glesMajorVersion, GLFormat (&table)[kFormatRows])
{
    // Clears rows from an earlier fill, so an id not set below reads as having no GL format.
    std::fill(std::begin(table), std::end(table), GLFormat{});
    table[kBgra] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    table[kBgraSrgb] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    // OpenGL ES 3 has a sized half-float format, while ES 2 relies on the extension, whose type
    // constant has a different value.
    table[kRgbaHalfFloat] = glesMajorVersion >= 3 ? GLFormat{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT}
                                                  : GLFormat{GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES};
    table[kBgrPacked565] = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    table[kBgraPacked4444] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
}

bool isBlockFormat(int32_t formatId)
{
    return formatId == kCompressed || formatId == kCompressedSrgb || formatId == kCompressedAlpha ||
           formatId == kCompressedAlphaSrgb;
}

int32_t defaultCompressionKind(int32_t formatId, uint32_t compressionSupport)
{
    if ((formatId == kCompressed || formatId == kCompressedSrgb) && (compressionSupport & 0x01))
        return 0x01;
    if ((formatId == kCompressedAlpha || formatId == kCompressedAlphaSrgb) && (compressionSupport & 0x10))
        return 0x10;
    return 0;
}

GLenum compressedInternalFormat(int32_t formatId, int32_t compressionKind)
{
    const bool alpha = formatId == kCompressedAlpha || formatId == kCompressedAlphaSrgb;
    if (!isBlockFormat(formatId))
        return 0;
    // Bits of the other group are masked off: kind 0x14 gives 0x04, PVRTC, for a plain id and
    // 0x10, DXT5, for an alpha one.
    const uint32_t kind = uint32_t(compressionKind) & (alpha ? 0xF0u : 0x0Fu);
    // The first bit present, in the order the GPU families are preferred.
    struct Choice {
        uint32_t bit;
        GLenum plain;
        GLenum srgb;
    };
    // DXT and PVRTC repeat one format in both columns, so only the ETC2 choices tell sRGB apart.
    static constexpr Choice kChoices[] = {
        {0x01, kDxt1, kDxt1},
        {0x04, kPvrtcRgb, kPvrtcRgb},
        {0x10, kDxt5, kDxt5},
        {0x40, kPvrtcRgba, kPvrtcRgba},
        {0x08, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_SRGB8_ETC2},
        {0x80, GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC},
    };
    const bool srgb = formatId == kCompressedSrgb || formatId == kCompressedAlphaSrgb;
    for (const Choice& choice : kChoices) {
        if (kind & choice.bit)
            return srgb ? choice.srgb : choice.plain;
    }
    return 0;
}

uint32_t compressedLevelBytes(GLenum internalFormat, int32_t width, int32_t height)
{
    const bool pvrtc = internalFormat == kPvrtcRgb || internalFormat == kPvrtcRgba;
    // A 16 x 8 DXT5 level is 4 x 2 blocks of 16 bytes, 128 in all. A 4 x 4 PVRTC level still
    // counts 2 x 2 blocks of 8, so 32.
    const int32_t least = pvrtc ? 2 : 1;
    const uint32_t across = uint32_t(std::max(width / 4, least));
    const uint32_t down = uint32_t(std::max(height / 4, least));
    const bool wide = internalFormat == kDxt5 || internalFormat == GL_COMPRESSED_RGBA8_ETC2_EAC ||
                      internalFormat == GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC;
    return across * down * (wide ? 16u : 8u);
}

} // namespace coreplayer
