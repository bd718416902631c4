#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/view/HeadlessView.h"

namespace host {

class EaglWindowSurface;

// Receives each frame a layer presents, as a screen shows it: rows from the
// top, one 0xAARRGGBB word per pixel.
class EaglFrameSink {
public:
    virtual void frameReady(const uint32_t* pixels, int32_t width, int32_t height) = 0;

protected:
    ~EaglFrameSink() = default;
};

// The drawable layer of a view: its size in pixels, which a renderbuffer
// takes when its storage comes from the layer, the properties the owner
// gives it, and where its presented frames go: into the window it shows in,
// when its context can draw there, else to its sink.
class EaglLayer {
public:
    enum class ColorFormat { kRGBA8, kRGB565 };
    struct DrawableProperties {
        // Whether the contents stay after a present.
        bool retainedBacking = false;
        ColorFormat colorFormat = ColorFormat::kRGBA8;
    };

    EaglLayer(int32_t width, int32_t height);
    ~EaglLayer();
    EaglLayer(const EaglLayer&) = delete;
    EaglLayer& operator=(const EaglLayer&) = delete;

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void setSize(int32_t width, int32_t height);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool on) { m_opaque = on; }
    const DrawableProperties& drawableProperties() const { return m_properties; }
    void setDrawableProperties(const DrawableProperties& properties) { m_properties = properties; }

    // The sink outlives the layer or is replaced first; null drops frames.
    void setFrameSink(EaglFrameSink* sink) { m_sink = sink; }
    void present(const uint32_t* pixels, int32_t width, int32_t height);

    // Frames go straight into the window, through a window surface of that
    // many samples a pixel; an empty window sends them to the sink again.
    void showInWindow(const NativeWindow& window, int32_t samples = 0);
    const NativeWindow& window() const { return m_window; }
    int32_t windowSamples() const { return m_windowSamples; }
    // Made by the first present into the window; null before.
    EaglWindowSurface* windowSurface() const { return m_windowSurface.get(); }
    void setWindowSurface(std::unique_ptr<EaglWindowSurface> surface);
    // A window whose surface could not be made takes no more tries: its
    // frames go to the sink.
    bool windowRefused() const { return m_windowRefused; }
    void refuseWindow() { m_windowRefused = true; }

private:
    int32_t m_width;
    int32_t m_height;
    bool m_opaque = false;
    DrawableProperties m_properties;
    EaglFrameSink* m_sink = nullptr;
    NativeWindow m_window;
    int32_t m_windowSamples = 0;
    std::unique_ptr<EaglWindowSurface> m_windowSurface;
    bool m_windowRefused = false;
};

} // namespace host
