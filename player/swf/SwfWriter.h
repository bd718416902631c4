#pragma once

// The writer of the small movies the player makes around a loaded payload:
// little-endian values, bit fields from the most significant bit, RECT
// records and tags whose header is written when they close. Memory that
// cannot grow makes writes no-ops; the movie is then short and its reader
// stops at the end of the data.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class SwfWriter {
public:
    SwfWriter() = default;
    ~SwfWriter();
    SwfWriter(const SwfWriter&) = delete;
    SwfWriter& operator=(const SwfWriter&) = delete;

    void writeByte(uint8_t value);
    void writeBytes(const uint8_t* bytes, int32_t n);
    void writeZeros(int32_t n);
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeBits(uint32_t value, int32_t count);
    // Pending bits go out with zero bits up to the byte.
    void flushBits();
    // A RECT whose field size fits the largest magnitude and never falls
    // below 15 bits.
    void writeRect(const SRECT& rect);

    // An uncompressed movie's header: its length 0 (patched by whoever
    // knows it) and a square frame, 12 frames a second. Answers where the
    // frame rate word lies.
    static constexpr uint16_t kFrameRate12 = 0x0c00;
    static constexpr int32_t kLengthOffset = 4;
    int32_t writeMovieHeader(uint8_t version, int32_t frameTwips, uint16_t frameCount);

    // The tag's header is reserved (2 bytes, 6 for the long form, whose
    // length the close writes too); closing writes it over the reserve.
    // The short form holds bodies of at most 62 bytes.
    void openTag(int32_t code, bool longForm);
    void closeTag();

    // Writes a u32 at an offset already written.
    void patchU32(int32_t offset, uint32_t value);
    void patchU16(int32_t offset, uint16_t value);

    const uint8_t* data() const { return m_data; }
    int32_t length() const { return m_length; }
    // Starts the next piece of a movie written piecewise: what was written
    // is forgotten, the open tag and pending bits stay.
    void clear() { m_length = 0; }

private:
    bool reserve(int32_t extra);

    uint8_t* m_data = nullptr;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
    int32_t m_bitsFree = 8;
    uint32_t m_bitBuffer = 0;
    int32_t m_tagCode = -1;
    int32_t m_tagStart = 0;
    bool m_tagLong = false;
};

} // namespace coreplayer
