#pragma once

#include "host/audioqueue/AudioQueueStatus.h"

namespace host {

class AudioQueue;

// Where a queue's audio goes: a device, a clock that discards it, a file.
// A started sink pulls the queue's bytes at its own pace until it is
// stopped; it never calls back into the queue after stop returns.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    virtual AudioQueueStatus start(AudioQueue& queue) = 0;
    virtual void stop() = 0;
};

} // namespace host
