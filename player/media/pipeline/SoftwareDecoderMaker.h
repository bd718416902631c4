#pragma once

// The decode pipeline's decoders where the stream shows its pictures in
// software: the player's Sorenson, VP6 and screen-video decoders and its
// stream audio decoder. A software display has no renderer to prepare on the
// video thread.

#include "player/media/pipeline/StreamDecoderMaker.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class PlatformSoundDecoders;

class SoftwareDecoderMaker final : public StreamDecoderMaker {
public:
    // soundDecoders: the player's own sound decoders, asked first; may be null.
    explicit SoftwareDecoderMaker(PlatformSoundDecoders* soundDecoders) : m_soundDecoders(soundDecoders) {}

    StreamDecoder* makeVideoDecoder(VideoKind kind) override;
    StreamDecoder* makeAudioDecoder() override;
    void prepareVideoThread() override {}

private:
    PlatformSoundDecoders* m_soundDecoders;
    // The Sorenson kit's tables are shared by its decoders.
    TVgc::TMutex m_sorensonLock;
};

} // namespace coreplayer
