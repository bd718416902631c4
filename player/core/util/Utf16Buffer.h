#pragma once

// A growable UTF-16 text for code that assembles one, from the system allocator.

#include <cstdint>

namespace coreplayer {

class StringRep16;

class Utf16Buffer {
public:
    explicit Utf16Buffer(uint32_t capacity);
    ~Utf16Buffer();
    Utf16Buffer(const Utf16Buffer&) = delete;
    Utf16Buffer& operator=(const Utf16Buffer&) = delete;

    void resize(uint32_t capacity);
    // Doubles the capacity when the unit would reach it.
    void appendUnit(char16_t unit);
    // Grows to count + twice the capacity when the units would reach it.
    void appendUnits(const char16_t* units, uint32_t count);
    void appendRep(StringRep16* body);

    const char16_t* data() const { return m_data; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t length() const { return m_length; }

private:
    char16_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
};

} // namespace coreplayer
