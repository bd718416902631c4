#pragma once

// The GL formats of the device's texture formats: the table per OpenGL ES
// version, the internal format a block format takes from its compression
// kind, and the bytes of a compressed level.

#include <cstdint>

#include "host/eagl/GlApi.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"

namespace coreplayer {

struct GLFormat {
    GLenum internalFormat = 0;
    GLenum pixelFormat = 0;
    GLenum pixelType = 0;
};

// The table of the version (2 or 3) with bgra and bgraSRGB going through
// GL_RGBA, since their texels are swapped before upload. Ids whose internal
// format stays 0 (the float and Y, Co, Cg formats) get no storage.
void fillGLFormatTable(int32_t glesMajorVersion, GLFormat (&table)[device3d::kFormatRows]);

// Whether the id is one of the four DXT-like block formats.
bool isBlockFormat(int32_t formatId);
// The kind a block texture takes before any compressed upload: DXT1 for
// the plain formats, DXT5 for the alpha ones, when the GPU has them; else 0.
int32_t defaultCompressionKind(int32_t formatId, uint32_t compressionSupport);
// The internal format of a block id under its compression kind (the first
// kind bit present of its group decides); 0 when none fits.
GLenum compressedInternalFormat(int32_t formatId, int32_t compressionKind);
// Bytes of one level: 4 x 4 blocks, at least 1 across and down (2 for
// PVRTC), 16 bytes each for DXT5 and the ETC2 RGBA formats, else 8.
uint32_t compressedLevelBytes(GLenum internalFormat, int32_t width, int32_t height);

} // namespace coreplayer
