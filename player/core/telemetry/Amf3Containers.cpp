#include "player/core/telemetry/Amf3Containers.h"

#include "vm/gc/GCHeap.h"

namespace coreplayer {

template <typename Element, int32_t Marker>
Amf3NumberVector<Element, Marker>::Amf3NumberVector(uint32_t length, bool fixedLength) : m_fixedLength(fixedLength)
{
    const uint32_t limit = sizeof(Element) == 8 ? (1u << 29) - 1 : (1u << 30) - 1;
    // Longer vectors cannot be made: the request stops the program as the
    // collector's too-large requests do.
    if (length > limit)
        TVgc::GCHeap::failTooLarge();
    m_elements.resize(length);
}

Amf3UIntVector::Amf3UIntVector(const int32_t* source, uint32_t length) : Amf3NumberVector(length, false)
{
    for (uint32_t i = 0; i < length; ++i)
        set(i, uint32_t(source[i]));
}

template class Amf3NumberVector<int32_t, 13>;
template class Amf3NumberVector<uint32_t, 14>;
template class Amf3NumberVector<double, 15>;

} // namespace coreplayer
