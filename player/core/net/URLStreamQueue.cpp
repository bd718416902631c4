#include "player/core/net/URLStreamQueue.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

void URLStreamQueue::appendStream(QueuedStream& stream)
{
    const CorePlayer* player = stream.streamPlayer();
    if (player && player->stopping()) {
        stream.asyncTask().cancel();
        return;
    }
    PlayerAsyncTask& task = stream.asyncTask();
    m_nodes.push_back({task.id(), &task, &stream});
}

void URLStreamQueue::drain(CorePlayer& player, PlayerAsyncTaskList& tasks, bool discard, TVgc::TelemetryTarget* telemetry)
{
    tasks.purge(&player);
    // A start may queue further streams: those wait for the next drain.
    std::deque<Node> nodes;
    nodes.swap(m_nodes);
    for (const Node& node : nodes) {
        // Ids are never reused: a live task of the id is the node's stream.
        if (discard || tasks.find(node.taskId) != node.task)
            continue;
        TVgc::TelemetrySpan timing(".network.request.time", telemetry, node.taskId);
        node.stream->start();
    }
}

} // namespace coreplayer
