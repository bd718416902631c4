#pragma once

// Turns a window's SDL events into touches and keys: the left mouse button
// is one touch, each finger another (its normalised position times the
// window's size); the mouse events SDL makes up for fingers are dropped, as
// the fingers already came. Key events become key codes, typed text one
// key press per character. While a native text control edits, the typing
// is its instead: text and the input method's composition go into it, the
// editing keys move and delete, Return is its Return, and Ctrl+A, C, X and
// V select all, copy, cut and paste through the clipboard.

#include <cstdint>
#include <map>
#include <memory>

#include "host/uikit/UITouch.h"
#include "host/uikit/WindowInput.h"

union SDL_Event;

namespace host {

class UITextControl;

class SdlTouchSource {
public:
    // pixelsPerPoint: the window pixels of a point; the window is width x height
    // pixels.
    SdlTouchSource(WindowInput& input, double pixelsPerPoint) : m_input(input), m_scale(pixelsPerPoint) {}

    void setWindowSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    // True when the event was the window's pointer or keys.
    bool handle(const SDL_Event& event);

    // The special key's number of an SDL key, or 0 for a key that types a
    // character or is not known.
    static uint32_t specialKeyCode(int32_t sdlKey);

private:
    // A mouse button's touch is keyed apart from the fingers'.
    static constexpr int64_t kMouseTouch = -1;

    void begin(int64_t key, double x, double y, uint32_t timestampMs, int32_t taps);
    void move(int64_t key, double x, double y, uint32_t timestampMs);
    void end(int64_t key, double x, double y, uint32_t timestampMs, int32_t taps);
    bool handleKey(const SDL_Event& event);
    // True when a native text control took the event.
    static bool handleEditing(const SDL_Event& event);
    static void handleEditingKey(UITextControl& target, int32_t key, bool withCtrl);
    void handleText(const char* utf8);

    WindowInput& m_input;
    double m_scale;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::map<int64_t, std::shared_ptr<UITouch>> m_touches;
};

} // namespace host
