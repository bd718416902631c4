#pragma once

// What the task list asks of a task's script-side client, its stream and
// its native object before the features that own them reach the core:
// those features implement these.

#include <cstdint>

namespace coreplayer {

class ClientStream {
public:
    virtual ~ClientStream() = default;
    // Asked when the player lets go of its clients' streams.
    virtual bool mayStayOpen() = 0;
    virtual void close() = 0;
    // Whether the stream reports the platform object at the address as its own.
    virtual bool ownsPlatformObject(uint64_t address) const = 0;
};

class AsyncTaskClient {
public:
    virtual ~AsyncTaskClient() = default;
    // Null when the client has no stream.
    virtual ClientStream* stream() = 0;
    virtual void close() = 0;
    virtual void abort(int32_t code) = 0;
    // Hands what the stream buffered, data and events, to script.
    virtual void deliverBuffered() = 0;
};

class NativeTaskObject {
public:
    virtual ~NativeTaskObject() = default;
    virtual void stop() = 0;
};

} // namespace coreplayer
