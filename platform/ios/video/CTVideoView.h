#pragma once

// The view a stage video plane shows its video in: a view whose layer is
// the media player's layer, its player read and written through the view.

#include <memory>

#include "host/avplayer/AvPlayerLayer.h"
#include "host/uikit/UIView.h"

namespace vyr {

class CTVideoView : public host::UIView {
public:
    explicit CTVideoView(const Rect& frame) : UIView(frame, "CTVideoView") {}

    host::AvPlayerLayer& layer() { return m_layer; }
    const std::shared_ptr<host::AvPlayer>& player() const { return m_layer.player(); }
    void setPlayer(std::shared_ptr<host::AvPlayer> player) { m_layer.setPlayer(std::move(player)); }

private:
    host::AvPlayerLayer m_layer;
};

} // namespace vyr
