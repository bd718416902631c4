// Feeds arbitrary pictures to the screen-video component, drawn into a
// display object's bitmap: the input is a run of pictures, each behind its
// length in two bytes, so that later pictures decode against the blocks,
// palette and priming data the earlier ones left.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "player/media/component/ScreenVideoComponent.h"
#include "tests/player/media/component/ComponentDoubles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace coreplayer;
    auto* component = new ScreenVideoComponent(nullptr);
    {
        RecordingDisplay display;
        display.core.setPixelSource(component);
        for (size_t at = 0; at + 2 <= size;) {
            const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
            at += 2;
            component->isKeyFrame(&display, data + at, int32_t(length));
            component->decodeFrame(&display, data + at, int32_t(length));
            at += length;
        }
        display.core.setPixelSource(nullptr);
    }
    return 0;
}
