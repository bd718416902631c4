#pragma once

#include <cstdint>
#include <vector>

namespace host {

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
// gives it, and the sink its presented frames go to.
class EaglLayer {
public:
    enum class ColorFormat { kRGBA8, kRGB565 };
    struct DrawableProperties {
        // Whether the contents stay after a present.
        bool retainedBacking = false;
        ColorFormat colorFormat = ColorFormat::kRGBA8;
    };

    EaglLayer(int32_t width, int32_t height) : m_width(width), m_height(height) {}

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

private:
    int32_t m_width;
    int32_t m_height;
    bool m_opaque = false;
    DrawableProperties m_properties;
    EaglFrameSink* m_sink = nullptr;
};

} // namespace host
