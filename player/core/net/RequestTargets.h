#pragma once

// What the request queue asks of the older script engine's objects before
// that engine reaches the core: the objects a request reports to, the
// movie-clip loaders that hear its failure, and the clips that target paths
// name. The engine implements these; tests record.

#include <cstdint>

namespace coreplayer {

class PlayerMovie;
class SecurityContext;

// An older-engine object a request holds a counted reference to.
class RequestObject {
public:
    // The engine's native kinds that the queue tells apart.
    enum NativeKind : int32_t {
        kXml = 10,
        kRemotingCall = 24,
        kLoadVars = 25,
    };

    virtual void retain() = 0;
    virtual void release() = 0;
    virtual int32_t nativeKind() const = 0;
    // The sandbox of the movie the object belongs to; null without one.
    virtual SecurityContext* securityContext() const = 0;
    // The named handler of the object runs with one undefined argument.
    virtual void callWithUndefined(const char* handler) = 0;
    // The named function of the object runs with the text as its one
    // argument, or with none when the text is null.
    virtual void callFunction(const char* name, const char* argument) = 0;

protected:
    ~RequestObject() = default;
};

// A movie-clip loader's record: its script object hears the load's events.
class RequestListener {
public:
    virtual ~RequestListener() = default;
    // "onLoadError" with the target clip (the movie's root object;
    // undefined for null), the error text and the number.
    virtual void broadcastLoadError(PlayerMovie* targetClip, const char* error, int32_t code) = 0;
};

// Clip paths of the older engine, searched from the root limit.
class ClipPathFinder {
public:
    virtual ~ClipPathFinder() = default;
    // The movie of the clip the path names; null when it names none.
    virtual PlayerMovie* movieOfClip(const char* path) = 0;
    // Whether the path names a clip whose object the context may reach.
    virtual bool reachesClip(const char* path, SecurityContext* context) = 0;
};

} // namespace coreplayer
