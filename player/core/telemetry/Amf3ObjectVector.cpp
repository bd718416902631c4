#include "player/core/telemetry/Amf3ObjectVector.h"

#include "player/core/telemetry/Amf3Array.h"

namespace coreplayer {

Amf3ObjectVector::Amf3ObjectVector(const Amf3CodecContext* context, uint32_t length, bool fixedLength)
    : m_fixedLength(fixedLength)
{
    m_elements.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        auto* holder = new Amf3Array(context, false);
        holder->retain();
        m_elements.push_back(holder);
    }
}

Amf3ObjectVector::~Amf3ObjectVector()
{
    for (Amf3Array* holder : m_elements)
        holder->release();
}

} // namespace coreplayer
