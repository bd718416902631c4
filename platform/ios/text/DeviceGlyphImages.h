#pragma once

// Grey images of device-font glyphs made by the font engine's scaler,
// unhinted as the device draws them, kept per font, size and glyph.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace fontengine {
struct FontObject;
struct GlyphTransform;
struct GlyphScaler;
struct FontEngineClientCallbacks;
} // namespace fontengine

namespace vyr {

class DeviceGlyphImages {
public:
    struct Image {
        // Of the top left pixel from the pen on the baseline, y downwards.
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
        // A multiple of 4, as the drawing context's masks want.
        int32_t rowBytes = 0;
        std::vector<uint8_t> coverage;
    };

    explicit DeviceGlyphImages(fontengine::FontEngineClientCallbacks* client) : m_client(client) {}
    ~DeviceGlyphImages();
    DeviceGlyphImages(const DeviceGlyphImages&) = delete;
    DeviceGlyphImages& operator=(const DeviceGlyphImages&) = delete;

    // Null when the scaler refuses the font or the glyph; an empty image for
    // a glyph without ink.
    const Image* image(fontengine::FontObject* font, double pixelSize, uint32_t glyph);
    // The glyph through a linear transform of the em (16.16 pixels per em,
    // device y downwards; its translation is not used).
    const Image* image(fontengine::FontObject* font, const fontengine::GlyphTransform& linear, uint32_t glyph);

private:
    fontengine::GlyphScaler* scalerOf(fontengine::FontObject* font);

    fontengine::FontEngineClientCallbacks* m_client;
    std::map<fontengine::FontObject*, fontengine::GlyphScaler*> m_scalers;
    std::map<std::tuple<fontengine::FontObject*, int32_t, int32_t, int32_t, int32_t, uint32_t>, std::unique_ptr<Image>>
        m_images;
};

} // namespace vyr
