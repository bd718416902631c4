#include "player/swf/Mp3StreamConverter.h"

#include <algorithm>
#include <vector>

#include "player/media/sound/Mp3FrameHeader.h"
#include "player/swf/LoadedSoundMovie.h"
#include "player/swf/SoundTarget.h"

namespace coreplayer {

namespace {

constexpr int32_t kShowFrame = 1;
constexpr int32_t kEnd = 0;
constexpr int32_t kSoundStreamHead = 18;
constexpr int32_t kSoundStreamBlock = 19;
constexpr uint8_t kStreamFormatByte = 0x2f;
constexpr int32_t kStageTwips = 200;
constexpr int32_t kHeaderBytes = 4;

uint8_t streamHeaderVersion(int32_t movieVersion)
{
    return movieVersion == 8 || movieVersion == 7 ? uint8_t(movieVersion) : uint8_t(6);
}

} // namespace

void Mp3StreamConverter::convert(const uint8_t* data, int32_t length, int32_t movieVersion, SoundTarget* target)
{
    m_out.clear();
    if (!m_fed && target && length > 0)
        target->reportId3(SoundTarget::kStreamStart, data, length);
    m_fed = true;
    const bool headerBefore = m_started;
    for (int32_t at = 0; at < length;) {
        const int32_t piece = std::min(kPieceBytes, length - at);
        m_ring.write(data + at, piece);
        at += piece;
        if (target && m_ring.held() >= kTailReportBytes) {
            uint8_t tail[kTailReportBytes];
            m_ring.peek(tail, kTailReportBytes, m_ring.held() - kTailReportBytes);
            target->reportId3(SoundTarget::kStreamTail, tail, kTailReportBytes);
        }
        extractFrames(movieVersion, at < length);
    }
    if (!headerBefore && m_started && m_durationMs > 0)
        m_out.patchU16(m_rateOffset, uint16_t(int32_t(m_frames * 1000 / m_durationMs) * 256));
}

void Mp3StreamConverter::finish()
{
    m_out.clear();
    m_out.openTag(kEnd, false);
    m_out.closeTag();
}

// Valid headers give frames no longer than the largest MPEG frame (1729
// bytes, Layer II at 384 kbit/s and 32 kHz), which the ring holds: every
// such frame is taken whole.
void Mp3StreamConverter::extractFrames(int32_t movieVersion, bool moreInput)
{
    std::vector<uint8_t> frame;
    while (m_ring.held() >= kHeaderBytes) {
        uint8_t header[kHeaderBytes];
        m_ring.peek(header, kHeaderBytes);
        Mp3FrameInfo info;
        if (header[0] != 0xff || !parseMp3FrameHeader(header, info) || info.frameBits / 8 <= 0) {
            m_ring.skip(1);
            continue;
        }
        const int32_t frameLength = info.frameBits / 8;
        if (m_ring.held() < frameLength || (moreInput && m_ring.held() < frameLength + kHeaderBytes))
            return;
        if (m_ring.held() >= frameLength + kHeaderBytes) {
            uint8_t next[kHeaderBytes];
            Mp3FrameInfo nextInfo;
            m_ring.peek(next, kHeaderBytes, frameLength);
            if (next[0] != 0xff || !parseMp3FrameHeader(next, nextInfo)) {
                m_ring.skip(1);
                continue;
            }
        }
        frame.resize(size_t(frameLength));
        m_ring.read(frame.data(), frameLength);
        const uint16_t samples = outputSamples(info.samplesPerFrame, info.sampleRate);
        if (!m_started) {
            writeHeader(movieVersion, samples);
            m_frames = 0;
        }
        writeFrame(frame.data(), frameLength, samples);
        ++m_frames;
        m_durationMs += info.durationMs;
    }
}

uint16_t Mp3StreamConverter::outputSamples(int32_t frameSamples, int32_t rate)
{
    const int64_t scaled = int64_t(frameSamples) * LoadedSoundMovie::kOutputRate + m_remainder;
    m_remainder = int32_t(scaled % rate);
    return uint16_t(scaled / rate);
}

void Mp3StreamConverter::writeHeader(int32_t movieVersion, uint16_t firstSamples)
{
    m_rateOffset = m_out.writeMovieHeader(streamHeaderVersion(movieVersion), kStageTwips, kFrameCount);
    m_out.openTag(kSoundStreamHead, true);
    m_out.writeByte(kStreamFormatByte);
    m_out.writeByte(kStreamFormatByte);
    m_out.writeU16(firstSamples);
    m_out.writeU16(0);
    m_out.closeTag();
}

void Mp3StreamConverter::writeFrame(const uint8_t* frame, int32_t length, uint16_t samples)
{
    m_out.openTag(kShowFrame, false);
    m_out.closeTag();
    if (!m_started) {
        writeBlock(samples, nullptr, length);
        m_started = true;
    }
    writeBlock(samples, frame, length);
}

void Mp3StreamConverter::writeBlock(uint16_t samples, const uint8_t* bytes, int32_t length)
{
    m_out.openTag(kSoundStreamBlock, true);
    m_out.writeU16(samples);
    m_out.writeU16(samples);
    if (bytes)
        m_out.writeBytes(bytes, length);
    else
        m_out.writeZeros(length);
    m_out.closeTag();
}

} // namespace coreplayer
