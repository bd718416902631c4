// The ATF reader over arbitrary bytes, for every target (the software
// decodings included), then the image preview. Textures wider or higher
// than 256 pixels get the preview's header step alone: a tiny input may
// declare 4096 x 4096 levels, whose zero-filled output alone outlasts the
// fuzzer's time-out, and the preview's size is checked before any decode.

#include <cstddef>
#include <cstdint>

#include "JxrLeakSuppressions.h"
#include "player/gpu/texture/AtfImageDecoder.h"
#include "player/gpu/texture/AtfReader.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace {

constexpr int32_t kMaxLog2Side = 8;

bool smallEnough(const uint8_t* data, size_t size)
{
    if (size < 7)
        return true;
    const size_t sides = data[6] == 0xff ? 13 : 7;
    return size < sides + 2 || (data[sides] <= kMaxLog2Side && data[sides + 1] <= kMaxLog2Side);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::AtfImageDecoder preview(66, data, int32_t(size));
    int32_t width = 0, height = 0;
    bool hasAlpha = false;
    preview.size(width, height, hasAlpha);
    if (!smallEnough(data, size))
        return 0;
    for (int32_t target = coreplayer::kAtfTargetDxt; target <= coreplayer::kAtfTargetSoftwareEtc1; ++target) {
        coreplayer::AtfReader reader(66, data, size, true);
        if (reader.decode(target))
            for (int32_t level = 0; level <= reader.levelCount(); ++level)
                reader.levelData(level, 0);
    }
    coreplayer::SBitmapCore core;
    preview.decodeInto(core);
    return 0;
}
