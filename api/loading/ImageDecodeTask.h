#pragma once

// The decode of an image a Loader loaded with the "onLoad" policy. It runs
// on a later turn of the player's message queue rather than inside the
// load's completion, so that the Loader shows no content until the pixels
// exist and then tells "init" and "complete" together. A Loader that lets
// go (a new load, close, unload, its own end) cancels it, and the turn is
// dropped.

#include "player/core/player/PlayerAsyncTask.h"

namespace coreplayer::api {

class LoaderObject;

class ImageDecodeTask final : public PlayerAsyncTask {
public:
    // The task, its turn queued; the player's task list owns it.
    static ImageDecodeTask* start(CorePlayer& player, LoaderObject& loader);
    // The Loader no longer waits: its turn does nothing.
    void abandon();
    // Cancelled by the player as well (its teardown): the Loader forgets it.
    void onCancel() override;

private:
    class Turn;

    ImageDecodeTask(CorePlayer& player, LoaderObject& loader);
    void run();

    LoaderObject* m_loader;
};

} // namespace coreplayer::api
