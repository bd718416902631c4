#pragma once

// The launch-image controller: from launch until the stage has loaded it
// shows the launch image the descriptor picks for the device and its
// orientation, follows the device's first turn to a portrait or landscape
// orientation, and records the launch orientation with the delegate.

#include <cstdint>
#include <memory>

#include "host/uikit/UIViewController.h"
#include "platform/ios/app/CTLaunchImageView.h"

namespace host {
class Application;
}

namespace vyr {

class CTAppDescriptor;
class LaunchStateHost;

class CTDefaultImageViewController final : public host::UIViewController {
public:
    // All outlive the controller.
    CTDefaultImageViewController(host::Application& application, CTAppDescriptor& descriptor,
                                 LaunchStateHost& delegate);
    ~CTDefaultImageViewController() override;
    CTDefaultImageViewController(const CTDefaultImageViewController&) = delete;
    CTDefaultImageViewController& operator=(const CTDefaultImageViewController&) = delete;

    // The launch image's view, made by loadView on first use; null once the
    // stage loaded or the view was detached.
    host::UIView* view() override;
    CTLaunchImageView* defaultImageView() const { return m_imageView.get(); }
    void loadView();
    void viewDidLoad();

    void startListeningForRotation();
    void stopListeningForRotation();
    bool listeningForRotation() const { return m_listeningForRotation; }
    void deviceDidRotate();
    void setImageViewForDeviceOrientation(int32_t orientation);

    // The stage shows: the image goes.
    void stageLoaded();
    bool hasLaunchCompleted() const { return m_launchCompleted; }
    // The image's view leaves its superview and goes to the caller.
    std::unique_ptr<CTLaunchImageView> detachImageView();

    bool shouldAutorotate() const;
    // Below system 8 none; from 8 on the system's own.
    uint32_t supportedInterfaceOrientations() const;

    int64_t orientation() const { return m_orientation; }
    void setOrientation(int64_t orientation) { m_orientation = orientation; }

private:
    host::ViewRect keyWindowBounds() const;
    static void onDeviceRotated(void* self, const void* object);

    host::Application& m_application;
    CTAppDescriptor& m_descriptor;
    LaunchStateHost& m_delegate;
    std::unique_ptr<CTLaunchImageView> m_imageView;
    bool m_loaded = false;
    bool m_launchCompleted = false;
    int64_t m_orientation = 0;
    bool m_listeningForRotation = false;
    int32_t m_observer = 0;
};

} // namespace vyr
