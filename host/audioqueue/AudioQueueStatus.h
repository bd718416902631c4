#pragma once

#include <cstdint>

namespace host {

// The queue's answers, with the values the platform gives them.
enum AudioQueueStatus : int32_t {
    kAudioQueueOk = 0,
    kAudioQueueInvalidParameter = -50,
    kAudioQueueInvalidBuffer = -66687,
    kAudioQueueBufferEmpty = -66686,
    kAudioQueueDisposed = -66671,
    kAudioQueueCannotStart = -66681,
    kAudioQueueInvalidDevice = -66680,
    kAudioQueueNoMemory = -108,
};

} // namespace host
