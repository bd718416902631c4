#pragma once

namespace host {

// The application's window as UIKit keeps it: its frame in points and
// whether it is the key window on screen. The stage draws into the
// process's headless window, whose size the stage view sets.
class Window {
public:
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        bool operator==(const Rect&) const = default;
    };

    const Rect& frame() const { return m_frame; }
    void setFrame(const Rect& frame) { m_frame = frame; }
    void makeKeyAndVisible() { m_keyAndVisible = true; }
    bool keyAndVisible() const { return m_keyAndVisible; }

private:
    Rect m_frame;
    bool m_keyAndVisible = false;
};

} // namespace host
