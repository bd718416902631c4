#pragma once

// A bounded view over another byte source for a container reader: reads
// that would pass the window's end are refused (the inner source still moves
// past them), everything else goes to the inner source as it is. A window
// over a window views the innermost source.

#include "player/core/util/StreamByteSource.h"

namespace coreplayer {

class SourceWindow final : public StreamByteSource {
public:
    // The window runs from the inner source's position for length bytes.
    // The inner source is not owned and must outlive the window.
    SourceWindow(StreamByteSource& inner, int64_t length);

    bool read(void* destination, int64_t count, int64_t& got) override;
    bool open() override { return m_inner->open(); }
    bool seek(int64_t offset, int32_t origin, int64_t& position) override {
        return m_inner->seek(offset, origin, position);
    }
    bool write(const void* data, int64_t count) override { return m_inner->write(data, count); }
    bool tell(int64_t& position) override { return m_inner->tell(position); }
    bool size(int64_t& length) override { return m_inner->size(length); }
    bool isOpen() override { return m_inner->isOpen(); }
    bool isWindow() const override { return true; }

    StreamByteSource& inner() const { return *m_inner; }
    int64_t limit() const { return m_limit; }

private:
    static StreamByteSource* innermost(StreamByteSource& source);

    StreamByteSource* m_inner;
    int64_t m_limit = 0;
};

} // namespace coreplayer
