// The JPEG decoder over arbitrary bytes. A first byte with bit 0 set splits
// the rest into a tables stream (its length in the second byte) read first,
// and the image decoded with those tables; bits 1 and 2 choose the
// reduction, bit 3 asks for deblocking.

#include <cstddef>
#include <cstdint>

#include "FuzzBitmapHost.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/swf/SwfStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const int32_t reduction = 1 << ((mode >> 1) & 3);
    const uint16_t deblock = (mode & 8) ? 0x200 : 0;
    coreplayer::FuzzBitmapHost host;
    coreplayer::SBitmapCore core;
    coreplayer::JpegDecoder decoder(&host);
    coreplayer::SwfStream tables;
    coreplayer::SwfStream image;
    bool notJpeg = false;
    if (mode & 1) {
        const size_t tablesLength = data[1] < size - 2 ? data[1] : size - 2;
        tables.attachRaw(data + 2, 0, int32_t(tablesLength));
        image.attachRaw(data + 2 + tablesLength, 0, int32_t(size - 2 - tablesLength));
        if (!decoder.open(tables, notJpeg))
            return 0;
        decoder.setSource(image);
    } else {
        image.attachRaw(data + 1, 0, int32_t(size - 1));
        if (!decoder.open(image, notJpeg))
            return 0;
    }
    decoder.decode(core, notJpeg, deblock, reduction);
    return 0;
}
