#pragma once

// The screen of one camera roll browse: a view over the key window's
// bounds and the system's image picker on the photo library, for still
// pictures only. On a phone the picker is presented modally; on a tablet it
// shows in a popover pointing from the origin rectangle in the stage view,
// sized as asked when the script placed it. The picker is presented a turn
// of the main run loop after the view went up. A pick or a cancel (the
// picker's, or the popover's dismissal) takes everything down again before
// the listener hears of it.

#include <memory>

#include "host/uikit/ImagePicker.h"
#include "host/uikit/Popover.h"
#include "host/uikit/UIView.h"

namespace host {
class PlatformImage;
}

namespace vyr {

class BrowseImageViewController final : private host::ImagePicker::Delegate, private host::Popover::Delegate {
public:
    static constexpr double kMinPopoverWidth = 320;
    static constexpr double kMaxPopoverWidth = 600;

    class Listener {
    public:
        // The picture as the library holds it; null when it gave none.
        virtual void browserPicked(std::shared_ptr<const host::PlatformImage> image) = 0;
        virtual void browserCancelled() = 0;

    protected:
        ~Listener() = default;
    };

    // Where a tablet's popover goes, when the script said.
    struct Placement {
        bool customised = false;
        double width = 0;
        double height = 0;
        host::ViewRect origin;
    };

    // The width is clamped to the popover's range.
    BrowseImageViewController(Listener& listener, const Placement& placement);
    // Whatever still shows goes with it.
    ~BrowseImageViewController();
    BrowseImageViewController(const BrowseImageViewController&) = delete;
    BrowseImageViewController& operator=(const BrowseImageViewController&) = delete;

    // Adds the view to the key window; false without one.
    bool show();

    host::UIView& view() { return m_view; }
    host::ImagePicker* picker() const { return m_picker.get(); }
    // Only on a tablet.
    host::Popover* popover() const { return m_popover.get(); }
    const Placement& placement() const { return m_placement; }

private:
    void imagePickerDidFinishPicking(host::ImagePicker& picker, const host::ImagePicker::Picked& picked) override;
    void imagePickerDidCancel(host::ImagePicker& picker) override;
    void popoverDidDismiss(host::Popover& popover) override;

    static void presentDelayed(void* context);
    void present();
    // Takes the picker, the popover and the view down.
    void dismiss();

    Listener& m_listener;
    Placement m_placement;
    host::UIView m_view;
    std::unique_ptr<host::ImagePicker> m_picker;
    std::unique_ptr<host::Popover> m_popover;
    bool m_statusBarWasHidden = false;
    // What the run loop's posted turn finds; cleared when this goes.
    std::shared_ptr<BrowseImageViewController*> m_self;
};

} // namespace vyr
