/*
 * Keeps one stage's display state, orientation, aspect ratio and auto-orient flag, and passes
 * changes on to the view that shows it. Setters look a script name up in a fixed table and store
 * its index; getters turn an index back into a name. The display state is the exception: while
 * there is a view, the view's own state is the answer and the stored one is only a fallback. Once
 * the delegate answers as a window, changes to orientation, aspect ratio and auto-orientation are
 * ignored.
 */
#include "api/display/StagePlatformDelegate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/screen/Screen.h"
#include "host/stage/StageDevice.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kErrFullScreenRefused = 2152;

// The position of a name is its state number, so the order has to agree with kNormal, kFullScreen
// and kFullScreenInteractive.
constexpr const char* kDisplayStates[] = {"normal", "fullScreen", "fullScreenInteractive"};
// In the order of host::StageDevice::Orientation, with each one's number
// in a window's count.
constexpr const char* kOrientations[] = {"default", "rotatedRight", "rotatedLeft", "upsideDown", "unknown"};
// Read with the same index as the names above: "rotatedLeft" is at 2 and gives 4, "upsideDown" is
// at 3 and gives 2.
constexpr int32_t kWindowOrientations[] = {1, 3, 4, 2, 0};
constexpr const char* kAspectRatios[] = {"portrait", "landscape", "any"};

// Gives the position of the name in the table, or -1 for null or no match. Case counts: "Portrait"
// does not find "portrait".
template <size_t N>
int32_t indexOf(const char* const (&names)[N], razuvez::String* name)
{
    if (!name)
        return -1;
    razuvez::StringUtf8View text(name);
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], text.c_str()) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The stage orientation that shows the stage upright on a device held that
// way: the device's left turn is the stage's right one.
int32_t uprightStageOrientation(host::StageDevice::Orientation held)
{
    using Orientation = host::StageDevice::Orientation;
    switch (held) {
    case Orientation::kRotatedLeft: return Orientation::kRotatedRight;
    case Orientation::kRotatedRight: return Orientation::kRotatedLeft;
    case Orientation::kUpsideDown: return Orientation::kUpsideDown;
    // A device that reports an unknown hold is treated like one held the default way.
    default: return Orientation::kDefault;
    }
}

} // namespace

// The device's hold is read once, here, for the stage's orientation; deviceOrientationName asks
// the device again on each call.
StagePlatformDelegate::StagePlatformDelegate()
    : m_orientation(uprightStageOrientation(host::StageDevice::current().deviceOrientation()))
{
}

void StagePlatformDelegate::answerAsWindow()
{
    m_window = true;
    // Replaces what the constructor took from the device, since a window does not turn with it.
    m_orientation = host::StageDevice::kDefault;
}

const char* StagePlatformDelegate::displayStateName(View* view) const
{
    if (!view)
        return kDisplayStates[m_displayState];
    // The interactive state is asked first: setDisplayState hands the view both flags for it, so
    // the plain full screen test could hide it.
    if (view->isFullScreenInteractive())
        return kDisplayStates[kFullScreenInteractive];
    return kDisplayStates[view->isFullScreen() ? kFullScreen : kNormal];
}

void StagePlatformDelegate::setDisplayState(razuvez::String* name, razuvez::Toplevel* toplevel, View* view)
{
    // A null name gives -1 too and ends in the same ArgumentError as an unknown one.
    const int32_t state = indexOf(kDisplayStates, name);
    if (state < 0)
        toplevel->throwArgumentErrorCString(kErrNotAcceptedValue, "displayState");
    // A switch asked from inside the view's switch (by a listener it
    // called) may not turn it back half way.
    const bool switchedBack = view && view->changingFullScreen() && (state != kNormal) != view->isFullScreen();
    // Going back to "normal" skips fullScreenRefused, so no setting can hold the stage in full
    // screen. During a switch in which the view already reports full screen, "normal" is refused,
    // while "fullScreenInteractive" goes on to the other tests.
    if (switchedBack || (state != kNormal && fullScreenRefused(state, PlayerToplevel::from(toplevel)))) {
        PlayerVmCore* core = PlayerToplevel::from(toplevel)->playerCore();
        core->throwFormattedError(toplevel->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrFullScreenRefused, {});
    }
    // Reached only when nothing threw, so a refused request leaves the old state in place. Without
    // a view this value is all that displayStateName has to answer from.
    m_displayState = state;
    if (view)
        view->setFullScreen(state != kNormal, state == kFullScreenInteractive);
}

// The device refuses it, the administrator's settings do for the calling
// content (FullScreenInteractiveDisable for the interactive state,
// FullScreenDisable for the other), or the caller is neither privileged nor
// acting for the user: content must not take the whole screen on its own.
bool StagePlatformDelegate::fullScreenRefused(int32_t state, PlayerToplevel* toplevel)
{
    if (!host::StageDevice::current().fullScreenAllowed())
        return true;
    const CorePlayer* player = toplevel->playerCore()->player();
    const PlatformGlobals* globals = player->globals();
    const SecurityContext* caller = toplevel->currentSecurityContext();
    const bool disabled = state == kFullScreenInteractive ? globals->isFullScreenInteractiveDisabled(caller)
                                                          : globals->isFullScreenDisabled(caller);
    return disabled || !player->isContextTrusted(caller);
}

uint32_t StagePlatformDelegate::fullScreenWidth() const { return fullScreenSide(true); }

uint32_t StagePlatformDelegate::fullScreenHeight() const { return fullScreenSide(false); }

// The aspect ratio decides which side counts as the width. On a screen of 1080 by 1920, landscape
// gives a width of 1920 and a height of 1080, portrait the reverse, and "any" takes the sides as
// the screen reports them.
uint32_t StagePlatformDelegate::fullScreenSide(bool across) const
{
    const host::ScreenRect bounds = host::Screen::current().bounds();
    const uint32_t width = static_cast<uint32_t>(bounds.xmax - bounds.xmin);
    const uint32_t height = static_cast<uint32_t>(bounds.ymax - bounds.ymin);
    switch (m_aspectRatio) {
    case kPortrait: return across ? std::min(width, height) : std::max(width, height);
    case kLandscape: return across ? std::max(width, height) : std::min(width, height);
    default: return across ? width : height;
    }
}

bool StagePlatformDelegate::allowsFullScreen(PlayerToplevel* toplevel) const
{
    // Looks at the plain full screen setting only, not at the interactive one or at the caller's
    // standing, so true here does not promise that setDisplayState will succeed.
    return !m_window && host::StageDevice::current().fullScreenAllowed() &&
           !toplevel->playerCore()->player()->globals()->isFullScreenDisabled(toplevel->currentSecurityContext());
}

const char* StagePlatformDelegate::orientationName() const { return kOrientations[m_orientation]; }

const char* StagePlatformDelegate::deviceOrientationName() const
{
    return m_window ? kOrientations[host::StageDevice::kDefault]
                    : kOrientations[host::StageDevice::current().deviceOrientation()];
}

void StagePlatformDelegate::setAutoOrients(bool on)
{
    if (!m_window)
        m_autoOrients = on;
}

void StagePlatformDelegate::setOrientation(razuvez::String* name, DisplayList* list)
{
    const int32_t orientation = indexOf(kOrientations, name);
    // Unlike the display state, a name outside the table is passed over without an error.
    if (orientation < 0 || m_window)
        return;
    using Orientation = host::StageDevice::Orientation;
    // Has to be worked out before the next line overwrites the old orientation it compares with.
    const bool swaps = host::StageDevice::swapsSides(Orientation(m_orientation), Orientation(orientation));
    m_orientation = orientation;
    // A platform that turns its window turns the stage with it, as a
    // rotation of the system would.
    View* playerView = list && list->window() ? list->window()->view() : nullptr;
    // Such a view takes over the whole turn; the return keeps the content from being turned a
    // second time below.
    if (playerView && playerView->turnsStage()) {
        playerView->setOrientation(kWindowOrientations[orientation]);
        return;
    }
    PlatformView* view = list ? list->view() : nullptr;
    if (!view)
        return;
    // The resize is applied only when width and height change places and the list reports that it
    // turned the content. The platform view is told afterwards.
    if (swaps && list->turnViewContent())
        list->applyViewResize(DisplayList::kResizeAndInvalidate);
    view->setStageOrientation(kWindowOrientations[orientation]);
}

void StagePlatformDelegate::setAspectRatio(razuvez::String* name)
{
    const int32_t ratio = indexOf(kAspectRatios, name);
    // Only stored: no view is told, and fullScreenSide uses it the next time a size is asked for.
    if (ratio >= 0 && !m_window)
        m_aspectRatio = ratio;
}

bool StagePlatformDelegate::supportsOrientationChange()
{
    return host::StageDevice::current().supportsOrientationChange();
}

} // namespace coreplayer::api
