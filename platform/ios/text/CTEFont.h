#pragma once

// The font reference of a character format on the device: the names of the
// base, and the device face made for them, kept until the names change.

#include <cstdint>
#include <memory>

#include "host/uikit/UIFont.h"
#include "player/geom/Matrix.h"
#include "player/text/device/EFont.h"

namespace vyr {

class DeviceFaceCache;

class CTEFont final : public coreplayer::EFont {
public:
    // What the pixel size of a format depends on besides its size.
    struct SizeRules {
        bool outlines = false;
        int32_t swfVersion = 0;
        // Of the field's raster context; 0 without one.
        int32_t antialiasFactor = 0;
        bool swf8Rules = false;
        coreplayer::MATRIX deviceMatrix;
    };
    // What choosing a face depends on.
    struct FaceRequest {
        int32_t swfVersion = 0;
        double pixelSize = 0;
        // The field's language code (2 Japanese, 3 Korean, 4 and 5 Chinese).
        int32_t language = 0;
    };

    using EFont::EFont;

    void setName(const char* name, int32_t swfVersion) override;
    void copyFrom(const EFont& other) override;
    void resetPlatformFont() override { m_uiFont.reset(); }

    // size as a format keeps it: minus the pixels, or tenths of a point.
    static double pixelSize(int32_t size, const SizeRules& rules);
    // The face for the names, made once until they change; null when even
    // the fallback family gives none.
    std::shared_ptr<const host::UIFont> platformFont(DeviceFaceCache& cache, const FaceRequest& request);
    const host::UIFont* currentFace() const { return m_uiFont.get(); }

    // A face of the device for the name, or the system's when the device has
    // no such face; null for a name that is not UTF-8.
    static std::shared_ptr<const host::UIFont> createUIFont(const std::string& name, int32_t style, int32_t size);
    // Through the player's cache of faces.
    static std::shared_ptr<const host::UIFont> findOrCreateUIFont(DeviceFaceCache& cache, const std::string& name,
                                                                  int32_t size, int32_t style);
    static int32_t styleOf(uint32_t styleFlags);

private:
    void setPlatformFont(std::shared_ptr<const host::UIFont> font, uint32_t flags);
    static const char* fallbackFamily(const FaceRequest& request, uint32_t styleFlags);

    std::shared_ptr<const host::UIFont> m_uiFont;
    uint32_t m_uiFontFlags = 0;
};

} // namespace vyr
