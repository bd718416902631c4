#pragma once

// The view that shows a launch image over the key window, and turns it
// when the interface turns before the stage shows.

#include <optional>

#include "host/uikit/UIView.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

class CTLaunchImageView final : public host::UIView {
public:
    CTLaunchImageView(const Rect& frame, std::optional<LaunchImage> image)
        : host::UIView(frame, "UIImageView"), m_image(std::move(image))
    {
    }

    // None when the bundle has no image for the device.
    const std::optional<LaunchImage>& image() const { return m_image; }
    void setImage(std::optional<LaunchImage> image) { m_image = std::move(image); }
    // The image turned further by a rotation code (0 keeps it, 1 a half
    // turn, 2 and 3 a quarter turn one way and the other).
    void rotate(int32_t code);

private:
    std::optional<LaunchImage> m_image;
};

} // namespace vyr
