/*
 * Shows the system photo picker over the key window and reports one pick or cancel to a listener.
 * The constructor builds the picker, plus a popover on a tablet; show() puts the view up and posts
 * present() to the main run loop. The picker's and the popover's callbacks and the destructor meet
 * in dismiss(), which gives up the picker, so a turn that runs after it presents nothing.
 */
#include "platform/ios/media/BrowseImageViewController.h"

#include <algorithm>
#include <utility>

#include "host/runloop/RunLoop.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/Window.h"
#include "platform/ios/media/PickerPresentation.h"

namespace vyr {

namespace {

host::Window* keyWindow()
{
    host::Application* application = host::Application::shared();
    return application ? application->keyWindow() : nullptr;
}

bool onTablet()
{
    return host::DeviceProfile::current().idiom == host::DeviceProfile::kPad;
}

} // namespace

BrowseImageViewController::BrowseImageViewController(Listener& listener, const Placement& placement)
    : m_listener(listener), m_placement(placement), m_view(host::ViewRect{}, "BrowseImageView"),
      m_self(std::make_shared<BrowseImageViewController*>(this))
{
    // A width of 0 becomes 320 and one of 700 becomes 600; the height is kept as given.
    m_placement.width = std::clamp(m_placement.width, kMinPopoverWidth, kMaxPopoverWidth);
    m_picker = std::make_unique<host::ImagePicker>(host::ImagePicker::Source::kPhotoLibrary,
                                                   std::vector<host::ImagePicker::Media>{host::ImagePicker::Media::kImage},
                                                   static_cast<host::ImagePicker::Delegate*>(this));
    if (onTablet()) {
        m_popover = std::make_unique<host::Popover>(*m_picker, static_cast<host::Popover::Delegate*>(this));
        m_popover->setPassthroughViews({&m_view});
    }
}

BrowseImageViewController::~BrowseImageViewController()
{
    *m_self = nullptr;
    dismiss();
}

bool BrowseImageViewController::show()
{
    host::Window* window = keyWindow();
    if (!window)
        return false;
    m_view.setFrame(window->bounds());
    window->addSubview(&m_view);
    // The posted context is a heap copy of the shared pointer, not the controller itself, so the
    // turn can still run after the controller is destroyed. presentDelayed() takes ownership of
    // that copy and frees it.
    host::RunLoop::main().post(&BrowseImageViewController::presentDelayed,
                               new std::shared_ptr<BrowseImageViewController*>(m_self));
    return true;
}

void BrowseImageViewController::presentDelayed(void* context)
{
    std::unique_ptr<std::shared_ptr<BrowseImageViewController*>> self(
        static_cast<std::shared_ptr<BrowseImageViewController*>*>(context));
    // The inner pointer is null once the destructor has run, and the turn then does nothing.
    if (BrowseImageViewController* controller = **self)
        controller->present();
}

void BrowseImageViewController::present()
{
    // dismiss() may have run between show() and this turn, and it leaves no picker to present.
    if (!m_picker)
        return;
    host::Application* application = host::Application::shared();
    // Noted before anything is presented, so that dismiss() can hide the bar again if it was
    // hidden beforehand.
    m_statusBarWasHidden = application && application->statusBarHidden();
    if (m_popover) {
        host::UIView* stage = pickerPresentationView();
        const host::ViewRect& origin = m_placement.origin;
        m_popover->presentFromRect(origin, stage ? stage : &m_view);
    } else {
        m_picker->present(&m_view);
    }
    // From system 8 on the picker shows on its own: the view under it,
    // the window's topmost, steps aside.
    host::Window* window = keyWindow();
    if (window && !window->subviews().empty() && host::DeviceProfile::current().systemVersionNumber() >= 8)
        window->subviews().back()->setHidden(true);
    if (m_popover && m_placement.customised)
        m_popover->setContentSize(m_placement.width, m_placement.height);
}

// Runs twice in the usual course, first from a delegate callback and then from the destructor, so
// the picker and popover are tested for null. Both are told to dismiss before either is destroyed,
// and the popover, which was built on the picker, is destroyed first.
void BrowseImageViewController::dismiss()
{
    if (m_popover)
        m_popover->dismiss();
    if (m_picker)
        m_picker->dismiss();
    m_popover.reset();
    m_picker.reset();
    m_view.removeFromSuperview();
    host::Application* application = host::Application::shared();
    if (application && m_statusBarWasHidden)
        application->setStatusBarHidden(true);
}

void BrowseImageViewController::imagePickerDidFinishPicking(host::ImagePicker&,
                                                           const host::ImagePicker::Picked& picked)
{
    // The image is held by its own reference because dismiss() destroys the picker that delivered
    // it.
    std::shared_ptr<const host::PlatformImage> image = picked.originalImage;
    dismiss();
    m_listener.browserPicked(std::move(image));
}

void BrowseImageViewController::imagePickerDidCancel(host::ImagePicker&)
{
    dismiss();
    m_listener.browserCancelled();
}

void BrowseImageViewController::popoverDidDismiss(host::Popover&)
{
    dismiss();
    m_listener.browserCancelled();
}

} // namespace vyr
