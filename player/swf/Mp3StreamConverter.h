#pragma once

// An MP3 file loaded as streaming sound, turned chunk by chunk into a movie
// of stream-sound blocks: the header and a SoundStreamHead before the first
// frame, then one frame per MPEG frame, each a ShowFrame and a
// SoundStreamBlock of the frame (the very first frame preceded by a block of
// zeros as long as it), sample counts given at 44.1 kHz. Bytes before the
// first frame pair (an ID3v2 tag) are passed over a byte at a time.

#include <cstdint>

#include "player/swf/SoundRing.h"
#include "player/swf/SwfWriter.h"

namespace coreplayer {

class SoundTarget;

class Mp3StreamConverter {
public:
    // Pieces of a chunk fed to the ring at a time.
    static constexpr int32_t kPieceBytes = 5000;
    static constexpr int32_t kTailReportBytes = 128;
    static constexpr uint16_t kFrameCount = 1000;

    // Writes what the chunk completes (data() and length() until the next
    // call); the target, when given, hears the ID3 reports.
    void convert(const uint8_t* data, int32_t length, int32_t movieVersion, SoundTarget* target);
    // The End tag, once all bytes were converted.
    void finish();

    const uint8_t* data() const { return m_out.data(); }
    int32_t length() const { return m_out.length(); }
    bool started() const { return m_started; }
    int32_t frames() const { return m_frames; }
    double durationMs() const { return m_durationMs; }
    // The average duration of the frames so far; 0 before the first.
    double frameIntervalMs() const { return m_frames ? m_durationMs / m_frames : 0; }

private:
    // Cuts the frames the ring holds; moreInput: bytes of the chunk follow.
    void extractFrames(int32_t movieVersion, bool moreInput);
    void writeHeader(int32_t movieVersion, uint16_t firstSamples);
    void writeFrame(const uint8_t* frame, int32_t length, uint16_t samples);
    // A SoundStreamBlock of the bytes, or of as many zeros without them.
    void writeBlock(uint16_t samples, const uint8_t* bytes, int32_t length);
    uint16_t outputSamples(int32_t frameSamples, int32_t rate);

    SoundRing m_ring;
    SwfWriter m_out;
    bool m_fed = false;
    bool m_started = false;
    int32_t m_rateOffset = -1;
    int32_t m_remainder = 0;
    int32_t m_frames = 0;
    double m_durationMs = 0;
};

} // namespace coreplayer
