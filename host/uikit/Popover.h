#pragma once

#include <vector>

#include "host/uikit/ViewRect.h"

namespace host {

class ImagePicker;
class UIView;

// The system's popover as a tablet shows a picker in it: its content, the
// size asked for the content (none: the system's own), the views whose
// touches pass through it, and where it points from. Presenting it shows
// its picker over the view it points from; a touch outside it dismisses it
// and tells the delegate, as the system does.
class Popover {
public:
    class Delegate {
    public:
        virtual void popoverDidDismiss(Popover& popover) = 0;

    protected:
        ~Delegate() = default;
    };

    Popover(ImagePicker& content, Delegate* delegate);
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    ImagePicker& content() const { return m_content; }
    void setContentSize(double width, double height);
    bool contentSizeSet() const { return m_contentSizeSet; }
    double contentWidth() const { return m_contentWidth; }
    double contentHeight() const { return m_contentHeight; }
    void setPassthroughViews(std::vector<UIView*> views) { m_passthrough = std::move(views); }
    const std::vector<UIView*>& passthroughViews() const { return m_passthrough; }

    // From the rectangle of the view, with any arrow direction.
    void presentFromRect(const ViewRect& rect, UIView* view);
    void dismiss();
    bool visible() const { return m_view != nullptr; }
    const ViewRect& presentedFrom() const { return m_from; }
    UIView* presentedIn() const { return m_view; }

    // The user touched outside the popover.
    void touchOutside();
    // The popover that shows now, in the whole process; null for none.
    static Popover* visiblePopover();

private:
    ImagePicker& m_content;
    Delegate* m_delegate;
    bool m_contentSizeSet = false;
    double m_contentWidth = 0;
    double m_contentHeight = 0;
    std::vector<UIView*> m_passthrough;
    ViewRect m_from;
    UIView* m_view = nullptr;
};

} // namespace host
