// The PNG, JPEG and JPEG XR writers against libpng, libjpeg-turbo and jxrlib
// called directly with the same settings, on a photo-like and a flat
// 1024x1024 picture. The libraries are handed rows already unpremultiplied,
// so their times leave out the conversion ours includes. Each run reports the
// file's size.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "player/render/bitmap/JpegEncoder.h"
#include "player/render/bitmap/JpegXrEncoder.h"
#include "player/render/bitmap/PngEncoder.h"

// jxrlib's headers define min and max as macros; they come last, and go.
#include <JXRGlue.h>
#undef min
#undef max

using namespace coreplayer;

namespace {

// Generates a grainy gradient and a single-colour picture, encodes each in memory with the
// project's writers and with the libraries, and times both. Each benchmark function takes its
// picture from picture() before its loop and passes it to an encoder that returns the finished
// file as a vector, whose length becomes the "bytes" counter. The first benchmark argument picks
// the picture, and for PNG a second one picks the fast settings. A pair is comparable only while
// both of its sides use the same quality or step.
constexpr int kSide = 1024;

std::vector<uint32_t> makePicture(bool photoLike) {
    // The fixed seed gives the same grain on each run, so file sizes can be compared between runs.
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint32_t pixel = 0xFF336699;
            if (photoLike) {
                // Adds noise from -4 to 4 to a slow gradient. The remainder is made signed before
                // 4 is taken off, and the clamp keeps the result in one byte: base 0 with noise -4
                // gives 0 rather than a negative value whose bits would spill into the other
                // channels. At the far edge 255 + 4 is held at 255.
                auto grain = [&](int base) { return static_cast<uint32_t>(std::clamp<int>(base + int(random() % 9) - 4, 0, 255)); };
                pixel = 0xFF000000 | (grain(x / 4) << 16) | (grain(y / 4) << 8) | grain((x + y) / 8);
            }
            pixels[static_cast<size_t>(y) * kSide + x] = pixel;
        }
    }
    return pixels;
}

const std::vector<uint32_t>& picture(bool photoLike) {
    // Both pictures are built on the first call, whichever is asked for, and then live until the
    // program ends, so the returned references stay valid. The callers fetch theirs before timing
    // starts.
    static const std::vector<uint32_t> photo = makePicture(true);
    static const std::vector<uint32_t> flat = makePicture(false);
    return photoLike ? photo : flat;
}

// Fast mode keeps the alpha channel of an opaque bitmap, so libpng gets it too.
std::vector<uint8_t> straightBytes(const std::vector<uint32_t>& pixels, bool withAlpha) {
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 4);
    for (uint32_t pixel : pixels) {
        // Writes the bytes in the order PNG wants, whatever the machine's byte order: 0xFF336699
        // becomes 33 66 99, followed by FF when alpha is kept. Nothing is divided by alpha, which
        // is right only because these pictures are opaque.
        bytes.insert(bytes.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
        if (withAlpha) {
            bytes.push_back(uint8_t(pixel >> 24));
        }
    }
    return bytes;
}

// libpng hands over the file piece by piece, and the pointer given to png_set_write_fn leads back
// to the output vector.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// An empty function is passed because libpng replaces a null one with its default, which would
// treat the vector's pointer as a FILE.
void flushNothing(png_structp) {}

std::vector<uint8_t> libpngEncode(const std::vector<uint8_t>& rows, bool fast) {
    // The rows must have been made with the same flag, as this is how each row is found: 4096
    // bytes with alpha, 3072 without.
    const size_t rowBytes = static_cast<size_t>(kSide) * (fast ? 4 : 3);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, kSide, kSide, 8, fast ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, fast ? 1 : 9);
    png_set_compression_mem_level(png, 9);
    // The fast setting leaves rows unfiltered; the other lets libpng choose among all filters for
    // each row, which costs time but usually shrinks photo-like data.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, fast ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < kSide; ++y) {
        png_write_row(png, rows.data() + y * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> libjpegEncode(const std::vector<uint32_t>& pixels, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before the compressor is created, since creating it can
    // already report errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates and grows the memory itself. The pointer and size
    // are final only after jpeg_finish_compress, and the caller must free the buffer.
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 4;
    // On a little-endian machine 0xFF336699 lies in memory as 99 66 33 FF, which is this layout,
    // so the pixel words can be passed without conversion. The fourth byte is ignored.
    info.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on the input colour space, so that is set first. They also reset the
    // quality, so the wanted one follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(pixels.data()) + size_t(info.next_scanline) * kSide);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

void BM_PngOurs(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        size = PngEncoder::encode({pixels.data(), kSide, kSide, kSide, true}, state.range(1) != 0).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_PngLibpng(benchmark::State& state) {
    bool fast = state.range(1) != 0;
    // The bytes are prepared outside the loop and stay out of the measured time.
    std::vector<uint8_t> rows = straightBytes(picture(state.range(0) != 0), fast);
    size_t size = 0;
    for (auto _ : state) {
        size = libpngEncode(rows, fast).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_JpegOurs(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        size = JpegEncoder::encode({pixels.data(), kSide, kSide, kSide, true}, 80).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_JpegLibjpeg(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        size = libjpegEncode(pixels, 80).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The whole picture in one call, as jxrlib's own tools write it, into a
// buffer large enough for any setting here; quantization 20 as ours.
std::vector<uint8_t> jxrlibEncode(const std::vector<uint32_t>& pixels) {
    // Eight bytes a pixel make 8 MiB, twice the size of the raw picture. The stream writes
    // straight into this storage, so the vector must not reallocate while the stream is open.
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 8);
    WMPStream* stream = nullptr;
    CreateWS_Memory(&stream, out.data(), out.size());
    PKImageEncode* encoder = nullptr;
    PKImageEncode_Create_WMP(&encoder);
    CWMIStrCodecParam parameters{};
    parameters.cfColorFormat = YUV_444;
    parameters.bdBitDepth = BD_LONG;
    parameters.bfBitstreamFormat = FREQUENCY;
    parameters.bProgressiveMode = TRUE;
    parameters.olOverlap = OL_ONE;
    parameters.sbSubband = SB_ALL;
    U8 step = JpegXrEncoder::quantizationParameter(20);
    // One step goes to the luma, both chroma channels and alpha, in all their bands, so no part is
    // quantized differently from the rest.
    for (U8* channel : {&parameters.uiDefaultQPIndex, &parameters.uiDefaultQPIndexYLP, &parameters.uiDefaultQPIndexYHP,
                        &parameters.uiDefaultQPIndexU, &parameters.uiDefaultQPIndexULP, &parameters.uiDefaultQPIndexUHP,
                        &parameters.uiDefaultQPIndexV, &parameters.uiDefaultQPIndexVLP, &parameters.uiDefaultQPIndexVHP,
                        &parameters.uiDefaultQPIndexAlpha}) {
        *channel = step;
    }
    encoder->Initialize(encoder, stream, &parameters, sizeof(parameters));
    encoder->SetPixelFormat(encoder, GUID_PKPixelFormat32bppBGR);
    encoder->SetSize(encoder, kSide, kSide);
    encoder->WritePixels(encoder, kSide, reinterpret_cast<U8*>(const_cast<uint32_t*>(pixels.data())), kSide * 4);
    // The image data ends the file. Releasing the encoder closes the stream.
    out.resize(static_cast<size_t>(encoder->WMP.nOffImage + encoder->WMP.nCbImage));
    // This comes after the resize because the file's length is read from the encoder's own fields.
    // Shrinking a vector keeps its storage, so the stream's pointer still holds here.
    encoder->Release(&encoder);
    return out;
}

void BM_JpegXrOurs(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        size = JpegXrEncoder::encode({pixels.data(), kSide, kSide, kSide, false}, {}).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_JpegXrJxrlib(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        size = jxrlibEncode(pixels).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// Arguments: {photo-like, fast}.
BENCHMARK(BM_PngOurs)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpng)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
// These functions read one argument only: 1 runs the photo-like picture first, then 0 the flat
// one.
BENCHMARK(BM_JpegOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegXrOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegXrJxrlib)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
