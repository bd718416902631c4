#pragma once

// Recording stand-ins for what the request queue reaches: the older
// engine's objects, loaders and clip paths, a player that records what
// allowed requests open, and the streams whose start waits for a frame.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "player/core/net/RequestTargets.h"
#include "player/core/net/URLRequest.h"
#include "player/core/net/URLStreamQueue.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "tests/player/core/RecordingPlayer.h"

namespace coreplayer {

class RecordingObject : public RequestObject {
public:
    RecordingObject(Journal& journal, std::string name, int32_t kind, SecurityContext* context = nullptr)
        : journal(journal), name(std::move(name)), kind(kind), context(context)
    {
    }
    void retain() override { ++references; }
    void release() override { --references; }
    int32_t nativeKind() const override { return kind; }
    SecurityContext* securityContext() const override { return context; }
    void callWithUndefined(const char* handler) override { journal.push_back(name + "." + handler + "(undefined)"); }
    void callFunction(const char* function, const char* argument) override
    {
        journal.push_back(name + "." + function + (argument ? "(\"" + std::string(argument) + "\")" : "()"));
        if (onCall)
            onCall();
    }

    Journal& journal;
    std::string name;
    int32_t kind;
    SecurityContext* context;
    int32_t references = 0;
    std::function<void()> onCall;
};

class RecordingLoaderListener : public RequestListener {
public:
    RecordingLoaderListener(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~RecordingLoaderListener() override { journal.push_back("delete " + name); }
    void broadcastLoadError(PlayerMovie* targetClip, const char* error, int32_t code) override
    {
        const std::string clip = targetClip ? static_cast<JournalMovie*>(targetClip)->name : "undefined";
        journal.push_back(name + ".onLoadError(" + clip + ", " + error + ", " + std::to_string(code) + ")");
    }

    Journal& journal;
    std::string name;
};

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

class RecordingClipPaths : public ClipPathFinder {
public:
    PlayerMovie* movieOfClip(const char* path) override
    {
        const auto found = movies.find(path);
        return found == movies.end() ? nullptr : found->second;
    }
    bool reachesClip(const char* path, SecurityContext*) override { return movies.count(path) != 0; }

    std::map<std::string, PlayerMovie*> movies;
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
