#include "vm/core/StringOutputBuffer.h"

#include <cstdint>
#include <cstring>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

StringOutputBuffer::~StringOutputBuffer()
{
    if (m_buffer)
        TVgc::GC::freeObject(m_buffer);
}

void StringOutputBuffer::writeCString(const char* text)
{
    write(text, std::strlen(text));
}

void StringOutputBuffer::write(const char* bytes, size_t count)
{
    if (count == 0)
        return;
    grow(count);
    std::memcpy(m_buffer + m_length, bytes, count);
    m_length += static_cast<int32_t>(count);
    m_buffer[m_length] = '\0';
}

void StringOutputBuffer::grow(size_t needed)
{
    // The length is a signed 32-bit count, and doubling must not overflow it.
    if (needed > size_t(INT32_MAX / 2) - size_t(m_length) - 1)
        TVgc::GCHeap::failTooLarge();
    const size_t wanted = size_t(m_length) + needed;
    if (m_buffer && wanted < TVgc::GC::sizeOf(m_buffer))
        return;
    char* bigger = static_cast<char*>(m_gc->allocate(wanted * 2 + 2, 0));
    if (m_buffer) {
        std::memcpy(bigger, m_buffer, size_t(m_length) + 1);
        TVgc::GC::freeObject(m_buffer);
    }
    // A buffer inside a collector object keeps the marking invariant.
    TVgc::GC::writeBarrierAtSlot(&m_buffer, bigger);
}

} // namespace razuvez
