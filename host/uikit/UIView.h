#pragma once

// A view as UIKit keeps it: its frame in its superview and its bounds in
// its own space, the transform it is shown through, whether it is hidden,
// its background colour, how it resizes and scales its content, its class's
// name and its place among its superview's subviews. The frame and the
// bounds share their size; a transform leaves both as they are. Main thread
// only.

#include <cstdint>
#include <string>
#include <vector>

#include "host/uikit/AffineTransform.h"
#include "host/uikit/ViewRect.h"

namespace host {

class UIView {
public:
    using Rect = ViewRect;
    struct Color {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 0;

        bool operator==(const Color&) const = default;
    };
    // Autoresizing: flexible width 2, flexible height 16.
    static constexpr uint32_t kFlexibleWidthAndHeight = 18;
    // Content modes: 0 scales to fill, 9 keeps the top left corner.
    static constexpr int32_t kScaleToFill = 0;
    static constexpr int32_t kTopLeft = 9;

    explicit UIView(const Rect& frame, std::string className = "UIView");
    // Leaves its superview; its subviews lose theirs.
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    const std::string& className() const { return m_className; }
    const Rect& frame() const { return m_frame; }
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform) { m_transform = transform; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    const Color& backgroundColor() const { return m_background; }
    void setBackgroundColor(const Color& color) { m_background = color; }
    uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { m_autoresizingMask = mask; }
    int32_t contentMode() const { return m_contentMode; }
    void setContentMode(int32_t mode) { m_contentMode = mode; }
    double contentScaleFactor() const { return m_contentScale; }
    void setContentScaleFactor(double scale) { m_contentScale = scale; }
    bool multipleTouchEnabled() const { return m_multipleTouch; }
    void setMultipleTouchEnabled(bool on) { m_multipleTouch = on; }

    // Not owned: a view added elsewhere leaves its old superview first.
    void addSubview(UIView* view);
    void insertSubview(UIView* view, size_t index);
    void removeFromSuperview();
    UIView* superview() const { return m_superview; }
    const std::vector<UIView*>& subviews() const { return m_subviews; }

    virtual void layoutSubviews() {}

private:
    void detach(UIView* view);

    std::string m_className;
    Rect m_frame;
    Rect m_bounds;
    AffineTransform m_transform;
    bool m_hidden = false;
    Color m_background;
    uint32_t m_autoresizingMask = 0;
    int32_t m_contentMode = kScaleToFill;
    double m_contentScale = 1;
    bool m_multipleTouch = false;
    UIView* m_superview = nullptr;
    std::vector<UIView*> m_subviews;
};

} // namespace host
