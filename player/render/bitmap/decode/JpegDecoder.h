#pragma once

// JPEG data decoded with libjpeg into 32-bit cores: self-contained images,
// a movie's shared tables followed by abbreviated images, reduced decodes,
// and the deblocking filter that smooths the 8x8 block edges of heavily
// compressed images.

#include <cstdint>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace coreplayer {

class BitmapDecodeHost;
class SBitmapCore;
class SwfStream;
struct BitsBuilder;

class JpegDecoder {
public:
    // Failures besides the library's own codes.
    static constexpr int32_t kErrorTooLarge = -42;
    static constexpr int32_t kErrorNoMemory = -56;
    static constexpr int32_t kErrorNotJpeg = -9;
    static constexpr int32_t kMaxSide = 65500;

    // host gives the player's size rule for the output (none without one).
    explicit JpegDecoder(BitmapDecodeHost* host = nullptr);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header; data holding only tables is accepted.
    bool open(SwfStream& stream, bool& notJpeg);
    // Reads on from another stream, keeping the tables read so far.
    void setSource(SwfStream& stream);
    // Sizes the core (32-bit, no pixels) from the image header.
    bool readImageHeader(SBitmapCore& core);
    // reduction: 1, 2, 4 or 8; deblock: 8.8 strength, 0 for none unless
    // the data asks for it.
    bool decode(SBitmapCore& core, bool& notJpeg, uint16_t deblock, int32_t reduction);

    int32_t width() const { return int32_t(m_info.image_width); }
    int32_t height() const { return int32_t(m_info.image_height); }
    int32_t lastError() const { return m_lastError; }

    // Library callbacks.
    struct Source {
        jpeg_source_mgr manager;
        SwfStream* stream;
        // The end marker was made up for a stream that ran out.
        bool inserted;
        JOCTET buffer[512];
    };
    struct ErrorManager {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

private:
    using Step = void (*)(JpegDecoder& decoder, void* argument);
    // Runs a step of library calls; a library error leaves it by long jump.
    static bool guarded(JpegDecoder& decoder, Step step, void* argument);
    bool run(Step step, void* argument = nullptr);
    bool ensureImageHeader();
    bool outputSizeAllowed();
    bool prepareCore(SBitmapCore& core);
    bool readRows(SBitmapCore& core);
    bool readDeblockedRows(SBitmapCore& core, uint16_t strength);
    void releaseBuffers();
    void readMarkerStrength();

    friend boolean readApp0Marker(j_decompress_ptr info);

    jpeg_decompress_struct m_info{};
    ErrorManager m_error{};
    Source m_source{};
    BitmapDecodeHost* m_host;
    bool m_created = false;
    bool m_imageHeaderRead = false;
    bool m_deblockOwn = false;
    uint16_t m_deblockStrength = 0;
    int32_t m_lastError = 0;
    // Owned buffers outside the guarded frames, freed after each decode.
    uint8_t* m_scanline = nullptr;
    uint8_t* m_planes[3][2] = {};
};

// The adapters of the bits builder: image tags, and tag 6 through the
// movie's tables decoder.
void decodeJpegBits(BitsBuilder& builder);
void decodeJpegTablesImage(BitsBuilder& builder, JpegDecoder& tables);
// The image tag's JPEG data scaled down by reduction (2, 4 or 8) in the
// library's decode into level, with its alpha plane averaged to it; false
// when the bitmap's sides are not multiples of the reduction or the level's.
bool decodeJpegReduced(BitsBuilder& builder, SBitmapCore& level, int32_t reduction);

} // namespace coreplayer
