#pragma once

#include "host/uikit/UIView.h"

namespace host {

class UIViewController;

// The application's window as UIKit keeps it: a view with its frame in
// points, whether it is the key window on screen, and the controller whose
// view it shows. The stage draws into the process's headless window, whose
// size the stage view sets.
class Window : public UIView {
public:
    Window() : UIView(Rect{}, "UIWindow") {}

    void makeKeyAndVisible() { m_keyAndVisible = true; }
    bool keyAndVisible() const { return m_keyAndVisible; }
    // Not owned; null for none.
    UIViewController* rootViewController() const { return m_rootViewController; }
    void setRootViewController(UIViewController* controller) { m_rootViewController = controller; }

private:
    bool m_keyAndVisible = false;
    UIViewController* m_rootViewController = nullptr;
};

} // namespace host
