#pragma once

// One parser of the bytes a script appends to a stream: it recognises its
// format at the start of the data, then cuts the bytes into messages. The
// stream's parser asks each reader of its chain in turn.

#include <cstdint>

namespace coreplayer {

class AppendByteBuffer;
class MediaMessage;

// Where a reader tells the points a script may seek to.
class AppendedSeekPoints {
public:
    // The tag's timestamp (ms) and the byte offset of its header, counted
    // from the last reset action.
    virtual void seekPoint(uint32_t timestamp, int64_t offset) = 0;

protected:
    ~AppendedSeekPoints() = default;
};

class AppendedMediaReader {
public:
    struct Probe {
        bool enoughData;
        bool accepted;
    };

    virtual ~AppendedMediaReader() = default;
    // Consumes the format's header when it accepts.
    virtual Probe probe(AppendByteBuffer& bytes) = 0;
    // The next whole message, the caller's; null when more bytes are
    // needed (or failed() says the data cannot be read on).
    virtual MediaMessage* nextMessage(AppendByteBuffer& bytes) = 0;
    virtual bool failed() const = 0;
    // Forgets the message it was reading.
    virtual void resetParser() = 0;
};

} // namespace coreplayer
