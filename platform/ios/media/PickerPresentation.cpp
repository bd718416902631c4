/*
 * Finds the view to present a picker over, asking the shared application for its key window and
 * tolerating a missing application, window or root controller.
 */
#include "platform/ios/media/PickerPresentation.h"

#include "host/uikit/Application.h"
#include "host/uikit/UIViewController.h"
#include "host/uikit/Window.h"

namespace vyr {

host::UIView* pickerPresentationView()
{
    host::Application* application = host::Application::shared();
    host::Window* window = application ? application->keyWindow() : nullptr;
    if (!window)
        return nullptr;
    if (host::UIViewController* root = window->rootViewController())
        return root->view();
    return window;
}

} // namespace vyr
