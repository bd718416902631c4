#pragma once

// The player's walk over the streams of its streaming connections, before
// the connections reach the core: the media layer implements these.

#include <cstdint>

namespace coreplayer {

class MediaStream {
public:
    virtual ~MediaStream() = default;
};

class PlayerMovie;

class StreamConnection {
public:
    virtual ~StreamConnection() = default;
    virtual int32_t streamCount() const = 0;
    virtual MediaStream& streamAt(int32_t index) = 0;
    // The movie went: what the connection keeps of it must go.
    virtual void movieUnloaded(PlayerMovie* movie) = 0;
};

class StreamVisitor {
public:
    virtual ~StreamVisitor() = default;
    virtual bool acceptsConnection(StreamConnection& connection) = 0;
    // True ends the walk over every connection.
    virtual bool visit(MediaStream& stream) = 0;
};

} // namespace coreplayer
