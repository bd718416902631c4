/*
 * Encodes 32-bit pixel rows as a JPEG XR file in memory through jxrlib. The encoder writes through
 * callbacks into two growing vectors, one for the file and one for the alpha plane, while the rows
 * go in by bands of at most 16. Each step runs only if the one before succeeded, and any failure
 * gives an empty result. The streams point at their vectors, so both must outlive the encoder.
 */
#include "player/render/bitmap/JpegXrEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "player/render/bitmap/StraightColour.h"

// jxrlib's headers define min and max as macros; they come last, and go.
#include <JXRGlue.h>
#undef min
#undef max

namespace coreplayer {
namespace {

// The library makes macroblocks of 16 rows; bands of that height keep the
// converted copy of translucent rows small.
constexpr int32_t kBandRows = 16;
// Alpha as a plane of its own, which the band-wise writer keeps in a second
// stream until the colour is written. The library's interleaved mode does
// without that stream but never frees its alpha coder, here or in decoders.
constexpr U8 kPlanarAlpha = 2;

// A seekable stream over a growing vector: the library patches the
// container's offsets after writing the image, and reads the alpha plane back.
struct VectorStream {
    WMPStream stream{};
    std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
};

// The library hands back only the WMPStream pointer. The cast is valid because that stream is the
// first member, which openVectorStream asserts.
VectorStream& vectorStreamOf(WMPStream* stream) {
    return *reinterpret_cast<VectorStream*>(stream);
}

// The stream lives in the encoder's frame; the library's release only drops it.
ERR forgetStream(WMPStream** stream) {
    *stream = nullptr;
    return WMP_errSuccess;
}

Bool atEnd(WMPStream* stream) {
    VectorStream& in = vectorStreamOf(stream);
    return in.position >= in.bytes->size() ? TRUE : FALSE;
}

ERR readAtPosition(WMPStream* stream, void* data, size_t count) {
    VectorStream& in = vectorStreamOf(stream);
    // The position is compared first because the subtraction is unsigned: at position 10 of 8
    // bytes, 8 - 10 would wrap to a huge count and let the read through. A short read fails as a
    // whole and leaves the position alone.
    if (in.position > in.bytes->size() || count > in.bytes->size() - in.position) {
        return WMP_errFileIO;
    }
    std::memcpy(data, in.bytes->data() + in.position, count);
    in.position += count;
    return WMP_errSuccess;
}

ERR writeAtPosition(WMPStream* stream, const void* data, size_t count) {
    VectorStream& out = vectorStreamOf(stream);
    // Grows only when the write passes the end, so going back to patch an offset keeps what
    // follows: 4 bytes at position 4 of 100 leave the size at 100. After a seek beyond the end the
    // gap is filled with zeros.
    if (out.position + count > out.bytes->size()) {
        out.bytes->resize(out.position + count);
    }
    std::memcpy(out.bytes->data() + out.position, data, count);
    out.position += count;
    return WMP_errSuccess;
}

ERR seekTo(WMPStream* stream, size_t position) {
    // Any position is accepted, even past the end: a read of one or more bytes there fails, and a
    // write extends the vector.
    vectorStreamOf(stream).position = position;
    return WMP_errSuccess;
}

ERR tellPosition(WMPStream* stream, size_t* position) {
    *position = vectorStreamOf(stream).position;
    return WMP_errSuccess;
}

void openVectorStream(VectorStream& out, std::vector<uint8_t>& bytes) {
    static_assert(offsetof(VectorStream, stream) == 0, "the library's stream pointer is the vector stream's");
    out.stream.Close = forgetStream;
    out.stream.EOS = atEnd;
    out.stream.Read = readAtPosition;
    out.stream.Write = writeAtPosition;
    out.stream.SetPos = seekTo;
    out.stream.GetPos = tellPosition;
    out.bytes = &bytes;
}

CWMIStrCodecParam codecParameters(const PixelRows& rows, const JpegXrSettings& settings) {
    CWMIStrCodecParam parameters{};
    parameters.cfColorFormat = static_cast<COLORFORMAT>(settings.chroma);
    parameters.bdBitDepth = BD_LONG;
    parameters.bfBitstreamFormat = FREQUENCY;
    parameters.bProgressiveMode = TRUE;
    parameters.olOverlap = OL_ONE;
    parameters.sbSubband = SB_ALL;
    parameters.uAlphaMode = rows.hasAlpha ? kPlanarAlpha : 0;
    parameters.uiTrimFlexBits = rows.hasAlpha ? 0 : settings.trimFlexBits;
    // With 0 the quantizer indices stay at the zeros set above; any other value gives every
    // channel, alpha included, the same step.
    if (settings.quantization != 0) {
        U8 step = JpegXrEncoder::quantizationParameter(settings.quantization);
        for (U8* channel : {&parameters.uiDefaultQPIndex, &parameters.uiDefaultQPIndexYLP, &parameters.uiDefaultQPIndexYHP,
                            &parameters.uiDefaultQPIndexU, &parameters.uiDefaultQPIndexULP, &parameters.uiDefaultQPIndexUHP,
                            &parameters.uiDefaultQPIndexV, &parameters.uiDefaultQPIndexVLP, &parameters.uiDefaultQPIndexVHP,
                            &parameters.uiDefaultQPIndexAlpha}) {
            *channel = step;
        }
    }
    return parameters;
}

bool bandIsOpaque(const PixelRows& rows, int32_t top, int32_t count) {
    for (int32_t y = top; y < top + count; ++y) {
        if (!rowIsOpaque(rows.pixels + static_cast<size_t>(y) * rows.stride, rows.width)) {
            return false;
        }
    }
    return true;
}

// Opaque bands go to the library straight from the rows; others as a
// straightened copy.
ERR writeBand(PKImageEncode* encoder, const PixelRows& rows, int32_t top, std::vector<uint32_t>& scratch) {
    // The last band may be shorter: 40 rows go out as 16, 16 and 8.
    int32_t count = std::min(kBandRows, rows.height - top);
    const uint32_t* first = rows.pixels + static_cast<size_t>(top) * rows.stride;
    size_t strideBytes = static_cast<size_t>(rows.stride) * 4;
    // One translucent pixel sends the whole band through the copy, since the library takes a band
    // as one pointer with one stride.
    if (rows.hasAlpha && !bandIsOpaque(rows, top, count)) {
        for (int32_t y = 0; y < count; ++y) {
            straightenRow(first + static_cast<size_t>(y) * rows.stride, rows.width,
                          scratch.data() + static_cast<size_t>(y) * rows.width);
        }
        first = scratch.data();
        // The copy is packed without padding, so its stride follows the width and not the source's
        // stride.
        strideBytes = static_cast<size_t>(rows.width) * 4;
    }
    bool last = top + count >= rows.height;
    return encoder->WritePixelsBanded(encoder, static_cast<U32>(count), reinterpret_cast<U8*>(const_cast<uint32_t*>(first)),
                                      static_cast<U32>(strideBytes), last ? TRUE : FALSE);
}

ERR encodeBands(PKImageEncode* encoder, const PixelRows& rows, const JpegXrSettings& settings, VectorStream& out,
                VectorStream& alphaPlane) {
    CWMIStrCodecParam parameters = codecParameters(rows, settings);
    ERR status = encoder->Initialize(encoder, &out.stream, &parameters, sizeof(parameters));
    if (status == WMP_errSuccess) {
        status = encoder->SetPixelFormat(encoder, rows.hasAlpha ? GUID_PKPixelFormat32bppBGRA : GUID_PKPixelFormat32bppBGR);
    }
    if (status == WMP_errSuccess) {
        status = encoder->SetSize(encoder, rows.width, rows.height);
    }
    if (status == WMP_errSuccess) {
        status = encoder->WritePixelsBandedBegin(encoder, &alphaPlane.stream);
    }
    // Room for one full band, reused by each. It stays empty without alpha, where writeBand never
    // touches it.
    std::vector<uint32_t> scratch(rows.hasAlpha ? static_cast<size_t>(rows.width) * kBandRows : 0);
    for (int32_t top = 0; status == WMP_errSuccess && top < rows.height; top += kBandRows) {
        status = writeBand(encoder, rows, top, scratch);
    }
    if (status == WMP_errSuccess) {
        status = encoder->WritePixelsBandedEnd(encoder);
    }
    return status;
}

} // namespace

// Maps the setting to the library's index in three pieces, rising throughout but with jumps: 15
// gives 30, 16 gives 34, 48 gives 66 and 49 gives 69. The result fits a byte up to 235, which
// gives 255.
uint8_t JpegXrEncoder::quantizationParameter(uint32_t quantization) {
    if (quantization <= 15) {
        return static_cast<uint8_t>(quantization * 2);
    }
    return static_cast<uint8_t>(quantization <= 48 ? quantization + 18 : quantization + 20);
}

std::vector<uint8_t> JpegXrEncoder::encode(const PixelRows& rows, const JpegXrSettings& settings) {
    if (rows.width <= 0 || rows.height <= 0) {
        return {};
    }
    std::vector<uint8_t> file;
    VectorStream out;
    openVectorStream(out, file);
    std::vector<uint8_t> alphaBytes;
    VectorStream alphaPlane;
    openVectorStream(alphaPlane, alphaBytes);
    PKImageEncode* encoder = nullptr;
    ERR status = PKImageEncode_Create_WMP(&encoder);
    if (status == WMP_errSuccess) {
        status = encodeBands(encoder, rows, settings, out, alphaPlane);
    }
    // Release comes while both streams are still in scope, and after a failed encode too. Its own
    // failure also discards the file; the pointer stays null if creation never produced an
    // encoder.
    if (encoder != nullptr && encoder->Release(&encoder) != WMP_errSuccess) {
        status = WMP_errFail;
    }
    if (status != WMP_errSuccess) {
        // Bands written before the failure may already be in the vector; a caller gets a whole
        // file or nothing.
        file.clear();
    }
    return file;
}

} // namespace coreplayer
