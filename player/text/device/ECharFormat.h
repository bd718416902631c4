#pragma once

// The character format of text-field text: font, link, inline image, style,
// colour, size and letter spacing, with the metrics of the font on the
// field's device cached until a setter changes what they depend on.

#include <cstdint>
#include <memory>
#include <string>

#include "player/text/device/EFont.h"

namespace coreplayer {

class EDevice;

class ECharFormat {
public:
    enum Style : uint32_t {
        kBold = 0x1,
        kItalic = 0x2,
        kUnderline = 0x8,
        kLegacyBreakFont = 0x40,
        kKerning = 0x100,
        kMetricsValid = 0x4000,
    };
    static constexpr size_t kMaxTargetLength = 31;
    static constexpr size_t kMaxUrlLength = 128;
    static constexpr uint32_t kOpaqueBlack = 0xff000000;

    ECharFormat();
    ECharFormat(const ECharFormat& other);
    ECharFormat& operator=(const ECharFormat& other);
    ~ECharFormat();

    void invalidateMetrics();
    void setUrl(const std::string& text, bool whole);
    void setTarget(const std::string& text);
    void setFont(const char* name, int32_t swfVersion);
    // Leaves the letter spacing; drops the link and the image.
    void set(const char* name, int32_t size, uint32_t styleFlags, uint32_t color, int32_t swfVersion);
    bool equals(const ECharFormat& other) const;
    bool equalsIgnoringLink(const ECharFormat& other) const;
    // Once, until a setter drops them.
    void bindMetrics(EDevice& device, int32_t swfVersion);

    EFont& font() const { return *m_font; }
    const std::string& target() const { return m_target; }
    const std::string& url() const { return m_url; }

    std::string imageHtml;
    uint32_t styleFlags = 0;
    uint32_t color = kOpaqueBlack;
    // Minus the height in twips; -1 unset.
    int32_t size = -1;
    int32_t letterSpacing = 0;
    int32_t ascent = -1;
    int32_t descent = -1;
    int32_t halfExtent = -1;

private:
    std::unique_ptr<EFont> m_font;
    std::string m_target;
    std::string m_url;
};

} // namespace coreplayer
