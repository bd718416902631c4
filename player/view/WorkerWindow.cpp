/*
 * Keeps no geometry itself: sizes go to the player and bounds are read back from it.
 */
#include "player/view/WorkerWindow.h"

#include <memory>

#include "player/core/player/CorePlayer.h"
#include "player/view/View.h"
#include "player/view/WorkerViewClient.h"

namespace coreplayer {

void WorkerWindow::setSize(int32_t width, int32_t height) { player()->setViewSize(width, height); }

SRECT WorkerWindow::bounds()
{
    CorePlayer::StageRect area;
    player()->stageContentRect(area);
    // Both x edges come before the y edges.
    return SRECT{area.xmin, area.xmax, area.ymin, area.ymax};
}

// Edges x 10 to 110, y 20 to 70 give 100 by 50.
void WorkerWindow::setBounds(const SRECT& bounds) { setSize(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin); }

void WorkerWindow::open(const WindowOptions& options)
{
    storeOptions(options);
    // Without a view, opening only stores the options.
    if (view())
        view()->setViewClient(std::make_unique<WorkerViewClient>(view(), m_settings));
}

} // namespace coreplayer
