#pragma once

// One result that a background thread hands to a player: posted to the
// player's message queue, delivered on the player's thread while its task
// lives, deleted undelivered otherwise.

#include <cstdint>

namespace coreplayer {

class PlayerAsyncTask;

class NetworkASyncMessageImpl {
public:
    virtual ~NetworkASyncMessageImpl() = default;
    virtual void deliver(PlayerAsyncTask& task) = 0;
    virtual void discard() { delete this; }

    NetworkASyncMessageImpl* next = nullptr;
    uint64_t taskId = 0;
};

// The player's queue; its lock is the player's messageLock.
struct MessageQueue {
    // The message becomes the last; the caller holds the lock.
    void append(NetworkASyncMessageImpl* message)
    {
        message->next = nullptr;
        if (tail)
            tail->next = message;
        else
            head = message;
        tail = message;
    }

    NetworkASyncMessageImpl* head = nullptr;
    NetworkASyncMessageImpl* tail = nullptr;
    bool draining = false;
};

} // namespace coreplayer
