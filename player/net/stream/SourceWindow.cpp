/*
 * Fixes a window's end once, at construction, as an absolute position in the innermost source,
 * then measures each read from wherever that source stands.
 */
#include "player/net/stream/SourceWindow.h"

namespace coreplayer {

StreamByteSource* SourceWindow::innermost(StreamByteSource& source) {
    StreamByteSource* inner = &source;
    while (inner->isWindow())
        inner = &static_cast<SourceWindow*>(inner)->inner();
    return inner;
}

SourceWindow::SourceWindow(StreamByteSource& inner, int64_t length) : m_inner(innermost(inner)) {
    int64_t position = 0;
    m_inner->tell(position);
    m_limit = position + length;
}

bool SourceWindow::read(void* destination, int64_t count, int64_t& got) {
    got = 0;
    int64_t position = 0;
    m_inner->tell(position);
    // A read ending exactly at the limit passes: with a limit of 100, 10 bytes at 90 are read, at
    // 91 refused.
    if (position + count <= m_limit)
        return m_inner->read(destination, count, got);
    int64_t moved = 0;
    m_inner->seek(count, kFromCurrent, moved);
    return false;
}

} // namespace coreplayer
