#include "player/text/fontengine/scaler/cff/CffStream.h"

namespace fontengine {

uint32_t CffStream::readUnsigned(int32_t size)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < size; ++i)
        value = value << 8 | readU8();
    return value;
}

} // namespace fontengine
