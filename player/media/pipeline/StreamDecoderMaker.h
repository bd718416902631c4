#pragma once

// The playing stream's factories for the decode pipeline's software
// decoders, and the preparation its display needs on a thread that decodes
// pictures.

namespace coreplayer {

class StreamDecoder;

class StreamDecoderMaker {
public:
    enum VideoKind { kVp6Decoder, kSorensonDecoder, kScreenDecoder };

    // Each holds one reference for the caller; null when none can be made.
    virtual StreamDecoder* makeVideoDecoder(VideoKind kind) = 0;
    virtual StreamDecoder* makeAudioDecoder() = 0;
    // Called once on each video decode thread before it decodes.
    virtual void prepareVideoThread() = 0;

protected:
    ~StreamDecoderMaker() = default;
};

} // namespace coreplayer
