/*
 * Holds a text's anti-aliasing type, grid fit, thickness and sharpness as read from tag bytes, and
 * resolves those left unset against the movie and the renderer. refresh reads the bytes again only
 * when the stamp differs from the stored one.
 */
#include "player/text/glyph/TextRenderSettings.h"

#include <cstring>

namespace coreplayer {

namespace {

// A little-endian float at the offset, or 0 when the data ends inside it.
float floatAt(const uint8_t* data, size_t length, size_t offset)
{
    if (length < offset + 4)
        return 0;
    const uint32_t bits = uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16
        | uint32_t(data[offset + 3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::unique_ptr<TextRenderSettings> TextRenderSettings::fromTag(const uint8_t* data, size_t length, uint16_t stamp)
{
    // Absent data gives the normal type, not the unset one, so antiAliasType does not go by the
    // movie's version here.
    if (!data || length == 0)
        return std::unique_ptr<TextRenderSettings>(new TextRenderSettings(kNormal, kUnsetGrid, stamp));
    const uint8_t flags = data[0];
    // The type is the top two bits and the grid fit the next three: 0x48 gives type 1 and grid fit
    // 1.
    std::unique_ptr<TextRenderSettings> settings(new TextRenderSettings(flags >> 6, (flags >> 3) & 7, stamp));
    // The sharpness follows the thickness: data cut inside the thickness
    // leaves both at 0.
    if (length >= 5) {
        settings->m_thickness = floatAt(data, length, 1);
        // Needs nine bytes in all; with five to eight the thickness is kept and the sharpness is
        // 0.
        settings->m_sharpness = floatAt(data, length, 5);
    }
    return settings;
}

std::unique_ptr<TextRenderSettings> TextRenderSettings::unset(uint16_t stamp)
{
    return std::unique_ptr<TextRenderSettings>(new TextRenderSettings(kUnsetType, kUnsetGrid, stamp));
}

void TextRenderSettings::refresh(std::unique_ptr<TextRenderSettings>& slot, const uint8_t* data, size_t length,
                                 uint16_t stamp)
{
    if (!slot || slot->m_stamp != stamp)
        slot = fromTag(data, length, stamp);
}

int32_t TextRenderSettings::antiAliasType(int32_t movieOverride, int32_t movieSwfVersion) const
{
    // An override wins over the tag, and one that is not kAdvanced counts as normal.
    if (movieOverride != kNoOverride)
        return movieOverride == kAdvanced ? kAdvanced : kNormal;
    if (m_type == kUnsetType)
        return movieSwfVersion > 7 ? kAdvanced : kNormal;
    return m_type;
}

int32_t TextRenderSettings::gridFitType(int32_t rendererDefault) const
{
    if (m_gridFit != kUnsetGrid)
        return m_gridFit;
    return rendererDefault == kUnsetDefaultGrid ? kGridPixel : rendererDefault;
}

bool usesAdvancedAntiAliasing(int32_t effectiveType, bool forcesDistanceField, int32_t targetAntiAliasFactor)
{
    if (effectiveType != TextRenderSettings::kAdvanced && !forcesDistanceField)
        return false;
    // Even forced distance-field text is refused above the largest factor.
    return targetAntiAliasFactor <= TextRenderSettings::kMaxAdvancedAntiAliasFactor;
}

} // namespace coreplayer
