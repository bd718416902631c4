#pragma once

// The bytes a script appended and the parsers have not used yet, in two
// parts: what the buffer owns (the rest of earlier chunks) and the caller's
// current chunk, read in that order. Between appends only the owned part
// lives: the caller's chunk is gone once its call returns.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace coreplayer {

class AppendByteBuffer {
public:
    // Answers a new array of the size, or null when it cannot be had.
    using Allocate = uint8_t* (*)(size_t size);

    explicit AppendByteBuffer(Allocate allocate = nullptr);

    // The caller's chunk, read after the owned bytes until compact().
    void setExternal(const uint8_t* bytes, size_t length);
    size_t available() const;
    // Copies the first count bytes without consuming them; false with fewer.
    bool peek(uint8_t* out, size_t count) const;
    // Consumes count bytes into out (or drops them with a null out); false,
    // consuming nothing, with fewer.
    bool read(uint8_t* out, size_t count);
    // Consumes at most count bytes into out, answering how many.
    size_t readSome(uint8_t* out, size_t count);
    // The unread bytes become the owned part and the chunk is let go;
    // false (and nothing kept) when their copy cannot be made.
    bool compact();
    // Everything unread is dropped.
    void clear();

    // Bytes consumed since the counter was last reset.
    int64_t consumedTotal() const { return m_consumedTotal; }
    void resetConsumedTotal() { m_consumedTotal = 0; }

private:
    struct Free {
        void operator()(uint8_t* bytes) const { delete[] bytes; }
    };

    Allocate m_allocate;
    std::unique_ptr<uint8_t[], Free> m_owned;
    size_t m_ownedLength = 0;
    size_t m_ownedRead = 0;
    const uint8_t* m_external = nullptr;
    size_t m_externalLength = 0;
    size_t m_externalRead = 0;
    int64_t m_consumedTotal = 0;
};

} // namespace coreplayer
