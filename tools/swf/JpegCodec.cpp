/*
 * Drives libjpeg to compress pixels in memory and cuts a JPEG stream into the pieces SWF bitmap
 * tags want. libjpeg reports fatal errors through a callback that must not return, so encoding
 * pairs it with setjmp and turns the jump into an exception. The split moves whole segments and
 * decodes nothing.
 */
#include "tools/swf/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "tools/swf/MovieCompressor.h"

namespace swfbuild {

namespace {

constexpr uint8_t kMarker = 0xff, kSoi = 0xd8, kEoi = 0xd9, kSos = 0xda, kDqt = 0xdb, kDht = 0xc4;

struct ErrorJump {
    // Must stay the first member: libjpeg holds only the address of manager, and jumpOut casts it
    // back to ErrorJump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

}

std::vector<uint8_t> JpegCodec::encode(const Pixels& pixels, int quality)
{
    // Filled before setjmp, so a jump out of libjpeg passes over no vector being built. Rows are
    // addressed by width below, so argb must hold width times height pixels.
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.argb.size() * 3);
    for (uint32_t argb : pixels.argb)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)});
    jpeg_compress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOut;
    // A null buffer makes jpeg_mem_dest allocate its own, to be released with free.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("libjpeg cannot encode the image");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = pixels.width;
    info.image_height = pixels.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rgb.data() + size_t{info.next_scanline} * pixels.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and length are final only once jpeg_finish_compress has run.
    std::vector<uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

JpegCodec::Parts JpegCodec::split(std::span<const uint8_t> jpeg)
{
    if (jpeg.size() < 4 || jpeg[0] != kMarker || jpeg[1] != kSoi)
        throw std::invalid_argument("not a JPEG stream");
    Parts parts;
    parts.tables = {kMarker, kSoi};
    parts.image = {kMarker, kSoi};
    size_t at = 2;
    // Stops at SOS, since entropy-coded data without segment lengths follows it; everything from
    // there on goes to the image as it stands.
    while (at + 4 <= jpeg.size() && jpeg[at] == kMarker && jpeg[at + 1] != kSos) {
        // The stored length counts its own two bytes but not the marker: ff db 00 43 makes 2 + 67
        // = 69 bytes.
        const size_t length = size_t{2} + (jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (at + length > jpeg.size())
            throw std::invalid_argument("a JPEG segment runs past the data");
        std::vector<uint8_t>& into = (jpeg[at + 1] == kDqt || jpeg[at + 1] == kDht) ? parts.tables : parts.image;
        into.insert(into.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    parts.tables.insert(parts.tables.end(), {kMarker, kEoi});
    parts.image.insert(parts.image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return parts;
}

// One byte per pixel in the order of argb, without row padding, then compressed.
std::vector<uint8_t> JpegCodec::alphaPlane(const Pixels& pixels)
{
    std::vector<uint8_t> alpha;
    alpha.reserve(pixels.argb.size());
    for (uint32_t argb : pixels.argb)
        alpha.push_back(static_cast<uint8_t>(argb >> 24));
    return MovieCompressor::deflate(alpha);
}

}
