#pragma once

// The launch storyboard's entry-point controller: its view covers the key
// window from launch until the stage shows.

#include <string>

#include "host/uikit/UIView.h"
#include "host/uikit/UIViewController.h"
#include "platform/ios/app/CTLaunchStoryboard.h"

namespace vyr {

class CTLaunchScreenController final : public host::UIViewController {
public:
    CTLaunchScreenController(const CTLaunchStoryboard& storyboard, const host::ViewRect& bounds)
        : m_identifier(storyboard.entryPoint), m_view(bounds, "UIView")
    {
    }

    host::UIView* view() override { return &m_view; }
    // The storyboard's name for the controller.
    const std::string& identifier() const { return m_identifier; }

private:
    std::string m_identifier;
    host::UIView m_view;
};

} // namespace vyr
