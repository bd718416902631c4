/*
 * Creates messages that own a copy of their payload and deletes them at the last release.
 */
#include "player/media/StreamSample.h"

namespace coreplayer {

StreamSample* StreamSample::create(const Fields& fields, const uint8_t* payload, int32_t size)
{
    return new StreamSample(fields, payload, size);
}

// A null payload or a size below one gives an empty message.
StreamSample::StreamSample(const Fields& fields, const uint8_t* payload, int32_t size)
    : m_fields(fields), m_payload(payload && size > 0 ? payload : nullptr, payload && size > 0 ? payload + size : nullptr)
{
}

void StreamSample::release()
{
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

} // namespace coreplayer
