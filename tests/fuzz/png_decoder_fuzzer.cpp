// The PNG decoder over arbitrary bytes: header, then a full decode.

#include <cstddef>
#include <cstdint>

#include "FuzzBitmapHost.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::FuzzBitmapHost host;
    coreplayer::SBitmapCore core;
    coreplayer::PngDecoder decoder(data, int32_t(size), &core, &host);
    if (decoder.readHeader())
        decoder.decode();
    return 0;
}
