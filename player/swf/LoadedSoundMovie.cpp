/*
 * Wraps MP3 bytes in a one-tag movie. write first has outputSamples find the first frame and count
 * samples, since both the tag's sample field and the start of the copied bytes depend on it, then
 * writes header and tag.
 */
#include "player/swf/LoadedSoundMovie.h"

#include "player/media/sound/Mp3FrameHeader.h"
#include "player/swf/SwfWriter.h"

namespace coreplayer {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr uint8_t kFirstVersionKept = 7;
constexpr uint8_t kOlderVersion = 6;

} // namespace

// Versions below 7 all become 6: 5 gives 6, while 7 and 10 stay as they are.
uint8_t LoadedSoundMovie::headerVersion(int32_t movieVersion)
{
    return movieVersion < kFirstVersionKept ? kOlderVersion : uint8_t(movieVersion);
}

uint32_t LoadedSoundMovie::outputSamples(const uint8_t* data, int32_t length, int32_t& firstFrame)
{
    firstFrame = findMp3FramePair(data, length);
    if (firstFrame < 0) {
        firstFrame = 0;
        return 0;
    }
    uint64_t samples = 0;
    int32_t rate = 0;
    for (int32_t at = firstFrame; length - at >= 4;) {
        Mp3FrameInfo frame;
        // A last frame cut short by the end of the data isn't counted, though write still copies
        // its bytes.
        if (data[at] != 0xff || !parseMp3FrameHeader(data + at, frame) || frame.frameBits / 8 > length - at)
            break;
        if (!rate)
            rate = frame.sampleRate;
        samples += uint64_t(frame.samplesPerFrame);
        at += frame.frameBits / 8;
    }
    // The first frame's rate stands for all. At 22050 Hz, 100 frames of 576 samples give 57600 * 2
    // = 115200.
    return rate ? uint32_t(double(samples) * (double(kOutputRate) / rate) + 0.5) : 0;
}

void LoadedSoundMovie::write(const uint8_t* data, int32_t length, int32_t movieVersion, SwfWriter& out)
{
    int32_t firstFrame = 0;
    const uint32_t samples = outputSamples(data, length, firstFrame);
    out.writeMovieHeader(headerVersion(movieVersion), kTwipsPerPixel, 1);
    out.openTag(kSoundLoadTag, true);
    out.writeU16(kSoundId);
    out.writeByte(kFormatByte);
    out.writeU32(samples);
    out.writeU16(0);
    out.writeBytes(data + firstFrame, length - firstFrame);
    out.closeTag();
    // The total length is known only once the tag is closed.
    out.patchU32(SwfWriter::kLengthOffset, uint32_t(out.length()));
}

} // namespace coreplayer
