// Feeds arbitrary FLV video payloads to the VP6 component: the framing of
// both codecs (adjustments, the alpha frame's offset) and the output into a
// display object's bitmap. The kit's decoders read the key frames' sizes
// from the bytes and answer pictures of them; the VP6 bitstream itself is
// the kit's. The input is a run of payloads, each behind its length in two
// bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/media/StreamSample.h"
#include "player/media/component/Vp6Component.h"
#include "player/media/video/DecodedPicture.h"
#include "player/media/video/Vp6Kit.h"
#include "tests/player/media/component/ComponentDoubles.h"

namespace {

using namespace coreplayer;

class FlatPicture final : public DecodedPicture {
public:
    bool getPlanes(YuvPlanes& planes) const override {
        planes.y = m_bytes.data();
        planes.u = m_bytes.data();
        planes.v = m_bytes.data();
        planes.yStride = m_width;
        planes.uvStride = (m_width + 1) / 2;
        return m_width > 0;
    }
    int32_t pictureWidth() const override { return m_width; }
    int32_t pictureHeight() const override { return m_height; }
    void resize(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
        m_bytes.assign(size_t(width) * size_t(height) + 16, 0x80);
    }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_bytes;
};

// Sizes of up to 255 x 255 macroblocks from the second and third bytes.
class SizedDecoder final : public Vp6KitDecoder {
public:
    void setPostProcessing(int32_t) override {}
    bool codedSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height) override {
        if (length < 3 || !data[1] || !data[2])
            return false;
        width = data[2] * 16;
        height = data[1] * 16;
        return true;
    }
    bool decode(const uint8_t*, int32_t length) override { return length > 0; }
    void attachAlpha(Vp6KitDecoder*) override {}
    const DecodedPicture* outputPicture(int32_t width, int32_t height) override {
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
            return nullptr;
        m_picture.resize(width, height);
        return &m_picture;
    }

private:
    FlatPicture m_picture;
};

class SizedKit final : public Vp6Kit {
public:
    Vp6KitDecoder* createDecoder() override { return new SizedDecoder; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SizedKit kit;
    Vp6Kit::install(&kit);
    auto* component = new Vp6Component(nullptr);
    {
        RecordingDisplay display;
        display.core.setPixelSource(component);
        for (size_t at = 0; at + 2 <= size;) {
            const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
            at += 2;
            StreamSample::Fields fields;
            fields.kind = kMediaVideo;
            fields.headerLength = 2;
            StreamSample* message = StreamSample::create(fields, data + at, int32_t(length));
            display.codec = length > 0 && (data[at] & 0x0F) == 5 ? 5 : 4;
            component->isKeyFrame(&display, data + at, int32_t(length));
            component->decodeMessage(&display, *message, false, false);
            message->release();
            at += length;
        }
        display.core.setPixelSource(nullptr);
    }
    return 0;
}
