#pragma once

// How one text object asks for its embedded-font glyphs to be drawn: the
// anti-alias type, the grid fit, thickness and sharpness, as its definition's
// render-settings tag gave them or as script set them.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace coreplayer {

class TextRenderSettings {
public:
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kAdvanced = 1;
    static constexpr int32_t kUnsetType = 3;

    static constexpr int32_t kGridNone = 0;
    static constexpr int32_t kGridPixel = 1;
    static constexpr int32_t kGridSubpixel = 2;
    static constexpr int32_t kUnsetGrid = 7;

    // The movie's override and the renderer's default when nobody set them.
    static constexpr int32_t kNoOverride = 999;
    static constexpr int32_t kUnsetDefaultGrid = 999;

    // A raster anti-alias factor this high draws text as outlines.
    static constexpr int32_t kMaxAdvancedAntiAliasFactor = 4;

    virtual ~TextRenderSettings() = default;

    // The definition's tag data after its character id; none or empty data
    // gives normal type with an unset grid fit.
    static std::unique_ptr<TextRenderSettings> fromTag(const uint8_t* data, size_t length, uint16_t stamp);
    // What an edit-text object has before its definition's data is read.
    static std::unique_ptr<TextRenderSettings> unset(uint16_t stamp);

    // Rebuilds the slot from the definition's data when it was made from
    // another stamp (or never made).
    static void refresh(std::unique_ptr<TextRenderSettings>& slot, const uint8_t* data, size_t length, uint16_t stamp);

    int32_t antiAliasType(int32_t movieOverride, int32_t movieSwfVersion) const;
    int32_t gridFitType(int32_t rendererDefault) const;

    int32_t storedType() const { return m_type; }
    int32_t storedGridFit() const { return m_gridFit; }
    float thickness() const { return m_thickness; }
    float sharpness() const { return m_sharpness; }
    uint16_t stamp() const { return m_stamp; }

    void setType(int32_t type) { m_type = type; }
    void setGridFit(int32_t gridFit) { m_gridFit = gridFit; }
    void setThickness(float thickness) { m_thickness = thickness; }
    void setSharpness(float sharpness) { m_sharpness = sharpness; }

private:
    TextRenderSettings(int32_t type, int32_t gridFit, uint16_t stamp) : m_type(type), m_gridFit(gridFit), m_stamp(stamp) {}

    int32_t m_type;
    int32_t m_gridFit;
    float m_thickness = 0;
    float m_sharpness = 0;
    uint16_t m_stamp;
};

// The object's answer, before the drawing code's own conditions: an advanced
// type or a forced distance-field path, under a raster anti-alias factor
// below 5 when the object draws into a target list (factor 0: no list).
bool usesAdvancedAntiAliasing(int32_t effectiveType, bool forcesDistanceField, int32_t targetAntiAliasFactor);

} // namespace coreplayer
