/*
 * Puts off the end of an image load to a later message turn. start posts a Turn whose delivery
 * calls run, and run hands the task to the loader's decodeFinished. m_loader is the shared state:
 * run, abandon and onCancel each empty it, so at most one call reaches the loader.
 */
#include "api/loading/ImageDecodeTask.h"

#include <utility>

#include "api/loading/LoaderObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace coreplayer::api {

class ImageDecodeTask::Turn final : public NetworkASyncMessageImpl {
public:
    void deliver(PlayerAsyncTask& task) override { static_cast<ImageDecodeTask&>(task).run(); }
};

ImageDecodeTask::ImageDecodeTask(CorePlayer& player, LoaderObject& loader)
    : PlayerAsyncTask(player.globals()->asyncTasks(), &player), m_loader(&loader)
{
}

ImageDecodeTask* ImageDecodeTask::start(CorePlayer& player, LoaderObject& loader)
{
    auto* task = new ImageDecodeTask(player, loader);
    task->post(new Turn);
    return task;
}

void ImageDecodeTask::abandon()
{
    // Cleared before cancel, so that an onCancel it sets off finds null and does not call back
    // into the loader.
    m_loader = nullptr;
    cancel();
}

void ImageDecodeTask::onCancel()
{
    if (LoaderObject* loader = std::exchange(m_loader, nullptr))
        loader->forgetDecodeTask(this);
}

// Done either way: the list lets the task go at its next purge.
void ImageDecodeTask::run()
{
    LoaderObject* loader = std::exchange(m_loader, nullptr);
    cancel();
    if (loader)
        loader->decodeFinished(this);
}

} // namespace coreplayer::api
