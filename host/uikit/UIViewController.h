#pragma once

namespace host {

class UIView;

// A controller of a view as a window holds it: its view, made on first
// use, and whether it presents another controller over its own.
class UIViewController {
public:
    virtual ~UIViewController() = default;
    virtual UIView* view() = 0;
    virtual bool presentsController() const { return false; }
};

} // namespace host
