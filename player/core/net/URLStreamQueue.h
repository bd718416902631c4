#pragma once

// Stream starts put off to the player's next frame advance, in the order
// they were asked for. A node keeps its stream's task id, so a stream that
// was cancelled and deleted meanwhile is passed over, never started.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace TVgc {
class TelemetryTarget;
}

namespace coreplayer {

class CorePlayer;
class PlayerAsyncTask;
class PlayerAsyncTaskList;

// What the queue asks of a URL stream; the network loader's streams are these.
class QueuedStream {
public:
    virtual PlayerAsyncTask& asyncTask() = 0;
    virtual CorePlayer* streamPlayer() const = 0;
    // Begins the transfer.
    virtual void start() = 0;

protected:
    ~QueuedStream() = default;
};

class URLStreamQueue {
public:
    // A stopping player's stream is cancelled instead of queued.
    void appendStream(QueuedStream& stream);
    // Purges the player's finished tasks, then starts each queued stream
    // whose task still lives, unless discarding; the queue ends empty.
    void drain(CorePlayer& player, PlayerAsyncTaskList& tasks, bool discard, TVgc::TelemetryTarget* telemetry);
    bool empty() const { return m_nodes.empty(); }
    size_t size() const { return m_nodes.size(); }

private:
    struct Node {
        uint64_t taskId;
        // Compared, never followed, until the id finds it alive.
        const PlayerAsyncTask* task;
        QueuedStream* stream;
    };

    std::deque<Node> m_nodes;
};

} // namespace coreplayer
