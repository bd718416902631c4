#pragma once

// The device's camera screen for a script CameraUI: the system's image
// picker on the camera, presented a turn of the main run loop after the
// launch over the key window's root view controller (the key window's own
// view while it has none). What the user does comes back on the main run
// loop and reaches the owner inside the player's entry guard; the launch is
// over for the owner one more turn later. A dismissed picker has the view
// it showed over laid out again (from system 8 on). One picker shows at a
// time in the whole process.

#include <memory>
#include <string>

#include "host/uikit/ImagePicker.h"
#include "player/media/picked/PlatformCameraUI.h"

namespace coreplayer {
class CorePlayer;
}

namespace vyr {

class PlatformCameraUIIOS final : public coreplayer::PlatformCameraUI, private host::ImagePicker::Delegate {
public:
    PlatformCameraUIIOS(coreplayer::CorePlayer& player, coreplayer::CameraUIOwner* owner);
    ~PlatformCameraUIIOS() override;

    bool launch(const std::string& mediaType) override;
    bool isSupported() override;

    // Whether a picker of any camera screen shows or is about to.
    static bool pickerActive();

private:
    void imagePickerDidFinishPicking(host::ImagePicker& picker, const host::ImagePicker::Picked& picked) override;
    void imagePickerDidCancel(host::ImagePicker& picker) override;

    static void loadImagePicker(void* context);
    static void didCompleteDelayed(void* context);
    // Clears the process's flag and lets the picker go.
    void dismiss();
    static void relayoutAfterDismissal();
    // The owner is told inside the player's entry guard.
    template <typename Tell>
    void tellOwner(Tell tell);
    void didComplete();

    coreplayer::CorePlayer& m_player;
    coreplayer::CameraUIOwner* m_owner;
    std::unique_ptr<host::ImagePicker> m_picker;
    // What the run loop's posted turns find; cleared when this goes.
    std::shared_ptr<PlatformCameraUIIOS*> m_self;
};

} // namespace vyr
