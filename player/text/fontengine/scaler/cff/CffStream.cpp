#include "player/text/fontengine/scaler/cff/CffStream.h"

namespace fontengine {

// One read for the whole offset: a subroutine call reads two of them. Past
// the table's end the read latches, as a byte-by-byte one would, and its
// value is never used.
uint32_t CffStream::readUnsigned(int32_t size)
{
    switch (size) {
    case 1: return readU8();
    case 2: return readU16();
    case 3: return m_reader->readU24(m_error, int64_t(advance(3)));
    default: return readU32();
    }
}

} // namespace fontengine
