#include "player/render/bitmap/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include <jpeglib.h>

#include "player/render/bitmap/StraightColour.h"

namespace coreplayer {
namespace {

// The library's error exit must not return: it jumps back into
// compressRows, whose frame holds only plain values, so nothing is skipped.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
};

[[noreturn]] void jumpBackOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->resume, 1);
}

void stayQuiet(j_common_ptr, int) {}
void stayQuietOutput(j_common_ptr) {}

// Opaque rows go to the library as they are stored, sparing a copy.
const uint32_t* straightRow(const uint32_t* source, int32_t width, bool hasAlpha, uint32_t* scratch) {
    if (!hasAlpha || rowIsOpaque(source, width)) {
        return source;
    }
    straightenRow(source, width, scratch);
    return scratch;
}

struct JpegOutput {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
};

// Everything this frame owns across the jump is trivially destructible; the
// caller frees what the library allocated, whichever way we leave.
bool compressRows(const PixelRows& rows, int quality, uint32_t* scratchRow, JpegOutput& output) {
    jpeg_compress_struct info;
    JpegErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jumpBackOnError;
    trap.manager.emit_message = stayQuiet;
    trap.manager.output_message = stayQuietOutput;
    if (setjmp(trap.resume) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output.bytes, &output.size);
    info.image_width = static_cast<JDIMENSION>(rows.width);
    info.image_height = static_cast<JDIMENSION>(rows.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint32_t* source = rows.pixels + static_cast<size_t>(info.next_scanline) * rows.stride;
        const uint32_t* straight = straightRow(source, rows.width, rows.hasAlpha, scratchRow);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(straight));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<uint8_t> JpegEncoder::encode(const PixelRows& rows, int quality) {
    if (rows.width > kMaxSide || rows.height > kMaxSide) {
        return {};
    }
    std::vector<uint32_t> scratchRow(static_cast<size_t>(std::max(rows.width, 1)));
    JpegOutput output;
    bool written = compressRows(rows, quality, scratchRow.data(), output);
    std::vector<uint8_t> file;
    if (written) {
        file.assign(output.bytes, output.bytes + output.size);
    }
    std::free(output.bytes);
    return file;
}

} // namespace coreplayer
