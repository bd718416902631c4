#pragma once

// The device's side of one stage: its display state, how it is turned and
// the aspect ratio it keeps, answered through the device stand-in
// (host::StageDevice) and the view of the stage's display list. Turning
// the stage between upright and sideways swaps the view's width and height.
// The display state is the state of the view showing the stage, which is
// told each state set. A stage of a player whose factory makes window
// stages (a worker's) answers as a desktop window's instead: nothing turns
// it, it does not allow full screen, and its source rectangle is set
// whatever the content's version.

#include <cstdint>

namespace razuvez {
class String;
class Toplevel;
}

namespace coreplayer {
class DisplayList;
class PlayerToplevel;
class View;
}

namespace coreplayer::api {

class StagePlatformDelegate {
public:
    enum DisplayState : int32_t { kNormal = 0, kFullScreen = 1, kFullScreenInteractive = 2 };
    // In the order of the names setAspectRatio takes.
    enum AspectRatio : int32_t { kPortrait = 0, kLandscape = 1, kAnyAspectRatio = 2 };

    // The stage starts turned the way that shows it upright on the device
    // as the device is held: a device held on its side starts its stage
    // sideways, at the size its view has.
    StagePlatformDelegate();

    // Upright whatever the device, from then on.
    void answerAsWindow();
    bool answersAsWindow() const { return m_window; }

    // The state of the view showing the stage; without one, the state last
    // set.
    const char* displayStateName(View* view) const;
    // ArgumentError 2008 for a name outside the display states; SecurityError
    // 2152 for a switch asked while the view is switching the other way, and
    // for full screen while the device's settings or the administrator's for
    // the calling content refuse it. The view is told the new state.
    void setDisplayState(razuvez::String* name, razuvez::Toplevel* toplevel, View* view);
    // The screen's size in pixels, its longer side across for a landscape
    // aspect ratio and down for a portrait one.
    uint32_t fullScreenWidth() const;
    uint32_t fullScreenHeight() const;
    bool allowsFullScreen(PlayerToplevel* toplevel) const;

    const char* orientationName() const;
    const char* deviceOrientationName() const;
    // One of the four orientations a stage can be set to (the caller checks
    // it); the list's view swaps its sides when the stage turns, and is told
    // the stage's new orientation.
    void setOrientation(razuvez::String* name, DisplayList* list);
    // "portrait", "landscape" or "any" (the caller checks it).
    void setAspectRatio(razuvez::String* name);
    bool autoOrients() const { return !m_window && m_autoOrients; }
    void setAutoOrients(bool on);

    // Whether the device turns its stages.
    static bool supportsOrientationChange();

private:
    int32_t m_displayState = kNormal;
    int32_t m_orientation;
    uint32_t fullScreenSide(bool across) const;
    static bool fullScreenRefused(int32_t state, PlayerToplevel* toplevel);

    int32_t m_aspectRatio = kAnyAspectRatio;
    bool m_autoOrients = true;
    bool m_window = false;
};

} // namespace coreplayer::api
