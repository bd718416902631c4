/*
 * Keeps a layer's pixel size and passes each presented frame straight on to its sink.
 */
#include "platform/host/eagl/EaglLayer.h"

namespace host {

void EaglLayer::setSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void EaglLayer::present(const uint32_t* pixels, int32_t width, int32_t height)
{
    if (m_sink)
        m_sink->frameReady(pixels, width, height);
}

} // namespace host
