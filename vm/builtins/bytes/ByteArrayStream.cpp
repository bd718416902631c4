#include "vm/builtins/bytes/ByteArrayStream.h"

#include <cstring>

#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {
constexpr int32_t kOutOfMemory = 1000;
}

ByteArrayStream::ByteArrayStream(ByteArray& array) : m_array(array) {}

Toplevel* ByteArrayStream::streamToplevel() const
{
    return m_array.toplevel();
}

uint32_t ByteArrayStream::available()
{
    return m_array.position() < m_array.length() ? m_array.length() - m_array.position() : 0;
}

void ByteArrayStream::read(void* destination, uint32_t count)
{
    checkAvailable(count);
    if (count == 0)
        return;
    std::memmove(destination, m_array.buffer()->data() + m_array.position(), count);
    m_array.setPosition(m_array.position() + count);
}

void ByteArrayStream::write(const void* source, uint32_t count)
{
    if (count == 0)
        return;
    const uint64_t end = uint64_t(m_array.position()) + count;
    if (end > UINT32_MAX)
        m_array.toplevel()->throwMemoryError(kOutOfMemory);
    const auto* bytes = static_cast<const uint8_t*>(source);
    const uint8_t* data = m_array.buffer()->data();
    // Growing or unsharing may free the storage a source inside this array
    // points into.
    const bool fromOwnStorage = data && bytes >= data && bytes < data + m_array.buffer()->capacity();
    if (fromOwnStorage) {
        // A collector block: an error in the growth leaves by long jump.
        TVgc::GC* gc = m_array.gc();
        auto* copy = static_cast<uint8_t*>(gc->allocate(count, 0));
        std::memcpy(copy, bytes, count);
        copyIn(copy, count);
        TVgc::GC::freeObject(copy);
        return;
    }
    copyIn(bytes, count);
}

void ByteArrayStream::copyIn(const void* source, uint32_t count)
{
    const uint32_t end = m_array.position() + count;
    if (end > m_array.length())
        m_array.setLength(end);
    std::memmove(m_array.dataPointer() + m_array.position(), source, count);
    m_array.setPosition(end);
}

} // namespace razuvez
