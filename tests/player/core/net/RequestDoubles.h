#pragma once

// Recording stand-ins for what the request queue reaches: a player that
// records what allowed requests open, and the streams whose start waits for
// a frame. The older engine's double is RecordingLegacyTargets.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/core/net/URLRequest.h"
#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "tests/player/core/RecordingPlayer.h"

namespace coreplayer {

// A player that records what its allowed requests open: browser windows,
// and loads with the purpose the queue gave them.
class OpeningPlayer : public RecordingPlayer {
public:
    using RecordingPlayer::RecordingPlayer;
    bool openUrlInBrowser(const char* url, const char*, const char* target) override
    {
        opened(std::string("open ") + url + (target && *target ? std::string(" into ") + target : ""));
        return true;
    }
    NetworkLoader* loadMovieToTarget(const char* url, ScriptAtom, URLRequest& request, int32_t,
                                     std::unique_ptr<UrlStreamSecurity>& security, uint64_t) override
    {
        opened(std::string("open ") + url + (request.target.empty() ? "" : " into " + request.target) +
               (security && security->isDataLoad() ? " as data" : ""));
        return nullptr;
    }

    std::function<void(const std::string& url)> onOpen;

private:
    void opened(const std::string& line)
    {
        journal.push_back(line);
        if (onOpen)
            onOpen(line.substr(5, line.find(' ', 5) - 5));
    }
};

class RecordingStream : public QueuedStream {
public:
    RecordingStream(JournalTask& task, CorePlayer& player) : task(task), player(player) {}
    PlayerAsyncTask& asyncTask() override { return task; }
    CorePlayer* streamPlayer() const override { return &player; }
    void start() override { task.journal.push_back("start " + task.name); }

    JournalTask& task;
    CorePlayer& player;
};

} // namespace coreplayer
