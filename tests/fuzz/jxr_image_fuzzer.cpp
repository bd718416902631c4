// The JPEG XR image decoder over arbitrary bytes: header, then a full decode
// into a bitmap under the fuzzers' size rule.

#include <cstddef>
#include <cstdint>

#include "JxrLeakSuppressions.h"
#include "FuzzBitmapHost.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JxrImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::FuzzBitmapHost host;
    coreplayer::SBitmapCore core;
    coreplayer::JxrImageDecoder decoder(data, int32_t(size), &core, &host);
    bool alphaPlane = false;
    if (decoder.readHeader(alphaPlane))
        decoder.decode();
    return 0;
}
