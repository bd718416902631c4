/*
 * Makes a new decoder on each call and keeps no pointer to it; the pipeline gives it up through
 * release(). Sorenson decoders get the maker's own lock, so they all share one. A kind outside the
 * switch gives null.
 */
#include "player/media/pipeline/SoftwareDecoderMaker.h"

#include "player/media/sound/StreamAudioDecoder.h"
#include "player/media/video/ScreenVideoDecoder.h"
#include "player/media/video/SorensonVideoDecoder.h"
#include "player/media/video/Vp6VideoDecoder.h"

namespace coreplayer {

StreamDecoder* SoftwareDecoderMaker::makeVideoDecoder(VideoKind kind) {
    switch (kind) {
    case kVp6Decoder:
        return new Vp6VideoDecoder();
    case kSorensonDecoder:
        return new SorensonVideoDecoder(m_sorensonLock);
    case kScreenDecoder:
        return new ScreenVideoDecoder();
    }
    return nullptr;
}

StreamDecoder* SoftwareDecoderMaker::makeAudioDecoder() {
    return new StreamAudioDecoder(m_soundDecoders);
}

} // namespace coreplayer
