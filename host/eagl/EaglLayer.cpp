/*
 * Keeps a layer's size, window and window surface, and passes frames read back from a context on
 * to its sink.
 */
#include "host/eagl/EaglLayer.h"

#include "host/eagl/EaglWindowPresenter.h"

namespace host {

EaglLayer::EaglLayer(int32_t width, int32_t height) : m_width(width), m_height(height) {}

// Defined here, where EaglWindowSurface is complete, since the owning pointer has to delete it.
EaglLayer::~EaglLayer() = default;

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

void EaglLayer::showInWindow(const NativeWindow& window, int32_t samples)
{
    m_window = window;
    m_windowSamples = samples;
    // The old surface belongs to the previous window and sample count, and so does a refusal.
    m_windowSurface.reset();
    m_windowRefused = false;
}

void EaglLayer::setWindowSurface(std::unique_ptr<EaglWindowSurface> surface)
{
    m_windowSurface = std::move(surface);
}

} // namespace host
