#include "platform/ios/app/CTDefaultImageViewController.h"

#include "host/foundation/NotificationCenter.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/Window.h"
#include "platform/ios/app/ApplicationServices.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

CTDefaultImageViewController::CTDefaultImageViewController(host::Application& application,
                                                           CTAppDescriptor& descriptor, LaunchStateHost& delegate)
    : m_application(application), m_descriptor(descriptor), m_delegate(delegate)
{
}

CTDefaultImageViewController::~CTDefaultImageViewController()
{
    stopListeningForRotation();
}

host::UIView* CTDefaultImageViewController::view()
{
    if (!m_loaded) {
        m_loaded = true;
        loadView();
        viewDidLoad();
    }
    return m_imageView.get();
}

host::ViewRect CTDefaultImageViewController::keyWindowBounds() const
{
    const host::Window* window = m_delegate.window();
    return window ? window->bounds() : host::ViewRect{};
}

void CTDefaultImageViewController::loadView()
{
    m_loaded = true;
    m_launchCompleted = false;
    m_listeningForRotation = false;
    m_imageView = std::make_unique<CTLaunchImageView>(keyWindowBounds(), m_descriptor.currentLaunchImage());
    if (m_descriptor.hasDefaultOrientation())
        m_delegate.storeLaunchOrientation(m_descriptor.wantsLandscape() ? 3 : 1);
}

void CTDefaultImageViewController::viewDidLoad()
{
    startListeningForRotation();
}

void CTDefaultImageViewController::startListeningForRotation()
{
    if (m_listeningForRotation)
        return;
    m_listeningForRotation = true;
    m_observer = host::NotificationCenter::current().addObserver(
        CTStandaloneViewController::kDeviceOrientationNotification, &CTDefaultImageViewController::onDeviceRotated,
        this);
}

void CTDefaultImageViewController::stopListeningForRotation()
{
    if (!m_listeningForRotation)
        return;
    m_listeningForRotation = false;
    host::NotificationCenter::current().removeObserver(m_observer);
    m_observer = 0;
}

void CTDefaultImageViewController::onDeviceRotated(void* self, const void*)
{
    static_cast<CTDefaultImageViewController*>(self)->deviceDidRotate();
}

// Face up and face down say nothing of how the interface is to stand.
void CTDefaultImageViewController::deviceDidRotate()
{
    const int32_t device = host::DeviceProfile::current().deviceOrientation;
    if (device < 1 || device > 4)
        return;
    m_application.setStatusBarOrientation(device);
    setImageViewForDeviceOrientation(device);
    m_delegate.storeLaunchOrientation(device);
    stopListeningForRotation();
}

void CTDefaultImageViewController::setImageViewForDeviceOrientation(int32_t orientation)
{
    if (!m_imageView)
        return;
    m_imageView->setImage(m_descriptor.defaultImageForDeviceOrientation(orientation));
    m_imageView->setFrame(keyWindowBounds());
}

void CTDefaultImageViewController::stageLoaded()
{
    m_launchCompleted = true;
    m_imageView.reset();
}

std::unique_ptr<CTLaunchImageView> CTDefaultImageViewController::detachImageView()
{
    if (m_imageView)
        m_imageView->removeFromSuperview();
    return std::move(m_imageView);
}

bool CTDefaultImageViewController::shouldAutorotate() const
{
    return host::DeviceProfile::current().systemVersionNumber() >= 8;
}

// The system's own answer: every orientation on a pad, all but upside down
// on a phone.
uint32_t CTDefaultImageViewController::supportedInterfaceOrientations() const
{
    const host::DeviceProfile& device = host::DeviceProfile::current();
    if (device.systemVersionNumber() < 8)
        return 0;
    return device.idiom == host::DeviceProfile::kPad ? CTStandaloneViewController::kMaskAll
                                                     : CTStandaloneViewController::kMaskAll & ~4u;
}

} // namespace vyr
