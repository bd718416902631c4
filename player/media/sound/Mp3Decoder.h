#pragma once

// MPEG audio (MP3 in practice) to 16-bit PCM over libmad. Bytes arrive in
// pieces of any size and are read where they lie; a frame cut by the end of
// a piece is carried over and joined with the next piece. One call decodes
// at most one frame, so the mixer bounds its work by how much it asks for.

#include <mad.h>

#include <cstdint>

namespace coreplayer {

enum Mp3DecodeStatus : int32_t {
    kMp3Ok = 0,           // samples produced, or a bad frame replaced by silence
    kMp3NeedInput = 1,    // no input, or it ended inside a frame (kept for the next feed)
    kMp3LostSync = 2,     // bytes skipped to find the next frame
    kMp3Error = 3,        // an unrecoverable header error: the sound is over
    kMp3NoSamples = 4,    // the frame synthesised to nothing
};

// A sample with 28 fractional bits to 16 bits, rounded to nearest (halves up)
// and clipped.
int16_t mp3SampleToInt16(mad_fixed_t sample);

class Mp3Decoder {
public:
    Mp3Decoder() { reset(); }
    ~Mp3Decoder() { release(); }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Starts from nothing: the owner calls it whenever its sound starts again.
    void reset();
    void release();

    // The bytes must stay where they are (or be moved with rebase) while the
    // decoder reads them. Answers the count accepted: length, or 0 for none.
    // Feeding while input remains replaces it.
    int32_t feed(int32_t length, const uint8_t* bytes);
    // Interleaved samples (stereo) or single ones (mono) into output; rate and
    // channels are written only when a frame header was read in this call.
    int32_t decodeMp3Frames(int16_t* output, int32_t outputBytes, int32_t& producedBytes, int32_t& sampleRate,
                            int32_t& channels);

    // After the owner moved its bytes: a window wholly inside the old block
    // follows it to the new one.
    void rebase(const uint8_t* oldBase, int32_t oldLength, const uint8_t* newBase);
    bool refersTo(const uint8_t* base, uint32_t length) const;

private:
    enum State : int32_t { kNeedsInput = 0, kHasInput = 1 };

    void deliverPending(int16_t* output, int32_t outputBytes, int32_t& producedBytes);
    void carryUnfinishedFrame();
    void ensureCarryCapacity(int32_t needed, bool keepContents);

    mad_frame m_frame;
    mad_stream m_stream;
    mad_synth m_synth;
    int32_t m_state = kNeedsInput;
    int32_t m_deliveredSamples = 0;
    int32_t m_frameSamples = 0;
    int32_t m_carryLength = 0;
    bool m_initialised = false;
    uint8_t* m_carryBuffer = nullptr;
    int32_t m_carryCapacity = 0;
    int32_t m_carryFill = 0;
};

} // namespace coreplayer
