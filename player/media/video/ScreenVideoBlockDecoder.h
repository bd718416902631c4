#pragma once

// The block store of FLV screen video: a grid of blocks, the edge ones
// smaller, each keeping the B, G, R pixels it last received (rows from the
// block's bottom) until a frame sends it anew. The second version's blocks
// may come as palette codes and compressed against the key frame's.

#include <cstdint>

namespace coreplayer {

// Decompresses one block's data; the owner's zlib.
class BlockInflater {
public:
    // capacity: in, the destination's size; out, the bytes produced.
    virtual bool inflate(uint8_t* destination, int64_t& capacity, const uint8_t* source, int64_t length) = 0;
    // Raw deflate data that may refer back into dictionary, as if its bytes
    // had been decompressed just before.
    virtual bool inflatePrimed(uint8_t* destination, int64_t& capacity, const uint8_t* dictionary,
                               int64_t dictionaryLength, const uint8_t* source, int64_t length) = 0;

protected:
    ~BlockInflater() = default;
};

struct ScreenBlock {
    int32_t width = 0;
    int32_t height = 0;
    // Null for a block that never received pixels.
    const uint8_t* pixels = nullptr;
};

class ScreenVideoBlockDecoder {
public:
    static constexpr int32_t kPaletteEntries = 128;

    static constexpr int32_t kFreshBlockSide = 64;

    explicit ScreenVideoBlockDecoder(BlockInflater& inflater);
    ~ScreenVideoBlockDecoder();
    ScreenVideoBlockDecoder(const ScreenVideoBlockDecoder&) = delete;
    ScreenVideoBlockDecoder& operator=(const ScreenVideoBlockDecoder&) = delete;

    // Keeps the blocks when nothing changed; false when memory is short.
    bool configure(int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight);
    // A whole picture from its frame byte on: the header's geometry, then
    // the blocks. False for a picture without frame type or size, or with
    // malformed blocks (those decoded before keep their new pixels).
    bool decodePicture(const uint8_t* bytes, int32_t length);
    // The bytes consumed, negative for malformed data.
    int32_t decode(const uint8_t* message, int32_t length, int32_t codecId, int32_t frameType);

    int32_t pictureWidth() const { return m_width; }
    int32_t pictureHeight() const { return m_height; }
    int32_t blockRows() const { return m_rows; }
    int32_t blockColumns() const { return m_columns; }
    int32_t blockWidth() const { return m_blockWidth; }
    int32_t blockHeight() const { return m_blockHeight; }
    // Block row 0 lies at the bottom of the picture.
    ScreenBlock block(int32_t row, int32_t column) const;
    // The blocks as opaque 0xAARRGGBB words into width x height pixels of
    // rowBytes per row, stored from the last row when bottomUp is set; a
    // block that never received pixels is opaque black.
    void paint(uint8_t* pixels, int64_t rowBytes, bool bottomUp, int32_t width, int32_t height) const;

private:
    // What precedes a second-version block's data.
    struct BlockHeader {
        uint8_t flags = 0;
        int32_t firstRow = 0;
        int32_t rowCount = 0;
        int32_t bytes = 0;
    };
    // The data a block last received in a key frame, which later blocks of
    // that place may be compressed against.
    struct PrimingData {
        uint8_t* bytes = nullptr;
        int32_t length = 0;
    };

    int32_t readPalette(const uint8_t* message, int32_t length, int32_t at);
    int32_t decodeBlock(const uint8_t* data, int32_t length, int32_t index, bool version2, bool keyFrame);
    bool readBlockHeader(const uint8_t* data, int32_t length, int32_t index, BlockHeader& header) const;
    bool inflateBlock(uint8_t flags, const uint8_t* data, int32_t length, int32_t index, bool keyFrame,
                      int64_t& produced);
    bool paintBgrRows(uint8_t* target, int64_t pixels, int64_t produced) const;
    bool paintPaletteCodes(uint8_t* target, int64_t pixels, int64_t produced) const;
    bool keepPrimingData(int32_t index, int64_t produced);
    void blockSentEmpty(int32_t index, bool version2, bool keyFrame);
    void release();

    BlockInflater& m_inflater;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // A store that saw no picture yet has blocks of 64 pixels a side and no
    // layout; each picture's header sets its own.
    int32_t m_blockWidth = kFreshBlockSide;
    int32_t m_blockHeight = kFreshBlockSide;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    uint8_t* m_pixels = nullptr;
    bool* m_received = nullptr;
    PrimingData* m_priming = nullptr;
    uint8_t* m_scratch = nullptr;
    int64_t m_scratchSize = 0;
    // 0xRRGGBB: the colours palette-coded blocks name.
    uint32_t m_palette[kPaletteEntries];
};

} // namespace coreplayer
