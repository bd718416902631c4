#pragma once

// What a stage video plane needs of the stage view its video view lies
// below: the view the video view goes into, the stage layer's opacity, the
// stage view controller's video view, and the screen's scale.

namespace host {
class UIView;
}

namespace vyr {

class StageViewSide {
public:
    // Null when there is none.
    virtual host::UIView* superview() = 0;
    virtual void setLayerOpaque(bool opaque) = 0;
    // Null when the video view goes.
    virtual void setVideoView(host::UIView* view) = 0;
    virtual double scale() = 0;

protected:
    ~StageViewSide() = default;
};

} // namespace vyr
