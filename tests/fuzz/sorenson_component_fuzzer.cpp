// Feeds arbitrary pictures to the Sorenson component over the platform's
// kit, drawn into a display object's bitmap: the input is a run of FLV video
// payloads, each behind its length in two bytes, so that inter pictures
// decode against the pictures before them and sizes change mid-run.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/ios/media/SorensonSparkKit.h"
#include "player/media/StreamSample.h"
#include "player/media/component/SorensonComponent.h"
#include "tests/player/media/component/ComponentDoubles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace coreplayer;
    static SorensonSparkKit kit;
    SorensonKit::install(&kit);
    auto* component = new SorensonComponent(nullptr);
    {
        RecordingDisplay display;
        display.core.setPixelSource(component);
        for (size_t at = 0; at + 2 <= size;) {
            const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
            at += 2;
            StreamSample::Fields fields;
            fields.kind = kMediaVideo;
            fields.headerLength = 1;
            StreamSample* message = StreamSample::create(fields, data + at, int32_t(length));
            if (length > 1)
                component->isKeyFrame(&display, data + at + 1, int32_t(length - 1));
            component->decodeMessage(&display, *message, false, false);
            message->release();
            at += length;
        }
        display.core.setPixelSource(nullptr);
    }
    return 0;
}
