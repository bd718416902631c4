// Decode throughput of bitmap characters and images against the libraries
// they stand on: a 1024x1024 lossless tag against zlib's inflate of the same
// stream (goal 0.9x), the same picture as PNG against libpng's simplified
// read into BGRA (0.9x) and as JPEG against libjpeg-turbo's own decode into
// BGRA (0.95x).

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/render/bitmap/decode/PngDecoder.h"
#include "player/swf/SwfDataBlock.h"
#include "player/swf/SwfStream.h"

namespace {

using Bytes = std::vector<uint8_t>;
// losslessTag() spells this side out as bytes in its header, so a change here needs one there too.
constexpr int32_t kSide = 1024;

// Answers the decoders with fixed versions and a size limit that the 1024 x 1024 picture passes.
// The cache belongs to the host, so it lasts for all iterations of the benchmark that declares the
// host.
class DecodeBenchHost : public coreplayer::BitmapDecodeHost {
public:
    coreplayer::BitmapCache& bitmapCache() override { return cache; }
    int32_t governingSwfVersion() override { return 13; }
    int32_t swfVersionCeiling() override { return 66; }
    bool isBitmapSizeAllowed(int32_t width, int32_t height) override { return width <= 8192 && height <= 8192; }
    void abortExecution() override {}
    TVgc::TelemetryTarget* telemetry() override { return nullptr; }
    coreplayer::BitmapCache cache;
};

// Straight RGBA: smooth gradients with a little noise, as artwork has.
Bytes picture()
{
    Bytes rgba(size_t(kSide) * kSide * 4);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // A linear congruential step that relies on unsigned wrap-around; the fixed start
            // value makes the picture the same on each run. Its top three bits add 0 to 7 to the
            // red gradient, where the sum may wrap: at x = 1023 it is 255 + 7 = 262, stored as 6.
            noise = noise * 1103515245u + 12345u;
            uint8_t* p = rgba.data() + (size_t(y) * kSide + size_t(x)) * 4;
            p[0] = uint8_t(x / 4 + (noise >> 29));
            p[1] = uint8_t(y / 4);
            p[2] = uint8_t((x + y) / 8);
            p[3] = 255;
        }
    }
    return rgba;
}

Bytes zlibStream(const Bytes& raw)
{
    // compressBound gives the worst-case size for the buffer. compress2 then replaces size with
    // the real length, to which the buffer is cut.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 6);
    out.resize(size);
    return out;
}

// Wraps the zlib stream as a complete SWF tag with code 36. The length field of the short header
// is all ones (0x3f), which announces a 32-bit length after it: 36 << 6 | 0x3f is 0x093f, stored
// low byte first as 0x3f, 0x09.
Bytes losslessTag(const Bytes& stream)
{
    // The length covers the seven header bytes below as well as the stream, but not the tag's own
    // six bytes of code and length.
    const uint32_t length = uint32_t(stream.size() + 7);
    Bytes tag{uint8_t(36 << 6 | 0x3f), uint8_t(36 >> 2)};
    for (int shift = 0; shift < 32; shift += 8)
        tag.push_back(uint8_t(length >> shift));
    // Character id 1, format 5, then width and height, each low byte first: 0, 4 is 0x0400 = 1024.
    const uint8_t header[] = {1, 0, 5, 0, 4, 0, 4};
    tag.insert(tag.end(), header, header + 7);
    tag.insert(tag.end(), stream.begin(), stream.end());
    return tag;
}

Bytes pngFile(const Bytes& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer the call only works out the size needed; the second call writes the file. A
    // row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

Bytes jpegFile(const Bytes& rgba)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 4;
    // An extended colour space of libjpeg-turbo that reads four bytes a pixel, so input_components
    // must be 4. It is set before jpeg_set_defaults, which derives its settings from it, and the
    // quality comes after, since the defaults would replace it.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgba.data()) + size_t(info.next_scanline) * kSide * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and size are final only after jpeg_finish_compress. The library allocated the
    // buffer with malloc and leaves it to the caller, so it is copied and then freed here.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

struct Inputs {
    Bytes rows;
    Bytes stream;
    Bytes tag;
    Bytes png;
    Bytes jpeg;
};

// Builds every form from one picture on the first call and keeps them until exit. The benchmarks
// first call it ahead of their loops, which keeps the encoding out of the timing.
const Inputs& inputs()
{
    static const Inputs made = [] {
        Inputs in;
        const Bytes rgba = picture();
        in.rows = rgba;
        in.stream = zlibStream(rgba);
        in.tag = losslessTag(in.stream);
        in.png = pngFile(rgba);
        in.jpeg = jpegFile(rgba);
        return in;
    }();
    return made;
}

void losslessCharacter(benchmark::State& state)
{
    const Bytes& tag = inputs().tag;
    DecodeBenchHost host;
    // The block is made once over the tag's bytes, which outlive it in inputs(). Each pass builds
    // a new core on it, so each pass decodes from the start, and the block is released only after
    // the last core is gone.
    coreplayer::SwfDataBlock* block = coreplayer::SwfDataBlock::create(const_cast<uint8_t*>(tag.data()), int32_t(tag.size()));
    for (auto _ : state) {
        coreplayer::SBitmapCore core(block, tag.data(), int32_t(tag.size()));
        coreplayer::buildCharacterBits(core, host, nullptr, false);
        benchmark::DoNotOptimize(core.hasBits());
    }
    block->release();
}

void zlibInflate(benchmark::State& state)
{
    const Bytes& stream = inputs().stream;
    for (auto _ : state) {
        // A decode makes a new image, as the player's does.
        Bytes out(inputs().rows.size());
        // uncompress takes the capacity in size and overwrites it with the length produced, so it
        // is set in each pass. The capacity is the raw picture's 1024 * 1024 * 4 bytes.
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, stream.data(), uLong(stream.size()));
        benchmark::DoNotOptimize(out.data());
    }
}

void pngDecoder(benchmark::State& state)
{
    const Bytes& file = inputs().png;
    DecodeBenchHost host;
    for (auto _ : state) {
        coreplayer::SBitmapCore core;
        coreplayer::PngDecoder decoder(file.data(), int32_t(file.size()), &core, &host);
        // The header has to be read before the pixels; the && keeps that order and skips the
        // decode if the header is refused. The core is declared before the decoder that holds its
        // address, so it is destroyed after it.
        benchmark::DoNotOptimize(decoder.readHeader() && decoder.decode());
    }
}

void libpngRead(benchmark::State& state)
{
    const Bytes& file = inputs().png;
    for (auto _ : state) {
        Bytes out(size_t(kSide) * kSide * 4);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Set between the two calls on purpose: beginning the read fills in the file's own format,
        // and finishing it converts to whatever stands here.
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void jpegDecoder(benchmark::State& state)
{
    const Bytes& file = inputs().jpeg;
    for (auto _ : state) {
        // Reading moves the stream forward, so each pass attaches a new one at offset 0. open()
        // runs first and may set notJpeg, which decode() is then given.
        coreplayer::SwfStream stream;
        stream.attachRaw(file.data(), 0, int32_t(file.size()));
        coreplayer::JpegDecoder decoder;
        coreplayer::SBitmapCore core;
        bool notJpeg = false;
        benchmark::DoNotOptimize(decoder.open(stream, notJpeg) && decoder.decode(core, notJpeg, 0, 1));
    }
}

void libjpegRead(benchmark::State& state)
{
    const Bytes& file = inputs().jpeg;
    for (auto _ : state) {
        Bytes out(size_t(kSide) * kSide * 4);
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        // The standard error manager ends the process on a fatal error, so no return path for one
        // is needed here.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header picks a default output colour space, so this has to follow it, and it
        // has to precede jpeg_start_decompress, which sets up the conversion.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.data() + size_t(info.output_scanline) * kSide * 4;
            // Each call advances output_scanline, which both ends the loop and places the next
            // row.
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
}

using Case = std::function<void(benchmark::State&)>;

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The name endings are the same strings that runWithRatios receives below to tell the two
    // sides of a pair apart, so they must change together.
    bench::registerPair("lossless36/player", Case(losslessCharacter), "lossless36/library", Case(zlibInflate), 0);
    bench::registerPair("png/player", Case(pngDecoder), "png/library", Case(libpngRead), 0);
    bench::registerPair("jpeg/player", Case(jpegDecoder), "jpeg/library", Case(libjpegRead), 0);
    bench::runWithRatios({"/player", "/library",
                          "Speed of the player's decoders over the libraries' own decodes of a 1024x1024 picture (goals: "
                          "lossless 0.9, png 0.9, jpeg 0.95)",
                          true, 20, nullptr});
    return 0;
}
