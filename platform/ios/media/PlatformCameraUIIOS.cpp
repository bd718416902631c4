/*
 * Shows the system camera for one launch and reports the outcome to the owner. launch creates the
 * picker and posts loadImagePicker, which presents it on a later turn of the main run loop. Each
 * outcome first dismisses the picker, then tells the owner the result, then posts the final
 * cameraUIFinished. Posted turns reach the object through m_self, whose pointer the destructor
 * clears, so a turn that runs late finds null instead of a destroyed object.
 */
#include "platform/ios/media/PlatformCameraUIIOS.h"

#include <utility>

#include "host/runloop/RunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/UIView.h"
#include "platform/ios/media/PickerPresentation.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/media/picked/MediaBuffer.h"

namespace vyr {

namespace {

using coreplayer::CameraUIOwner;

// Set from a launch until its picker's outcome.
bool pickerIsActive = false;

// Drops trailing slashes before cutting, so "/tmp/clip.mov/" gives "clip.mov". A lone "/" gives an
// empty string, which the movie branch reports as an I/O error.
std::string lastPathComponent(const std::string& url)
{
    std::string path = url;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

PlatformCameraUIIOS::PlatformCameraUIIOS(coreplayer::CorePlayer& player, CameraUIOwner* owner)
    : m_player(player), m_owner(owner), m_self(std::make_shared<PlatformCameraUIIOS*>(this))
{
}

PlatformCameraUIIOS::~PlatformCameraUIIOS()
{
    *m_self = nullptr;
    // The flag belongs to the whole process, so it is cleared only when this object holds a
    // picker; otherwise another camera screen's picker would lose its claim.
    if (m_picker)
        dismiss();
}

bool PlatformCameraUIIOS::pickerActive()
{
    return pickerIsActive;
}

// Goes by the machine model alone; whether a camera can be used at the moment is asked by launch.
bool PlatformCameraUIIOS::isSupported()
{
    return host::DeviceProfile::current().machine != "iPad1,1";
}

bool PlatformCameraUIIOS::launch(const std::string& mediaType)
{
    // A device without a camera, or a screen with no window to show on.
    if (!host::ImagePicker::isSourceTypeAvailable(host::ImagePicker::Source::kCamera) || !pickerPresentationView()) {
        m_owner->cameraUIError(CameraUIOwner::kUnavailable);
        return false;
    }
    // This object's own picker counts too, so m_picker is never replaced while it is pending or
    // showing.
    if (pickerIsActive) {
        m_owner->cameraUIError(CameraUIOwner::kBusy);
        return false;
    }
    // Another kind shows nothing, and must not hold the process's flag
    // that every later launch would find set.
    using Media = host::ImagePicker::Media;
    if (mediaType != "image" && mediaType != "video")
        return false;
    // Claimed here and not when the picker appears, so a second launch before the posted turn is
    // already refused as busy.
    pickerIsActive = true;
    m_picker = std::make_unique<host::ImagePicker>(host::ImagePicker::Source::kCamera,
                                                   std::vector<Media>{mediaType == "image" ? Media::kImage
                                                                                           : Media::kMovie},
                                                   static_cast<host::ImagePicker::Delegate*>(this));
    // The run loop carries only a plain pointer, so the shared holder travels as a heap copy that
    // loadImagePicker takes over and frees.
    host::RunLoop::main().post(&PlatformCameraUIIOS::loadImagePicker, new std::shared_ptr<PlatformCameraUIIOS*>(m_self));
    return true;
}

void PlatformCameraUIIOS::loadImagePicker(void* context)
{
    std::unique_ptr<std::shared_ptr<PlatformCameraUIIOS*>> self(
        static_cast<std::shared_ptr<PlatformCameraUIIOS*>*>(context));
    PlatformCameraUIIOS* ui = **self;
    // The object may have been destroyed since the launch, or its picker let go; either way there
    // is nothing to present.
    if (!ui || !ui->m_picker)
        return;
    if (host::UIView* over = pickerPresentationView()) {
        ui->m_picker->present(over);
        return;
    }
    // The window went between the launch and its turn.
    ui->dismiss();
    ui->tellOwner([ui] { ui->m_owner->cameraUIError(CameraUIOwner::kUnavailable); });
    ui->didComplete();
}

// The outcome handlers call this before telling the owner, so an owner that launches again from
// its callback does not find the flag still set.
void PlatformCameraUIIOS::dismiss()
{
    pickerIsActive = false;
    if (m_picker)
        m_picker->dismiss();
    m_picker.reset();
}

// From system 8 on the stage view under a dismissed picker lays itself out
// again, the picker having changed what the window shows.
void PlatformCameraUIIOS::relayoutAfterDismissal()
{
    if (host::DeviceProfile::current().systemVersionNumber() < 8)
        return;
    if (host::UIView* stage = pickerPresentationView())
        stage->layoutSubviews();
}

// The movie outcome passes a lambda that refers to local strings, so the guard has to run it
// before returning.
template <typename Tell>
void PlatformCameraUIIOS::tellOwner(Tell tell)
{
    coreplayer::PlayerEntryGuard::run(m_player, tell);
}

// A picked item that is neither an image nor a movie gives no result call; the owner hears only
// that the launch finished.
void PlatformCameraUIIOS::imagePickerDidFinishPicking(host::ImagePicker&, const host::ImagePicker::Picked& picked)
{
    dismiss();
    relayoutAfterDismissal();
    if (picked.mediaType == host::ImagePicker::kImageType) {
        std::shared_ptr<const host::PlatformImage> image = picked.originalImage;
        tellOwner([this, image] {
            // A photo reported without its image counts as an I/O error, so the owner never gets
            // an empty buffer.
            if (!image) {
                m_owner->cameraUIError(CameraUIOwner::kIOError);
                return;
            }
            m_owner->cameraUIPhoto(std::make_unique<coreplayer::MediaBuffer>(image));
        });
    } else if (picked.mediaType == host::ImagePicker::kMovieType) {
        const std::string uri = picked.mediaUrl;
        const std::string relativePath = lastPathComponent(uri);
        tellOwner([this, &uri, &relativePath] {
            if (uri.empty() || relativePath.empty())
                m_owner->cameraUIError(CameraUIOwner::kIOError);
            else
                m_owner->cameraUIVideo(uri, relativePath);
        });
    }
    didComplete();
}

void PlatformCameraUIIOS::imagePickerDidCancel(host::ImagePicker&)
{
    dismiss();
    relayoutAfterDismissal();
    tellOwner([this] { m_owner->cameraUICancelled(); });
    didComplete();
}

// Posted rather than called, so cameraUIFinished comes after the result callback has returned.
void PlatformCameraUIIOS::didComplete()
{
    host::RunLoop::main().post(&PlatformCameraUIIOS::didCompleteDelayed,
                               new std::shared_ptr<PlatformCameraUIIOS*>(m_self));
}

void PlatformCameraUIIOS::didCompleteDelayed(void* context)
{
    std::unique_ptr<std::shared_ptr<PlatformCameraUIIOS*>> self(
        static_cast<std::shared_ptr<PlatformCameraUIIOS*>*>(context));
    // Null when the object went before this turn; the owner is then told nothing. The heap holder
    // is freed in both cases.
    if (PlatformCameraUIIOS* ui = **self)
        ui->tellOwner([ui] { ui->m_owner->cameraUIFinished(); });
}

} // namespace vyr
