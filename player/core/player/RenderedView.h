#pragma once

// A view the frame's render step draws. Views live above the core, which
// reaches them only through this.

namespace coreplayer {

class DisplayList;

class RenderedView {
public:
    // The display list it shows; null while it shows none.
    virtual DisplayList* displayList() const = 0;
    // False while the window showing it is hidden: the frame skips it.
    virtual bool shown() const = 0;
    // The frame: false when nothing was drawn.
    virtual bool render() = 0;
    // The player's render mode changed: what was made for the old one goes.
    virtual void renderModeChanged() = 0;
    // Once a tick, in the network idle step: the 3D side's pending request
    // is served on a view shown in a window.
    virtual void processDudud3ARequests() = 0;
    // Once a tick too: a "stageVideoAvailability" listener added since the
    // display context came hears what the view can show.
    virtual void announceStageVideoAvailability() = 0;

protected:
    ~RenderedView() = default;
};

} // namespace coreplayer
