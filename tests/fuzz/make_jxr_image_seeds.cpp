// Writes the seed corpus of the JPEG XR image fuzzer: small images of the
// pixel formats the decoder converts, written by jxrlib's own encoder,
// with interleaved and planar alpha, tiled and whole.

#include <string>
#include <vector>

#include "JxrLeakSuppressions.h"
#include "JxrTestImages.h"
#include "SeedFolder.h"

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    struct Format {
        uint8_t last;
        int32_t bytesPerPixel;
    };
    const Format formats[] = {{0x0c, 3}, {0x0f, 4}, {0x08, 1}, {0x0a, 2}, {0x09, 2}, {0x3b, 6},
                              {0x1c, 4}, {0x3d, 4}, {0x1b, 16}, {0x05, 0}};
    int index = 0;
    for (const Format& f : formats) {
        const int32_t w = 20, h = 18;
        const int32_t stride = f.bytesPerPixel ? w * f.bytesPerPixel : (w + 7) / 8;
        std::vector<uint8_t> pixels(size_t(stride * h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + 3);
        for (uint8_t alpha : {uint8_t(2), uint8_t(3)}) {
            testimages::JxrWriteOptions options;
            options.alphaMode = alpha;
            options.tileRows = alpha == 3 ? 1 : 0;
            const std::vector<uint8_t> file = testimages::writeJxr(f.last, w, h, pixels.data(), size_t(stride), options);
            if (!file.empty() &&
                !fuzzseeds::writeSeed(folder, index++, std::string(file.begin(), file.end())))
                return 1;
        }
    }
    return 0;
}
