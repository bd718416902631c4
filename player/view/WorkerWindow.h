#pragma once

// The window of a background worker's player. Nothing shows it: it is
// always the key window, activating or raising it does nothing, and its
// bounds are the size last set on its player (0 by 0 before).

#include "player/view/Window.h"
#include "player/view/WorkerSurfaceSettings.h"

namespace coreplayer {

class WorkerWindow final : public Window {
public:
    WorkerWindow(CorePlayer* player, View* view, CloseCallback onClose, const WorkerSurfaceSettings& settings)
        : Window(player, view, onClose), m_settings(settings)
    {
    }

    void activate() override {}
    bool isActive() override { return true; }
    void orderToFront() override {}
    void setSize(int32_t width, int32_t height) override;
    SRECT bounds() override;
    // Takes the rectangle's width and height; where it lies is not kept.
    void setBounds(const SRECT& bounds) override;
    // Gives the view the worker's client, which draws into memory only.
    void open(const WindowOptions& options) override;

private:
    WorkerSurfaceSettings m_settings;
};

} // namespace coreplayer
