#pragma once

// The collector object behind a script window: a display list holds it, and
// it holds the View that shows the display list. A platform derives its
// window from it; the bodies here are what a window answers when its
// platform has nothing more to say.

#include <cstdint>
#include <vector>

#include "player/geom/SRect.h"
#include "player/view/WindowOptions.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class CorePlayer;
class View;

// The script side of a window, which hears of its closing.
class WindowScriptObject {
public:
    virtual ~WindowScriptObject() = default;
    // "closing", neither bubbling nor cancelable.
    virtual void dispatchSimpleEvent(const char* type) = 0;
    // The cancelable "closing"; true when script prevented it.
    virtual bool dispatchClosing() = 0;
    // "close".
    virtual void dispatchClose() = 0;
};

class Window : public TVgc::GCFinalizedObject {
public:
    // Told with the window once it closed.
    using CloseCallback = void (*)(Window* window);

    // The view is the player's. The display list the view shows holds the
    // window from now on, which keeps it alive as long as the list lives
    // (or until another window takes the list).
    Window(CorePlayer* player, View* view, CloseCallback onClose);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    CorePlayer* player() const { return m_player; }
    View* view() const { return m_view; }
    // The player is about to destroy the view: the window shows nothing
    // from now on.
    void forgetView() { m_view = nullptr; }
    CloseCallback closeCallback() const { return m_closeCallback; }
    // Null until script makes a window object for it; not owned.
    WindowScriptObject* scriptObject() const { return m_scriptObject; }
    void setScriptObject(WindowScriptObject* object) { m_scriptObject = object; }
    const WindowOptions& options() const { return m_options; }

    virtual void requestClose() {}
    virtual void activate() {}
    virtual bool isActive() { return false; }
    virtual void orderToFront() {}
    // Closed, or a close was asked for.
    virtual bool isClosing() { return false; }
    virtual void setSize(int32_t width, int32_t height) {}
    // In points: x from xmin to xmax, y from ymin to ymax.
    virtual SRECT bounds() { return SRECT{0, 0, 0, 0}; }
    virtual void setBounds(const SRECT& bounds) {}
    // Each moves one edge through the bounds; moving keeps the size.
    void setX(int32_t x);
    void setY(int32_t y);
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    virtual void open(const WindowOptions& options) { m_options = options; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool visible() const { return m_visible; }
    virtual void setSuppressVisibility() {}
    // True keeps the window's view to a software display context.
    virtual bool forcesSoftwareRendering() { return false; }
    // Whether script lets the window close: true without a script object.
    virtual bool mayClose();
    virtual void closeNow() {}
    virtual void show() { setVisible(true); }
    virtual void hide() { setVisible(false); }
    // The windows this one owns, which script lists; a window that owns
    // none answers an empty list.
    virtual std::vector<Window*> ownedWindows() { return {}; }

protected:
    void storeOptions(const WindowOptions& options) { m_options = options; }

private:
    CorePlayer* m_player;
    View* m_view;
    WindowScriptObject* m_scriptObject = nullptr;
    CloseCallback m_closeCallback;
    WindowOptions m_options;
    bool m_visible = false;
};

} // namespace coreplayer
