#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {
class GC;
}

namespace razuvez {

// A growable NUL-terminated byte buffer in a pointer-free collector block,
// the stream of writers that build strings. The text written through a
// TextWriter is UTF-8.
class StringOutputBuffer {
public:
    explicit StringOutputBuffer(TVgc::GC* gc) : m_gc(gc) {}
    virtual ~StringOutputBuffer();
    StringOutputBuffer(const StringOutputBuffer&) = delete;
    StringOutputBuffer& operator=(const StringOutputBuffer&) = delete;

    virtual void writeCString(const char* text);
    virtual void write(const char* bytes, size_t count);

    // Empty until the first write.
    const char* text() const { return m_buffer ? m_buffer : ""; }
    int32_t length() const { return m_length; }

private:
    void grow(size_t needed);

    TVgc::GC* m_gc;
    char* m_buffer = nullptr;
    int32_t m_length = 0;
};

} // namespace razuvez
