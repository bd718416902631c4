#pragma once

// Turns the body of a compressed movie, chunk by chunk, into the movie image:
// a zlib stream (window bits 15) for "CWS", raw LZMA data with its end marker
// for "ZWS". One per compressed load; output goes straight into the image.

#include <zlib.h>

#include <cstdint>

#include <lzma/LzmaDec.h>

namespace coreplayer {

class SwfDecompressor {
public:
    enum Mode : int32_t { kZlib = 0, kLzma = 1 };
    // The compressed-length field and the 5 properties bytes of "ZWS".
    static constexpr int32_t kLzmaHeaderSize = 9;

    // Null when zlib cannot be set up or memory is short.
    static SwfDecompressor* create(Mode mode);
    static void destroy(SwfDecompressor* decompressor);

    Mode mode() const { return m_mode; }
    // Input the last zlib step left unconsumed.
    int32_t leftover() const { return m_zlibLeftover; }

    // Inflates the input into output (room bytes); produced is what was
    // written. False on a zlib error or when the previous step left input
    // unconsumed.
    bool inflateChunk(const uint8_t* input, int32_t n, uint8_t* output, int32_t room, int32_t& produced);
    // Takes up to the 9 header bytes of "ZWS"; answers how many it used.
    int32_t collectLzmaHeader(const uint8_t* input, int32_t n);
    bool lzmaHeaderComplete() const { return m_lzmaHeaderCount == kLzmaHeaderSize; }
    // imageLength bounds the decoder's dictionary: no match reaches further
    // back than the image is long.
    bool lzmaChunk(const uint8_t* input, int32_t n, uint8_t* output, int32_t room, int32_t imageLength, int32_t& produced);

private:
    explicit SwfDecompressor(Mode mode);
    ~SwfDecompressor();
    bool startLzma(int32_t imageLength);
    uint32_t lzmaCompressedLength() const;
    bool decodeLzma(const uint8_t* input, size_t left, uint8_t* output, size_t roomLeft, int32_t& produced);
    // One call of the decoder; moves input on by what it took and shrinks
    // outLength to what it wrote. An error answers "not specified".
    ELzmaStatus lzmaStep(const uint8_t*& input, size_t& left, uint8_t* output, size_t& outLength);
    // With the image full near the stream's end: whether the stream ends
    // with its marker a few bytes further, decoded into scratch.
    bool lookForLateEnd(const uint8_t* input, size_t left);

    Mode m_mode;
    int32_t m_zlibLeftover = 0;
    bool m_zlibFinished = false;
    bool m_zlibReady = false;
    uint8_t m_lzmaHeader[kLzmaHeaderSize] = {};
    int64_t m_lzmaHeaderCount = 0;
    int64_t m_lzmaConsumed = 0;
    bool m_lzmaStarted = false;
    bool m_lzmaFinished = false;
    bool m_lzmaFailed = false;
    ISzAlloc m_lzmaAlloc;
    CLzmaDec m_lzma;
    z_stream m_zlib;
};

} // namespace coreplayer
