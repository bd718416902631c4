// Two seconds of ffmpeg's 640 x 480 Sorenson H.263 (testsrc, made when the
// program starts) decoded through the Sorenson component into its display
// object's bitmap, against libavcodec's plain send-and-receive loop over the
// same pictures, in the same binary. A decoded frame's conversion to 32-bit
// pixels is also timed whole and in four bands on four threads.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/ios/media/SorensonSparkKit.h"
#include "player/media/component/SorensonComponent.h"
#include "player/media/video/SorensonFrame.h"
#include "tests/player/media/component/ComponentDoubles.h"

namespace {

// Measures decoding and pixel conversion on one stream, which pictures() encodes on first use and
// then hands to the benchmarks as the same vector. ComponentRun ties a component, its kit and a
// recording display together for both the decoding and the conversion benchmark, while the
// libavcodec loop feeds a decoder of its own. Both decoding loops keep one decoder for the whole
// run and give it the pictures in stream order, because a predicted picture builds on the one
// before it.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kFlvVideoTag = 9;

using Picture = std::vector<uint8_t>;

// The pictures of the FLV file's video tags, each without its video byte.
std::vector<Picture> flvPictures(const std::vector<uint8_t>& flv)
{
    std::vector<Picture> pictures;
    // Skips the 9-byte FLV header and the 4-byte size field after it. A tag has an 11-byte header
    // with its body size big-endian in bytes 1 to 3: for 00 01 2C in the first tag the size is
    // 300, the body starts at 24 and the next tag at 24 + 300 + 4 = 328.
    for (size_t at = 9 + 4; at + 11 <= flv.size();) {
        const size_t size = size_t(flv[at + 1]) << 16 | size_t(flv[at + 2]) << 8 | flv[at + 3];
        const size_t body = at + 11;
        // A tag cut off by the end of the file ends the walk; the whole pictures before it are
        // kept.
        if (body + size > flv.size())
            break;
        if (flv[at] == kFlvVideoTag && size > 1)
            pictures.emplace_back(flv.begin() + std::ptrdiff_t(body + 1), flv.begin() + std::ptrdiff_t(body + size));
        at = body + size + 4;
    }
    return pictures;
}

const std::vector<Picture>& pictures()
{
    // The lambda runs once, on the first call, so ffmpeg runs once however many benchmarks ask.
    // The process id in the path keeps two concurrent runs from writing the same file.
    static const std::vector<Picture> made = [] {
        const std::string path = "/tmp/bench-sorenson-" + std::to_string(getpid()) + ".flv";
        const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30 -t 2 -c:v flv1 -q:v 4 -f flv " + path;
        std::vector<Picture> out;
        // If ffmpeg is absent or fails, the vector stays empty, which the benchmarks test before
        // they use it.
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(path, std::ios::binary);
            out = flvPictures(std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        }
        std::remove(path.c_str());
        return out;
    }();
    return made;
}

// The component on the software path, drawing into its display's bitmap.
struct ComponentRun {
    ComponentRun()
    {
        coreplayer::SorensonKit::install(&kit);
        component = new coreplayer::SorensonComponent(nullptr);
        display.core.setPixelSource(component);
        display.width = kWidth;
        display.height = kHeight;
        view.kind = 0;
        view.stage = int64_t(kWidth) * kHeight * 4;
        display.viewOf = &view;
    }
    // The kit and the display are members, destroyed after this body, so the installed kit pointer
    // is cleared while the kit still exists.
    ~ComponentRun()
    {
        display.core.setPixelSource(nullptr);
        coreplayer::SorensonKit::install(nullptr);
    }
    bool decode(const Picture& picture)
    {
        return component->decodeFrame(&display, picture.data(), int32_t(picture.size()));
    }

    coreplayer::SorensonSparkKit kit;
    // The order matters: view is built from log, and display, which points to view, is destroyed
    // before it.
    coreplayer::OutputLog log;
    coreplayer::RecordingView view{log};
    coreplayer::RecordingDisplay display;
    coreplayer::SorensonComponent* component = nullptr;
};

void componentIntoBitmap(benchmark::State& state)
{
    const std::vector<Picture>& stream = pictures();
    if (stream.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    ComponentRun run;
    for (auto _ : state) {
        for (const Picture& picture : stream) {
            if (!run.decode(picture)) {
                state.SkipWithError("a picture did not decode");
                return;
            }
        }
    }
    // Items are pictures, 60 an iteration for two seconds at 30 a second, so the reported rate is
    // pictures per second.
    state.SetItemsProcessed(int64_t(state.iterations() * stream.size()));
}

void plainLibavcodec(benchmark::State& state)
{
    const std::vector<Picture>& stream = pictures();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The comma expression sets one thread before the decoder opens, and is reached only when the
    // pointers before it are not null.
    if (stream.empty() || !context || !packet || !frame || (context->thread_count = 1, avcodec_open2(context, codec, nullptr)) < 0) {
        state.SkipWithError("no decoder or no stream");
        return;
    }
    std::vector<uint8_t> padded;
    for (auto _ : state) {
        for (const Picture& picture : stream) {
            padded.assign(picture.begin(), picture.end());
            // libavcodec may read past the end of its input, so zeroed padding follows the
            // picture; packet->size leaves it out. The vector outlives the loop, so its storage is
            // reused.
            padded.resize(picture.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            packet->data = padded.data();
            packet->size = int(picture.size());
            if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, frame) < 0) {
                state.SkipWithError("a picture did not decode");
                return;
            }
            benchmark::DoNotOptimize(frame->data[0][0]);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * stream.size()));
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// The last decoded frame into 32-bit pixels in bands on as many threads.
void convertInBands(benchmark::State& state)
{
    const std::vector<Picture>& stream = pictures();
    ComponentRun run;
    // Only the first picture is decoded: it is a key frame and needs no earlier one. The empty
    // test must come first, since it guards stream[0].
    if (stream.empty() || !run.decode(stream[0]) || !run.component->frame()) {
        state.SkipWithError("no frame to convert");
        return;
    }
    const coreplayer::SorensonFrame& frame = *run.component->frame();
    const int32_t bands = int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    const int32_t stride = kWidth * 4;
    for (auto _ : state) {
        std::vector<std::thread> helpers;
        // The calling thread takes band 0, so four bands start three helpers, for rows 120-240,
        // 240-360 and 360-480, and one band starts none. Multiplying before dividing makes each
        // band end where the next begins. The band number is captured by value because the loop
        // goes on changing it.
        for (int32_t band = 1; band < bands; ++band) {
            helpers.emplace_back([&, band] {
                coreplayer::convertRows(pixels.data(), stride, kWidth, frame, band * kHeight / bands, (band + 1) * kHeight / bands);
            });
        }
        coreplayer::convertRows(pixels.data(), stride, kWidth, frame, 0, kHeight / bands);
        // Joining inside the iteration puts the cost of starting and ending threads into the
        // measured time, and a std::thread destroyed while joinable would end the program.
        for (std::thread& helper : helpers)
            helper.join();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(componentIntoBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(plainLibavcodec)->Unit(benchmark::kMillisecond);
BENCHMARK(convertInBands)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
