// Feeds arbitrary packets to the streams' video decoders: the first byte
// picks screen video, second-version screen video, Sorenson H.263 over the
// platform's kit, or the H.263 picture header alone; the rest is the packet,
// fed twice so that the second decodes against the blocks and frame the
// first left. For the second version the rest is two packets, the first's
// length in two bytes before it, so that blocks compressed against a key
// frame's are reached.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ios/media/SorensonSparkKit.h"
#include "player/media/StreamSample.h"
#include "player/media/video/H263PictureHeader.h"
#include "player/media/video/ScreenVideoDecoder.h"
#include "player/media/video/SorensonVideoDecoder.h"
#include "player/media/video/VideoSink.h"
#include "player/media/video/YuvPixelSource.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "vm/gc/TMutex.h"

namespace {

using namespace coreplayer;

class FuzzSink : public VideoSink {
public:
    PlatformBitmap* createArgbBitmap(int32_t width, int32_t height, int32_t, int32_t) override {
        auto* bitmap = new HeapBitmapSurface(m_lock, width, height, kPlatformOpaque32, kSurfaceCpuAddressable);
        m_bitmaps.emplace_back(bitmap);
        bitmap->createContext();
        return bitmap;
    }
    YuvPixelSource* createYuvBitmap(int32_t, int32_t, int32_t) override {
        m_sources.push_back(std::make_unique<YuvPixelSource>());
        return m_sources.back().get();
    }
    PlaneSurface* offerPlaneSurface(int32_t, int32_t) override { return nullptr; }
    void releaseFrame(VideoFrameRecord&) override {}

private:
    TVgc::SpinLock m_lock;
    std::vector<std::unique_ptr<HeapBitmapSurface>> m_bitmaps;
    std::vector<std::unique_ptr<YuvPixelSource>> m_sources;
};

struct Packet {
    const uint8_t* data;
    size_t size;
};

void decodeInTurn(StreamVideoDecoder* decoder, int32_t codec, FuzzSink& sink, const std::vector<Packet>& packets) {
    VideoFormatRecord format;
    format.codecId = codec;
    format.formatCode = kVideoFormatCode;
    format.sink = &sink;
    if (decoder->open(format, 0)) {
        StreamSample::Fields fields;
        fields.kind = kMediaVideo;
        fields.headerLength = 1;
        for (const Packet& packet : packets) {
            VideoFrameRecord record;
            decoder->feed(StreamSample::create(fields, packet.data, int32_t(packet.size)));
            decoder->takeOutput(&record);
        }
    }
    decoder->release();
}

void decodeTwice(StreamVideoDecoder* decoder, int32_t codec, FuzzSink& sink, const uint8_t* data, size_t size) {
    decodeInTurn(decoder, codec, sink, {{data, size}, {data, size}});
}

void decodeKeyAndNext(FuzzSink& sink, const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const size_t first = std::min(size - 2, size_t(data[0] << 8 | data[1]));
    decodeInTurn(new ScreenVideoDecoder, kVideoCodecScreen2, sink,
                 {{data + 2, first}, {data + 2 + first, size - 2 - first}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    static SorensonSparkKit kit;
    static TVgc::TMutex codecLock;
    SorensonKit::install(&kit);
    FuzzSink sink;
    const uint8_t* packet = data + 1;
    const size_t length = size - 1;
    switch (data[0] & 3) {
    case 0:
        decodeTwice(new ScreenVideoDecoder, kVideoCodecScreen, sink, packet, length);
        break;
    case 1:
        decodeKeyAndNext(sink, packet, length);
        break;
    case 2:
        decodeTwice(new SorensonVideoDecoder(codecLock), kVideoCodecSorenson, sink, packet, length);
        break;
    default: {
        H263PictureHeader header;
        parseH263PictureHeader(packet, int32_t(length), header);
        break;
    }
    }
    return 0;
}
