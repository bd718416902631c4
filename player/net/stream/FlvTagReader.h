#pragma once

// The FLV reader of appended bytes: the file header, then tag by tag with
// the previous-tag sizes between them skipped. It tells a seek point for
// every tag of a file without video until its first video tag, then for
// every video keyframe.

#include <cstdint>

#include "player/net/stream/AppendedMediaReader.h"

namespace coreplayer {

class FlvTagReader final : public AppendedMediaReader {
public:
    explicit FlvTagReader(AppendedSeekPoints& listener);
    ~FlvTagReader() override;
    FlvTagReader(const FlvTagReader&) = delete;
    FlvTagReader& operator=(const FlvTagReader&) = delete;

    Probe probe(AppendByteBuffer& bytes) override;
    MediaMessage* nextMessage(AppendByteBuffer& bytes) override;
    bool failed() const override { return m_failed; }
    void resetParser() override;

private:
    AppendedSeekPoints& m_listener;
    int64_t m_skipBytes = 0;
    bool m_videoSeen = false;
    bool m_failed = false;
    MediaMessage* m_partial = nullptr;
    int64_t m_tagStart = 0;
    int64_t m_partialFill = 0;
};

} // namespace coreplayer
