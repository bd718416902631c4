#pragma once

#include <cstdint>

#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/PlayerAsyncTask.h"

namespace vyr {

// A task whose client has an open stream and counts the deliveries of its
// buffered data.
class CountingStreamTask : public coreplayer::PlayerAsyncTask, coreplayer::AsyncTaskClient, coreplayer::ClientStream {
public:
    using PlayerAsyncTask::PlayerAsyncTask;
    coreplayer::AsyncTaskClient* client() override { return this; }
    coreplayer::ClientStream* stream() override { return this; }
    void close() override {}
    void abort(int32_t) override {}
    void deliverBuffered() override { ++deliveries; }
    bool mayStayOpen() override { return false; }
    bool ownsPlatformObject(uint64_t) const override { return false; }

    int deliveries = 0;
};

} // namespace vyr
