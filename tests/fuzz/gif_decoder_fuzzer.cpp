// The GIF decoder over arbitrary bytes: header, then the first image.

#include <cstddef>
#include <cstdint>

#include "FuzzBitmapHost.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::FuzzBitmapHost host;
    coreplayer::SBitmapCore core;
    coreplayer::GifDecoder decoder(data, uint32_t(size), &core, &host);
    if (decoder.readHeader())
        decoder.readFirstImage();
    return 0;
}
