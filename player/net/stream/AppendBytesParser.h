#pragma once

// What a stream in data-generation mode does with the bytes its script
// appends: they collect in the byte buffer, the chain of readers (FLV
// alone) cuts them into messages, whose timestamps are rebased across the
// script's resets so that playback runs on from where it was, and each
// message goes to the stream's playback buffer. The script's actions reset
// the parser (for a new file or for a seek in the same one) or end the
// sequence.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/net/stream/AppendByteBuffer.h"
#include "player/net/stream/AppendedMediaReader.h"

namespace coreplayer {

class MediaMessage;

// The stream's side of the parser.
class AppendBytesListener : public AppendedSeekPoints {
public:
    // Into the playback buffer, unforced, and the decode thread woken.
    virtual void pushAppended(MediaMessage* message) = 0;
    virtual uint32_t appendedStreamId() const = 0;
    // The end of the appended data reaches the playback buffer.
    virtual void endOfAppendedData() = 0;

protected:
    ~AppendBytesListener() = default;
};

class AppendBytesParser {
public:
    static constexpr uint8_t kAvcCodec = 7;

    explicit AppendBytesParser(AppendBytesListener& listener, AppendByteBuffer::Allocate allocate = nullptr);
    AppendBytesParser(const AppendBytesParser&) = delete;
    AppendBytesParser& operator=(const AppendBytesParser&) = delete;

    // The caller's chunk, read now; what the readers cannot use yet is
    // kept for the next one.
    void feed(const uint8_t* chunk, size_t length);
    // A chunk that could not be taken: the stream cannot be read on from
    // the gap, so the parser is silent until the next reset.
    void failChunk() { m_failed = true; }
    // begin: the next bytes start a file (with its header); else they
    // start a tag of the same file (a seek).
    void resetParserState(bool begin);
    // The AVC end of sequence (when the last video was AVC) and an empty
    // audio message, then the end of the stream's data.
    void endSequence();
    // The start of data generation: the first message plays at time 0.
    void startGeneration();

    bool failed() const { return m_failed; }
    uint32_t lastTimestamp() const { return uint32_t(m_lastTimestamp); }

private:
    bool produceMessage();
    void pushEmptyAudio();

    AppendBytesListener& m_listener;
    std::vector<std::unique_ptr<AppendedMediaReader>> m_chain;
    AppendByteBuffer m_bytes;
    AppendedMediaReader* m_current = nullptr;
    bool m_needProbe = true;
    int32_t m_timestampOffset = 0;
    int32_t m_rebaseBase = 0;
    bool m_rebasePending = true;
    int32_t m_lastTimestamp = 0;
    bool m_feeding = false;
    bool m_failed = false;
    uint8_t m_lastVideoCodec = 0;
    uint32_t m_lastVideoStreamId = 0;
};

} // namespace coreplayer
